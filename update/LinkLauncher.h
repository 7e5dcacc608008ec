#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace wendle::update
{
    // The one way this plug-in opens a link in the user's browser (download, video and support
    // links). A link that isLaunchableLink refuses never reaches the browser. Message thread.
    // True when the link was handed to the browser; nothing is reported to the user either way.
    bool openLinkInBrowser (const juce::String& link);

    // What finally opens an accepted link, given its text unchanged: by default xdg-open on
    // Linux, started without a shell, and URL::launchInDefaultBrowser elsewhere.
    using LinkLauncher = std::function<bool (const juce::String&)>;

    // Test hook: replaces the browser launch for the life of the process, so that tests can see
    // which links would be opened without starting a browser; an empty function restores the
    // default. The product never calls it.
    void setLinkLauncherForTesting (LinkLauncher launcher);
}
