#include "Snapshot.h"

#include "DesktopCapture.h"
#include "StateChunk.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <exception>
#include <iostream>
#include <stdexcept>

// JUCE's Linux message loop step: waits for and dispatches the next event (messages, timers,
// X events, the plug-in's run-loop handlers).
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace wendle::host
{
    namespace
    {
        const char* const selectedBandKey = "selectedBand";

        juce::File settingsFolderIn (const juce::File& home)
        {
            return home.getChildFile (".config").getChildFile ("Orvo Synthesizer").getChildFile ("orvo-wendle");
        }

        // Feeds the plug-in block by block at the pace of a sound card: block k is processed no
        // earlier than k blocks' worth of time after the start. A block that comes late is
        // processed at once, as a host catching up would. Nothing here allocates once running.
        class RealtimePlayer : private juce::Thread
        {
        public:
            RealtimePlayer (juce::AudioPluginInstance& p, FixedPlayHead& head, const BlockRouting& r,
                            const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& side, int blockSize)
                : juce::Thread ("wendle-host audio"), plugin (p), playHead (head), routing (r), input (in),
                  sidechain (side), block (r.channels, blockSize)
            {
            }

            ~RealtimePlayer() override { stop(); }

            void start() { startThread (juce::Thread::Priority::highest); }

            void stop()
            {
                signalThreadShouldExit();
                notify();
                stopThread (5000);
            }

            juce::int64 samplesPlayed() const { return played.load(); }

            // CPU time the audio thread has used so far, read from any thread.
            double cpuSeconds() const
            {
                clockid_t clock {};
                timespec t {};
                const auto thread = (pthread_t) getThreadId();
                if (thread == pthread_t {} || pthread_getcpuclockid (thread, &clock) != 0 || clock_gettime (clock, &t) != 0)
                    return 0.0;
                return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
            }

        private:
            void run() override
            {
                const double rate = playHead.sampleRate;
                const double startMs = juce::Time::getMillisecondCounterHiRes();
                const int n = block.getNumSamples();
                juce::MidiBuffer midi;

                for (juce::int64 pos = 0; ! threadShouldExit(); pos += n)
                {
                    const double dueMs = startMs + 1000.0 * (double) pos / rate;
                    const double waitMs = dueMs - juce::Time::getMillisecondCounterHiRes();
                    if (waitMs >= 1.0 && wait ((int) waitMs))
                        continue; // woken by stop()

                    routing.fill (block, input, sidechain, pos, n);
                    playHead.samplePosition = pos;
                    plugin.processBlock (block, midi);
                    midi.clear();
                    played.store (pos + n);
                }
            }

            juce::AudioPluginInstance& plugin;
            FixedPlayHead& playHead;
            const BlockRouting& routing;
            const juce::AudioBuffer<float>& input;
            const juce::AudioBuffer<float>& sidechain;
            juce::AudioBuffer<float> block;
            std::atomic<juce::int64> played { 0 };
        };

        // The top-level window a host puts the plug-in's editor in: exactly the editor's size,
        // following it when the plug-in resizes itself. The editor must be deleted while the
        // window is still open: the plug-in's own X window lives inside this one, and the server
        // destroys it with its parent, under the plug-in's feet.
        class HostWindow : public juce::Component
        {
        public:
            HostWindow() { setOpaque (true); }

            void hold (juce::Component& editor)
            {
                addAndMakeVisible (editor);
                editor.setTopLeftPosition (0, 0);
                setSize (editor.getWidth(), editor.getHeight());
            }

            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

            void childBoundsChanged (juce::Component* child) override
            {
                if (child != nullptr)
                    setSize (child->getWidth(), child->getHeight());
            }
        };

        // Sets "selectedBand" in the plug-in's state through the VST3 state chunk, as a host
        // restoring a session would.
        void setSelectedBand (juce::AudioPluginInstance& plugin, int band)
        {
            juce::MemoryBlock hostChunk;
            plugin.getStateInformation (hostChunk);
            auto state = chunk::readPluginState (hostChunk);
            if (! state.has_value())
                throw std::runtime_error ("the plug-in's state chunk is not in the form this host can edit");

            state->setAttribute (selectedBandKey, band);
            const auto edited = chunk::withPluginState (hostChunk, *state);
            if (! edited.has_value())
                throw std::runtime_error ("the plug-in's state chunk is not in the form this host can edit");
            plugin.setStateInformation (edited->getData(), (int) edited->getSize());
        }

        juce::String selectedBandInState (juce::AudioPluginInstance& plugin)
        {
            juce::MemoryBlock hostChunk;
            plugin.getStateInformation (hostChunk);
            const auto state = chunk::readPluginState (hostChunk);
            return state.has_value() ? state->getStringAttribute (selectedBandKey, "?") : juce::String ("?");
        }

        void writePng (const juce::Image& image, const juce::File& file)
        {
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat png;
            if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
                throw std::runtime_error (("cannot write '" + file.getFullPathName() + "'").toStdString());
            stream.flush();
            if (stream.getStatus().failed())
                throw std::runtime_error (("writing '" + file.getFullPathName() + "' failed").toStdString());
        }
    }

    void runMessageLoopFor (double milliseconds)
    {
        // Waits for each event as a host's run loop does. JUCE's runDispatchLoopUntil polls and
        // sleeps a millisecond at a time, a thousand wake-ups a second that the cpu command
        // would count as the editor's. A timer due at the end wakes the last wait.
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        juce::Timer::callAfterDelay (juce::jmax (1, (int) std::ceil (milliseconds)), [] {});
        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    int editorHeightForWidth (int width)
    {
        return (int) std::lround (width * 662.0 / 1020.0);
    }

    PrivateSettingsHome::PrivateSettingsHome (const juce::String& themeMode)
        : home (juce::File::createTempFile ("wendle-host-home"))
    {
        const auto realHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        if (std::getenv ("XAUTHORITY") == nullptr && realHome.getChildFile (".Xauthority").existsAsFile())
            setenv ("XAUTHORITY", realHome.getChildFile (".Xauthority").getFullPathName().toRawUTF8(), 1);

        // The plug-in's own default colours, with the mode asked for.
        auto* theme = new juce::DynamicObject();
        theme->setProperty ("low", "ff1a73ff");
        theme->setProperty ("mid", "ffff2d78");
        theme->setProperty ("high", "ff00cc44");
        theme->setProperty ("mode", themeMode);
        auto* settings = new juce::DynamicObject();
        settings->setProperty ("theme", juce::var (theme));

        const auto folder = settingsFolderIn (home);
        if (! folder.createDirectory()
            || ! folder.getChildFile ("settings.json").replaceWithText (juce::JSON::toString (juce::var (settings)))
            || setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) != 0)
            throw std::runtime_error (("cannot set up a private home folder in '" + home.getFullPathName() + "'")
                                          .toStdString());
    }

    PrivateSettingsHome::~PrivateSettingsHome() { home.deleteRecursively(); }

    juce::int64 runWithEditorOpen (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead,
                                   const BlockRouting& routing, const juce::AudioBuffer<float>& input,
                                   const juce::AudioBuffer<float>& sidechain, const EditorSession& session,
                                   const std::function<void (const OpenEditor&)>& whileOpen)
    {
        if (session.band >= 0)
            setSelectedBand (plugin, session.band);

        RealtimePlayer player (plugin, playHead, routing, input, sidechain, session.block);
        player.start();

        // Declared in this order so that the editor goes first, also when something throws.
        HostWindow window;
        juce::Component blank;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (session.showEditor)
        {
            editor.reset (plugin.createEditorIfNeeded());
            if (editor == nullptr)
                throw std::runtime_error ("the plug-in has no editor");
            window.hold (*editor);
        }
        else
        {
            const auto width = session.width > 0 ? session.width : 1020;  // the editor opens 1020 wide
            blank.setSize (width, editorHeightForWidth (width));
            window.hold (blank);
        }
        window.setTopLeftPosition (0, 0);
        window.addToDesktop (0);
        if (window.getPeer() == nullptr)
            throw std::runtime_error ("cannot open a window on the desktop");
        desktop::keepOffscreenCopy (window.getPeer()->getNativeHandle());
        window.setVisible (true);

        // Give the view time to attach and map before asking for a size, as a user would.
        runMessageLoopFor (300.0);
        if (session.width > 0 && editor != nullptr)
            editor->setSize (session.width, editorHeightForWidth (session.width));

        std::exception_ptr failure;
        try
        {
            whileOpen (OpenEditor { window, [&player] { return player.cpuSeconds(); } });
        }
        catch (...)
        {
            failure = std::current_exception();
        }

        // The plug-in's view goes before its window and before the plug-in; let it handle what
        // closing sent it.
        editor.reset();
        runMessageLoopFor (50.0);
        window.removeFromDesktop();
        player.stop();

        if (failure != nullptr)
            std::rethrow_exception (failure);
        return player.samplesPlayed();
    }

    void runSnapshot (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead, const BlockRouting& routing,
                      const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& sidechain,
                      const SnapshotRequest& request)
    {
        juce::Image picture;
        juce::String captureError;
        const auto played = runWithEditorOpen (plugin, playHead, routing, input, sidechain, request.session,
                                               [&] (const OpenEditor& open)
                                               {
                                                   runMessageLoopFor (request.seconds * 1000.0);
                                                   if (auto* peer = open.window.getPeer())
                                                       picture = desktop::captureWindow (peer->getNativeHandle(), captureError);
                                                   else
                                                       captureError = "the editor window has left the desktop";
                                               });

        if (! picture.isValid())
            throw std::runtime_error (captureError.toStdString());

        writePng (picture, request.out);

        const auto width = request.session.width;
        if (width > 0 && (picture.getWidth() != width || picture.getHeight() != editorHeightForWidth (width)))
            std::cerr << "note: the editor is " << picture.getWidth() << " x " << picture.getHeight()
                      << ", not the " << width << " x " << editorHeightForWidth (width) << " asked for\n";

        std::cout << "snapshot\t" << picture.getWidth() << " x " << picture.getHeight() << '\t'
                  << request.out.getFullPathName() << '\n'
                  << "played\t" << juce::String (played) << " samples\n"
                  << "band\t" << selectedBandInState (plugin) << '\n';
    }
}
