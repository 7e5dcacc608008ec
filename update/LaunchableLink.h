#pragma once

#include <juce_core/juce_core.h>

namespace wendle::update
{
    // Whether a link that came from the update server may be opened in the user's browser.
    // Only "https://host..." passes, plus plain "http://" to a loopback host (127.0.0.0/8,
    // localhost, [::1]) so that a local test server works. Everything else is refused: other
    // schemes (file:, javascript:, data:, custom handlers), a missing host, and any text with
    // whitespace or control characters in it. Every caller that launches a link from an
    // UpdateEntry asks this first.
    bool isLaunchableLink (const juce::String& link);
}
