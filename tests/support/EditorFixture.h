#pragma once

#include "editor/OrvoWendleEditor.h"
#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "editor/ThemeConfig.h"
#include "processor/OrvoWendleProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

// JUCE's Linux message loop step: dispatches one pending message (timers, async calls). The
// plug-in library is built without modal loops, so tests pump the queue with this instead of
// runDispatchLoopUntil.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// Runs the message loop for about the given time.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// A processor with its editor, for tests that look at or poke the real window. The settings
// folder points at a fresh temporary directory for the fixture's life, so a test starts from
// no saved theme or width and sees exactly what the editor writes.
class EditorFixture
{
public:
    EditorFixture()
    {
        settingsFolder = juce::File::createTempFile ("wendle-editor-settings");
        settingsFolder.createDirectory();
        wendle::settings::setSettingsFolderOverrideForTesting (settingsFolder);
        wendle::theme::ThemeConfig().apply();
    }

    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
        wendle::settings::setSettingsFolderOverrideForTesting ({});
        settingsFolder.deleteRecursively();
        wendle::theme::ThemeConfig().apply();
    }

    OrvoWendleProcessor& getProcessor()
    {
        if (processor == nullptr)
        {
            processor = std::make_unique<OrvoWendleProcessor>();
            processor->prepareToPlay (sampleRate, blockSize);
        }
        return *processor;
    }

    OrvoWendleEditor& openEditor()
    {
        auto& p = getProcessor();
        editor.reset();
        editor = std::make_unique<OrvoWendleEditor> (p);
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    // Saves the factory theme in dark or light mode, for the next editor to open with.
    void saveThemeMode (bool dark)
    {
        wendle::theme::ThemeConfig config;
        config.dark = dark;
        config.save();
    }

    OrvoWendleEditor* getEditor() { return editor.get(); }

    juce::File getSettingsFolder() const { return settingsFolder; }

    // Sets a parameter in its own units, as host automation would.
    void set (const juce::String& id, float value)
    {
        auto* parameter = getProcessor().apvts.getParameter (id);
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Plays seconds of a simple beat through the processor (a kick every half second, hats
    // between), letting the message loop run between chunks so that every timer in the
    // editor sees the data arrive as it would live, and ticking the editor after each chunk
    // (unless refreshEditor is false: a benchmark that times the tick itself).
    void play (double seconds, bool runMessageLoop = true, bool refreshEditor = true)
    {
        auto& p = getProcessor();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto total = (int) (seconds * sampleRate);
        int done = 0;
        while (done < total)
        {
            const auto chunkEnd = juce::jmin (total, done + (int) (sampleRate / 30.0));
            while (done < chunkEnd)
            {
                const auto n = juce::jmin (blockSize, chunkEnd - done);
                buffer.setSize (2, n, false, false, true);
                for (int i = 0; i < n; ++i)
                {
                    const auto s = beatSample (sampleCounter++);
                    buffer.setSample (0, i, s);
                    buffer.setSample (1, i, s);
                }
                p.processBlock (buffer, midi);
                done += n;
            }
            if (runMessageLoop)
                pumpMessages (5);
            if (editor != nullptr && refreshEditor)
                editor->refreshNow();
        }
    }

    juce::Image snapshot (float scale = 1.0f)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

private:
    float beatSample (juce::int64 n)
    {
        const auto t = (double) (n % 24000) / sampleRate;
        const auto kick = (float) (std::sin (2.0 * juce::MathConstants<double>::pi * (50.0 * t + 90.0 * (1.0 - std::exp (-t * 30.0)) / 30.0))
                                   * std::exp (-t * 9.0));
        const auto hatPhase = (double) ((n + 12000) % 12000) / sampleRate;
        noise = noise * 1664525u + 1013904223u;
        const auto white = (float) ((double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0);
        const auto hat = white * (float) std::exp (-hatPhase * 40.0) * 0.25f;
        const auto pad = 0.12f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) n / sampleRate);
        return 0.7f * kick + hat + pad;
    }

    juce::File settingsFolder;
    std::unique_ptr<OrvoWendleProcessor> processor;
    std::unique_ptr<OrvoWendleEditor> editor;
    juce::int64 sampleCounter = 0;
    juce::uint32 noise = 12345u;
};
