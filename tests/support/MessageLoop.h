#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own step of its message loop (juce_events); the plug-in library is built without
    // modal loops, so runDispatchLoopUntil is not there to call.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Delivers the messages posted so far (async updates, callbacks posted from other threads)
// on the calling thread, which must be the message thread.
inline void deliverPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
