#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace wendle::update
{
    // One release as the update server describes it. Every field is text exactly as received;
    // links must pass isLaunchableLink before they go anywhere near a browser.
    struct UpdateEntry
    {
        juce::String version;
        juce::String descriptionTitle;
        juce::String descriptionBody;
        juce::String descriptionVideoLink;
        juce::String macDownloadUrl;
        juce::String windowsDownloadUrl;
        juce::String linuxTarballDownloadUrl;
    };

    // "YYYY.MM.B...": exactly three "."-separated fields of ASCII digits, a 4-digit year, a
    // 2-digit month and a build of one or more digits, as (year * 100 + month) * 1000000 + build.
    // -1 for anything else, including a build too large for the 64-bit result.
    juce::int64 parseVersionNumber (const juce::String& text);

    // The seven fields of one release object; a non-object gives an all-empty entry.
    UpdateEntry readEntry (const juce::var& release);

    // The releases in the server's answer that are newer than currentVersion, newest first.
    // Empty when currentVersion is malformed, the body is not a JSON object, "success" is not
    // true or nothing newer is listed.
    std::vector<UpdateEntry> parseVersionsResponse (const juce::String& currentVersion,
                                                    const juce::String& body);
}
