#pragma once

#include <juce_core/juce_core.h>

namespace wendle::update
{
    // Whether a link that came from the update server may be opened in the user's browser.
    // Only "https://host..." passes. Everything else is refused: plain http (to any host, this
    // machine included), other schemes (file:, javascript:, data:, custom handlers), a missing
    // host, and any text with whitespace or control characters in it. Every caller that
    // launches a link (from an UpdateEntry, or the support page) asks this first.
    bool isLaunchableLink (const juce::String& link);

    // Whether the update check may ask a server at this base address: an https address as
    // isLaunchableLink takes it, or, for local tests, plain http to this machine's loopback
    // interface by the names 127.0.0.1, localhost or [::1] (any port). The build refuses any
    // other WENDLE_UPDATE_SERVER by the same rule.
    bool isAllowedUpdateServer (const juce::String& base);
}
