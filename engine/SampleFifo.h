#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Single-producer, single-consumer ring of samples from the audio thread to an editor timer.
// The writer never waits: whatever does not fit is dropped.
class SampleFifo
{
public:
    static constexpr int capacity = 4096;

    SampleFifo() { buffer.fill (0.0f); }

    // Audio thread. Copies min(free space, n) samples; returns how many were written.
    int push (const float* source, int n) noexcept
    {
        const int toWrite = juce::jmin (fifo.getFreeSpace(), n);
        if (toWrite <= 0 || source == nullptr)
            return 0;

        int start1, size1, start2, size2;
        fifo.prepareToWrite (toWrite, start1, size1, start2, size2);
        if (size1 > 0)
            std::copy (source, source + size1, buffer.begin() + start1);
        if (size2 > 0)
            std::copy (source + size1, source + size1 + size2, buffer.begin() + start2);
        fifo.finishedWrite (size1 + size2);
        return size1 + size2;
    }

    // Reader thread. Copies up to maxSamples of the oldest samples; returns how many.
    int pop (float* destination, int maxSamples) noexcept
    {
        const int toRead = juce::jmin (fifo.getNumReady(), maxSamples);
        if (toRead <= 0 || destination == nullptr)
            return 0;

        int start1, size1, start2, size2;
        fifo.prepareToRead (toRead, start1, size1, start2, size2);
        if (size1 > 0)
            std::copy (buffer.begin() + start1, buffer.begin() + start1 + size1, destination);
        if (size2 > 0)
            std::copy (buffer.begin() + start2, buffer.begin() + start2 + size2, destination + size1);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    // Reader thread. Hands every sample ready now to consume (const float* samples, int count),
    // oldest first, as at most two runs of the ring, then frees them; returns how many. Never
    // reads past what the writer has finished, so a full ring is drained whole and the writer
    // can fill it again at once.
    template <typename Consumer>
    int readAll (Consumer&& consume)
    {
        const int ready = fifo.getNumReady();
        if (ready <= 0)
            return 0;

        int start1, size1, start2, size2;
        fifo.prepareToRead (ready, start1, size1, start2, size2);
        if (size1 > 0)
            consume (buffer.data() + start1, size1);
        if (size2 > 0)
            consume (buffer.data() + start2, size2);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }

private:
    // AbstractFifo keeps one slot free to tell full from empty: at most capacity - 1 samples
    // wait at once.
    juce::AbstractFifo fifo { capacity };
    std::array<float, capacity> buffer {};

    JUCE_DECLARE_NON_COPYABLE (SampleFifo)
};
