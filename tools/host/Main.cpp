// wendle-host: loads a VST3 bundle through JUCE's VST3 hosting, the way a DAW does, and reports
// on it, renders audio through it, round-trips its state or photographs its editor.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "DesktopCapture.h"
#include "EditorCpu.h"
#include "SignalGenerator.h"
#include "Snapshot.h"
#include "Transport.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

namespace
{
    using juce::String;

    // The text ends in the middle of a line on purpose: main appends the list of signal names to
    // it.
    const char* usageText = R"(usage:
  wendle-host info BUNDLE [--editor]
  wendle-host render BUNDLE --out OUT.wav [--in IN.wav | --gen NAME] [--seconds S]
                     [--rate HZ] [--block N] [--vary-blocks] [--bpm B] [--playing] [--ppq START]
                     [--set PARAM=VALUE ...] [--state FILE]
                     [--sidechain SC.wav | --sc-gen NAME] [--bypass]
                     [--mix-in DRY.wav | --mix-gen NAME] [--mix-gain DB]
  wendle-host state BUNDLE (--save FILE | --load FILE) [--raw] [--set PARAM=VALUE ...]
  wendle-host snapshot BUNDLE --out FILE.png [--width W] [--theme dark|light] [--band 0|1|2]
                     [--in IN.wav | --gen NAME] [--seconds S] [--rate HZ] [--block N]
                     [--bpm B] [--playing] [--ppq START] [--set PARAM=VALUE ...] [--state FILE]
                     [--sidechain SC.wav | --sc-gen NAME] [--bypass]
  wendle-host cpu BUNDLE [--seconds S] [--width W] [--theme dark|light] [--band 0|1|2] [--no-editor]
                     [--in IN.wav | --gen NAME] [--rate HZ] [--block N]
                     [--bpm B] [--playing] [--ppq START] [--set PARAM=VALUE ...] [--state FILE]
                     [--sidechain SC.wav | --sc-gen NAME] [--bypass]

info --editor also asks the plug-in whether it has an editor, as a host scanning it does, which
makes it build its editor and close it again (this needs an X display).

snapshot plays the audio through the plug-in in real time for S seconds (default 3) with its own
editor open in a desktop window, then writes a PNG of the window. It needs an X display (run it
under xvfb-run when there is none). The plug-in runs with a temporary home folder of its own whose
settings hold only the theme (default dark), so your own settings are neither used nor changed.
--width asks the editor for W x round(W * 662 / 1020); --band sets the band the editor opens on
(the plug-in shows the low or high band only while that band is active).
cpu opens the editor as snapshot does and, after three seconds to settle, measures for S seconds
(default 8) the CPU the whole process and its message thread use, each as a share of one core.
cpu --no-editor measures the same with a blank area of the editor's size in the window instead of
the plug-in's view: what the process costs with the editor closed (JUCE then runs the plug-in's
messages on a thread of its own, which stops while a view is open).

PARAM is a parameter ID (wendle_depth_mid) or the name the host shows (Depth (Mid)).
VALUE is in the parameter's own units or a choice text (Sync, Transient, On); @0.25 sets the
normalised value. render --mix-in / --mix-gen adds a dry signal to the output after the plug-in
(at --mix-gain dB, default 0), e.g. the kick that drives the sidechain. state --raw saves or
loads the plug-in's own component chunk, as a DAW's project file holds it, instead of the host's
state file. Generated signals: )";

    // Thrown for bad arguments and also for files, plug-ins or parameters that cannot be used. It
    // does not derive from std::exception, so main needs a catch of its own for it, which returns
    // 2 instead of 1.
    struct UsageError
    {
        String message;
    };

    // The parsed command line. The defaults double as marks for "not given", which the checks at
    // the end of parseArguments rely on.
    struct Options
    {
        String command, bundle, out, in, gen, sidechainFile, sidechainGen, stateFile, saveFile, loadFile;
        String mixFile, mixGen;
        double mixGainDb = 0.0;
        String theme;
        double rate = 48000.0, bpm = 120.0, seconds = 8.0, startPpq = 0.0;
        // Width 0 and band -1 mean that the option was not given; editorSessionOf passes them on
        // unchanged.
        int block = 512, width = 0, band = -1;
        // Needed because the default of 8 seconds looks the same as a typed 8, and snapshot has a
        // different default.
        bool secondsGiven = false;
        bool playing = false, varyBlocks = false, bypass = false, raw = false, editor = false, noEditor = false;
        juce::StringArray sets;
    };

    // Checks the characters first because getDoubleValue turns text without a number into 0, so
    // "abc" would pass as a value. Words such as "nan" and "inf" are refused too, which keeps NaN
    // away from the range checks. The option name is used for the error text.
    double parseNumber (const String& text, const String& option)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
            throw UsageError { option + " needs a number, got '" + text + "'" };
        return trimmed.getDoubleValue();
    }

    // Reads the command and bundle by position, then the options in any order, then checks ranges
    // and combinations. The checks come after the loop because many depend on the command or on a
    // second option. The first broken rule throws, so the caller gets either a complete set of
    // options or none.
    Options parseArguments (const juce::StringArray& args)
    {
        if (args.size() < 2)
            throw UsageError { "missing command or bundle" };

        Options o;
        o.command = args[0];
        o.bundle = args[1];
        if (o.command != "info" && o.command != "render" && o.command != "state" && o.command != "snapshot"
            && o.command != "cpu")
            throw UsageError { "unknown command '" + o.command + "'" };

        for (int i = 2; i < args.size(); ++i)
        {
            const auto& a = args[i];
            // Takes the next argument and moves i onto it, so the loop's own increment then steps
            // past the value. The reference a was bound before that and still names the option,
            // which the error texts need.
            const auto value = [&]() -> String
            {
                if (i + 1 >= args.size())
                    throw UsageError { a + " needs a value" };
                return args[++i];
            };

            if (a == "--out") o.out = value();
            else if (a == "--in") o.in = value();
            else if (a == "--gen") o.gen = value();
            else if (a == "--sidechain") o.sidechainFile = value();
            else if (a == "--sc-gen") o.sidechainGen = value();
            else if (a == "--state") o.stateFile = value();
            else if (a == "--save") o.saveFile = value();
            else if (a == "--load") o.loadFile = value();
            else if (a == "--set") o.sets.add (value());
            else if (a == "--mix-in") o.mixFile = value();
            else if (a == "--mix-gen") o.mixGen = value();
            else if (a == "--mix-gain") o.mixGainDb = parseNumber (value(), a);
            else if (a == "--rate") o.rate = parseNumber (value(), a);
            else if (a == "--bpm") o.bpm = parseNumber (value(), a);
            else if (a == "--seconds") { o.seconds = parseNumber (value(), a); o.secondsGiven = true; }
            else if (a == "--width") o.width = (int) parseNumber (value(), a);
            else if (a == "--band") o.band = (int) parseNumber (value(), a);
            else if (a == "--theme") o.theme = value();
            else if (a == "--ppq") o.startPpq = parseNumber (value(), a);
            else if (a == "--block") o.block = (int) parseNumber (value(), a);
            else if (a == "--playing") o.playing = true;
            else if (a == "--vary-blocks") o.varyBlocks = true;
            else if (a == "--bypass") o.bypass = true;
            else if (a == "--raw") o.raw = true;
            else if (a == "--editor") o.editor = true;
            else if (a == "--no-editor") o.noEditor = true;
            else throw UsageError { "unknown option '" + a + "'" };
        }

        if (o.rate < 8000.0 || o.rate > 384000.0)
            throw UsageError { "--rate must lie between 8000 and 384000" };
        if (o.block < 1 || o.block > 65536)
            throw UsageError { "--block must lie between 1 and 65536" };
        if (o.bpm <= 0.0 || o.bpm > 999.0)
            throw UsageError { "--bpm must lie between 0 and 999" };
        // The upper bound also keeps sample counts within an int: 3600 s at 384000 Hz is
        // 1382400000 samples, below the limit of 2147483647.
        if (o.seconds <= 0.0 || o.seconds > 3600.0)
            throw UsageError { "--seconds must lie between 0 and 3600" };

        // Checks the form only, since names and values can be looked up only once the plug-in is
        // loaded. "=0.5" is refused here because nothing stands before the first equals sign.
        for (const auto& s : o.sets)
            if (! s.containsChar ('=') || s.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                throw UsageError { "--set needs PARAM=VALUE, got '" + s + "'" };

        const bool opensEditor = o.command == "snapshot" || o.command == "cpu";
        if (opensEditor)
        {
            // Replaces the general default, so snapshot without --seconds plays for 3 seconds,
            // while a typed value stays as it is.
            if (! o.secondsGiven)
                o.seconds = o.command == "snapshot" ? 3.0 : 8.0;
            if (o.seconds > 600.0)
                throw UsageError { o.command + " --seconds must lie between 0 and 600" };
            // 0 stands for "not given" and has to get past the range check.
            if (o.width != 0 && (o.width < 100 || o.width > 8192))
                throw UsageError { "--width must lie between 100 and 8192" };
            if (o.band < -1 || o.band > 2)
                throw UsageError { "--band must be 0, 1 or 2" };
            // Filled in for these two commands only: for the others a theme that is not empty is
            // an error, so it cannot be a default in Options.
            if (o.theme.isEmpty())
                o.theme = "dark";
            if (o.theme != "dark" && o.theme != "light")
                throw UsageError { "--theme must be dark or light, got '" + o.theme + "'" };
        }
        else if (o.width != 0 || o.band != -1 || o.theme.isNotEmpty())
            throw UsageError { "--width, --band and --theme are for snapshot and cpu only" };

        if (o.mixFile.isNotEmpty() && o.mixGen.isNotEmpty())
            throw UsageError { "give --mix-in or --mix-gen, not both" };
        if (o.command != "render" && (o.mixFile.isNotEmpty() || o.mixGen.isNotEmpty()))
            throw UsageError { "--mix-in and --mix-gen are for render only" };
        if (o.mixGainDb < -120.0 || o.mixGainDb > 24.0)
            throw UsageError { "--mix-gain must lie between -120 and 24 dB" };

        if (o.noEditor && o.command != "cpu")
            throw UsageError { "--no-editor is for cpu only" };
        if (o.command == "cpu" && o.out.isNotEmpty())
            throw UsageError { "cpu writes no file: --out is for render and snapshot" };
        // The commands that play audio share these rules about sources. The drums signal is chosen
        // here rather than in Options, because a default there would clash with --in in the check
        // for both.
        if (o.command == "render" || o.command == "snapshot" || o.command == "cpu")
        {
            if (o.out.isEmpty() && o.command != "cpu")
                throw UsageError { o.command + " needs --out" };
            if (o.in.isNotEmpty() && o.gen.isNotEmpty())
                throw UsageError { "give --in or --gen, not both" };
            if (o.sidechainFile.isNotEmpty() && o.sidechainGen.isNotEmpty())
                throw UsageError { "give --sidechain or --sc-gen, not both" };
            if (o.in.isEmpty() && o.gen.isEmpty())
                o.gen = "drums";
        }
        // The two sides are equal when both files are given or neither is, which are the two cases
        // to refuse.
        if (o.command == "state" && o.saveFile.isEmpty() == o.loadFile.isEmpty())
            throw UsageError { "state needs exactly one of --save FILE or --load FILE" };
        if (o.raw && o.command != "state")
            throw UsageError { "--raw belongs to the state command" };
        if (o.editor && o.command != "info")
            throw UsageError { "--editor belongs to the info command" };

        return o;
    }

    using wendle::host::BlockRouting;
    using wendle::host::FixedPlayHead;

    // Holds the loaded plug-in and the format manager that made it. Members are destroyed in
    // reverse order, so the plug-in goes before the manager. The other methods use plugin without
    // a null check and need a successful load first.
    struct Host
    {
        juce::AudioPluginFormatManager formats;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::PluginDescription description;

        // Finds the plug-in in the bundle and creates it, or throws; after a normal return plugin
        // is not null. A relative path starts at the working directory, an absolute one is taken
        // as it is.
        void load (const String& bundlePath, double rate, int block)
        {
            const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
            if (! bundle.exists())
                throw UsageError { "no VST3 bundle at '" + bundlePath + "'" };

            // The manager takes ownership of the format in addFormat, so the raw pointer must not
            // be deleted here. It stays valid for the scan below.
            auto* vst3 = new juce::VST3PluginFormat();
            formats.addFormat (vst3);

            juce::OwnedArray<juce::PluginDescription> found;
            vst3->findAllTypesForFile (found, bundle.getFullPathName());
            if (found.isEmpty())
                throw UsageError { "'" + bundlePath + "' holds no loadable VST3 plug-in" };

            // A bundle can hold several plug-ins; the first one found is used.
            description = *found[0];
            String error;
            plugin = formats.createPluginInstance (description, rate, block, error);
            if (plugin == nullptr)
                throw UsageError { "could not create the plug-in: " + error };
        }

        // Returns the first parameter whose shown name or ID equals the key, or null. A string ID
        // is compared in its hashed form, with the top bit cleared: a hash of -1 becomes
        // 2147483647. Comparing with the plain key as well lets the user give the numeric ID that
        // printParameters shows.
        juce::AudioProcessorParameter* findParameter (const String& key) const
        {
            // JUCE's VST3 wrapper derives each parameter's numeric ID from its string ID.
            const auto hashed = String ((juce::uint32) key.hashCode() & 0x7fffffffu);
            for (auto* p : plugin->getParameters())
            {
                // The generous length limit keeps long names from being cut, which would make the
                // comparison fail.
                if (p->getName (1024) == key)
                    return p;
                if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                    if (withId->getParameterID() == hashed || withId->getParameterID() == key)
                        return p;
            }
            return nullptr;
        }

        // Applies the settings in the order given, so the last one wins when a parameter is named
        // twice. An error stops at the faulty entry, with the earlier ones already applied.
        void applySets (const juce::StringArray& sets)
        {
            for (const auto& s : sets)
            {
                // Splits at the first equals sign, so a value may hold further ones.
                const auto key = s.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto text = s.fromFirstOccurrenceOf ("=", false, false).trim();
                auto* p = findParameter (key);
                if (p == nullptr)
                    throw UsageError { "no parameter '" + key + "'" };

                float normalised;
                // "@0.25" skips the parameter's text conversion and gives 0.25 directly; other
                // text is left to the parameter, which knows its units and choices.
                if (text.startsWithChar ('@'))
                    normalised = (float) parseNumber (text.substring (1), "--set " + key);
                else
                    normalised = p->getValueForText (text);

                // The finite test is needed besides the range test: both comparisons are false for
                // NaN, which would otherwise get through.
                if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                    throw UsageError { "value '" + text + "' is out of range for '" + key + "'" };

                // JUCE expects each begin to be matched by an end, so nothing that can throw
                // belongs between them.
                p->beginChangeGesture();
                p->setValueNotifyingHost (normalised);
                p->endChangeGesture();
            }
        }

        // Prints one tab-separated line for each parameter: index, ID, name, normalised value and
        // the text for that value. runInfo asks for the defaults, runState for the current values
        // after loading and setting.
        void printParameters (bool defaults) const
        {
            const auto& params = plugin->getParameters();
            for (int i = 0; i < params.size(); ++i)
            {
                auto* p = params[i];
                const float value = defaults ? p->getDefaultValue() : p->getValue();
                String id;
                // The ID column stays empty for a parameter that has none, so the columns keep
                // their places.
                if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                    id = withId->getParameterID();
                std::cout << "param\t" << i << '\t' << id << '\t' << p->getName (1024) << '\t'
                          << String (value, 7) << '\t' << p->getText (value, 1024) << '\n';
            }
        }
    };

    // Names the layouts that the reports use most and gives the others by size: left, centre and
    // right together come out as "3ch".
    String describeSet (const juce::AudioChannelSet& set)
    {
        if (set.isDisabled())
            return "disabled";
        if (set == juce::AudioChannelSet::mono())
            return "mono";
        if (set == juce::AudioChannelSet::stereo())
            return "stereo";
        return String (set.size()) + "ch";
    }

    // Prints what the plug-in reports about itself, one tab-separated record a line. It only asks
    // questions: nothing is prepared or played.
    int runInfo (Host& host, const Options& o)
    {
        auto& p = *host.plugin;
        const auto& d = host.description;
        std::cout << "name\t" << d.name << "\nvendor\t" << d.manufacturerName << "\nversion\t"
                  << d.version << "\ncategory\t" << d.category << "\nformat\t" << d.pluginFormatName
                  << "\nis_instrument\t" << (d.isInstrument ? "yes" : "no") << "\naccepts_midi\t"
                  << (p.acceptsMidi() ? "yes" : "no") << "\nproduces_midi\t"
                  << (p.producesMidi() ? "yes" : "no") << '\n';

        for (const bool isInput : { true, false })
            for (int b = 0; b < p.getBusCount (isInput); ++b)
            {
                auto* bus = p.getBus (isInput, b);
                std::cout << "bus\t" << (isInput ? "input" : "output") << '\t' << b << '\t'
                          << bus->getName() << '\t' << describeSet (bus->getDefaultLayout()) << '\t'
                          << (bus->isEnabledByDefault() ? "enabled" : "disabled") << '\n';
            }

        const juce::AudioChannelSet sets[] = { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(),
                                               juce::AudioChannelSet::stereo(),
                                               juce::AudioChannelSet::createLCR() };
        // Two main layouts with four sidechain layouts each make eight lines. Main input and
        // output get the same layout in each attempt.
        for (const auto& main : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
            for (const auto& side : sets)
            {
                // A fresh copy for each attempt. checkBusesLayoutSupported only asks about it, so
                // the plug-in keeps its current layout.
                auto layout = p.getBusesLayout();
                layout.inputBuses.getReference (0) = main;
                layout.outputBuses.getReference (0) = main;
                if (layout.inputBuses.size() > 1)
                    layout.inputBuses.getReference (1) = side;
                std::cout << "layout\t" << describeSet (main) << '\t' << describeSet (main) << '\t'
                          << describeSet (side) << '\t'
                          << (p.checkBusesLayoutSupported (layout) ? "accepted" : "refused") << '\n';
            }

        // JUCE's VST3 hosting answers hasEditor by creating the plug-in's view and releasing it
        // again: the plug-in builds its editor and closes it, as it does for a DAW's scan.
        if (o.editor)
            std::cout << "editor\t" << (p.hasEditor() ? "yes" : "no") << '\n';

        std::cout << "parameters\t" << p.getParameters().size() << '\n';
        host.printParameters (true);
        return 0;
    }

    // Reads a file as two channels at the file's own length, replacing what the buffer held. The
    // samples are not resampled; the rate serves for the length limit and the note.
    void readWav (const String& path, double rate, juce::AudioBuffer<float>& out)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        juce::AudioFormatManager manager;
        manager.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
        if (reader == nullptr)
            throw UsageError { "cannot read audio from '" + path + "'" };
        // The hour is counted at the session's rate, 172800000 samples at 48000 Hz. This keeps the
        // length within an int for the cast below.
        if (reader->lengthInSamples <= 0 || reader->lengthInSamples > (juce::int64) (rate * 3600.0))
            throw UsageError { "'" + path + "' is empty or longer than an hour" };
        // Only a note, because the file is still usable: 44100 Hz material rendered at 48000 Hz
        // runs about 1.09 times as fast and sounds higher. Half a hertz of difference is let pass.
        if (std::abs (reader->sampleRate - rate) > 0.5)
            std::cerr << "note: '" << path << "' is at " << reader->sampleRate << " Hz, rendered as "
                      << rate << " Hz\n";

        const int length = (int) reader->lengthInSamples;
        out.setSize (2, length);
        out.clear();
        reader->read (&out, 0, length, 0, true, true);
        // A mono file goes to the right channel too, so callers can count on both channels holding
        // the signal.
        if (reader->numChannels == 1)
            out.copyFrom (1, 0, out, 0, 0, length);
    }

    // Hands the file's bytes to the plug-in unchanged. setStateInformation returns nothing, so a
    // file that can be read but holds no usable state raises no error here.
    void loadStateFile (juce::AudioPluginInstance& plugin, const String& path)
    {
        juce::MemoryBlock data;
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            throw UsageError { "cannot read state file '" + path + "'" };
        plugin.setStateInformation (data.getData(), (int) data.getSize());
    }

    // JUCE's VST3 hosting keeps a plug-in's state as XML holding the component's and the edit
    // controller's chunks in base64. The component chunk is the one a DAW stores and hands back.
    const char* const componentChunkTag = "IComponent";

    // Unpacks the host's state in steps: binary to XML, XML to the component's element, its text
    // to bytes. If a step fails the result is an empty block, which runState reports as an error
    // when saving.
    juce::MemoryBlock getComponentChunk (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state, chunk;
        plugin.getStateInformation (state);
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            if (auto* component = xml->getChildByName (componentChunkTag))
                if (! chunk.fromBase64Encoding (component->getAllSubText()))
                    chunk.reset();
        return chunk;
    }

    // The reverse of getComponentChunk: wraps the raw bytes in the XML that the hosting layer
    // expects. No edit controller element is written, since the file holds the component's part
    // alone.
    void loadComponentChunkFile (juce::AudioPluginInstance& plugin, const String& path)
    {
        juce::MemoryBlock chunk;
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (! file.existsAsFile() || ! file.loadFileAsData (chunk))
            throw UsageError { "cannot read state file '" + path + "'" };

        juce::XmlElement xml ("VST3PluginState");
        // MemoryBlock writes its own form of base64, with the byte count in front, so the text
        // must come from its encoder and not from a standard one.
        xml.createNewChildElement (componentChunkTag)->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock state;
        // This adds the header that getXmlFromBinary looks for; plain XML text would not be
        // recognised as state.
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }

    // A file takes precedence over a generated signal. The length applies to generated signals
    // only; a file keeps its own, so callers must take the real length from the buffer afterwards.
    void getSignal (const String& file, const String& gen, const Options& o, int length,
                    juce::AudioBuffer<float>& out)
    {
        if (file.isNotEmpty())
            readWav (file, o.rate, out);
        else if (! wendle::host::makeSignal (gen, o.rate, o.bpm, length, out))
            throw UsageError { "unknown signal '" + gen + "'" };
    }

    // The plug-in set up for playing, as render and snapshot share it: buses, signals, transport,
    // prepared at the rate and block size, then the state file, the --set values and bypass.
    struct Session
    {
        juce::AudioBuffer<float> input, sidechain;
        // The plug-in keeps a pointer to this play head, so the session has to stay alive until
        // the pointer is reset with setPlayHead (nullptr).
        FixedPlayHead playHead;
        BlockRouting routing;
    };

    // Fills the session and leaves the plug-in ready for its first block. The length counts for
    // generated input only. The caller must release the plug-in's resources and take the play head
    // away when playing is done.
    void prepareSession (Host& host, const Options& o, int length, Session& s)
    {
        auto& p = *host.plugin;
        const bool withSidechain = o.sidechainFile.isNotEmpty() || o.sidechainGen.isNotEmpty();

        // The second input bus is switched off when no sidechain signal is given, so the plug-in
        // can tell a missing sidechain from a silent one.
        auto layout = p.getBusesLayout();
        if (layout.inputBuses.size() > 1)
            layout.inputBuses.getReference (1) = withSidechain ? juce::AudioChannelSet::stereo()
                                                               : juce::AudioChannelSet::disabled();
        else if (withSidechain)
            throw UsageError { "the plug-in has no sidechain bus" };
        // The layout has to be settled before prepareToPlay, as JUCE allows no bus changes while a
        // plug-in is prepared.
        if (! p.setBusesLayout (layout))
            throw UsageError { "the plug-in refused the bus layout" };

        getSignal (o.in, o.gen, o, length, s.input);
        if (withSidechain)
        {
            getSignal (o.sidechainFile, o.sidechainGen, o, s.input.getNumSamples(), s.sidechain);
            // A sidechain file may have another length than the input. It is cut or filled up with
            // silence: 240000 samples beside an input of 480000 leave the second half silent.
            s.sidechain.setSize (2, s.input.getNumSamples(), true, true);
        }

        s.playHead.bpm = o.bpm;
        s.playHead.sampleRate = o.rate;
        s.playHead.playing = o.playing;
        s.playHead.startPpq = o.startPpq;

        // The play head is filled in and attached before preparing, so the plug-in finds tempo and
        // position from the start.
        p.setPlayHead (&s.playHead);
        p.setRateAndBufferSizeDetails (o.rate, o.block);
        p.prepareToPlay (o.rate, o.block);

        // The order decides what wins: --set overrides values from the state file, and bypass
        // comes last so that neither can undo it.
        if (o.stateFile.isNotEmpty())
            loadStateFile (p, o.stateFile);
        host.applySets (o.sets);
        if (o.bypass)
            if (auto* bypassParam = p.getBypassParameter())
                bypassParam->setValueNotifyingHost (1.0f);

        // Taken after the layout was accepted, since the routing has to match the buses as they
        // now stand.
        s.routing = BlockRouting::of (p, withSidechain);
    }

    // The dry signal of --mix-in / --mix-gen added to the rendered output, channel for channel
    // (a mono file feeds both); a shorter signal simply ends.
    void addDrySignal (const juce::AudioBuffer<float>& dry, const Options& o, juce::AudioBuffer<float>& output)
    {
        // runRender passes an empty buffer when no dry signal was asked for.
        if (dry.getNumChannels() == 0)
            return;
        // The low floor matters: by default JUCE treats -100 dB and below as silence, but
        // --mix-gain goes down to -120 dB, which should give a gain of 0.000001.
        const auto gain = juce::Decibels::decibelsToGain ((float) o.mixGainDb, -1000.0f);
        const int n = juce::jmin (output.getNumSamples(), dry.getNumSamples());
        // An output channel beyond the dry signal's last one takes that last channel again.
        for (int c = 0; c < output.getNumChannels(); ++c)
            output.addFrom (c, 0, dry, juce::jmin (c, dry.getNumChannels() - 1), 0, n, gain);
    }

    // Renders faster or slower than real time, block by block, into one buffer in memory, then
    // adds the dry signal and writes the file. Nothing is written before the whole render is done,
    // so a failure up to there leaves an older output file alone.
    int runRender (Host& host, const Options& o)
    {
        auto& p = *host.plugin;
        Session session;
        prepareSession (host, o, (int) std::llround (o.seconds * o.rate), session);
        const auto& routing = session.routing;
        // The input decides the length: with --in it is the file's, whatever --seconds says.
        const int length = session.input.getNumSamples();

        // Read before rendering, so that a bad file stops the command before the work.
        juce::AudioBuffer<float> dry;
        if (o.mixFile.isNotEmpty() || o.mixGen.isNotEmpty())
            getSignal (o.mixFile, o.mixGen, o, length, dry);

        // One buffer serves for input and output, as processBlock works in place, so it needs the
        // routing's full channel count. The output keeps the main channels only.
        juce::AudioBuffer<float> block (routing.channels, o.block);
        juce::AudioBuffer<float> output (routing.mainOuts, length);
        juce::MidiBuffer midi;
        // The fixed seed gives the same sequence of block sizes in each run, so renders with
        // --vary-blocks can be compared.
        juce::Random blockSizes (42);

        const bool showProgress = length > o.rate * 5.0;
        // Integer division makes -1 / 10 equal to 0, so nothing is printed below 10 %; the first
        // line comes when the tens digit changes.
        int lastPercent = -1;

        for (int pos = 0; pos < length;)
        {
            // The last block may be shorter: 1000 samples in blocks of 512 make 512 and 488.
            int n = juce::jmin (o.block, length - pos);
            // nextInt gives 0 to block - 1, so adding 1 keeps the size at 1 or more. A size of 0
            // would leave pos where it is and the loop would not end.
            if (o.varyBlocks)
                n = juce::jmin (n, 1 + blockSizes.nextInt (o.block));

            // Resizes without giving memory back and without keeping the contents, so fill has to
            // write the block before the plug-in reads it.
            block.setSize (routing.channels, n, false, false, true);
            routing.fill (block, session.input, session.sidechain, pos, n);

            // Set before processBlock, because the plug-in asks the play head for the position of
            // the block's first sample.
            session.playHead.samplePosition = pos;
            p.processBlock (block, midi);
            // Drops events that the plug-in produced, which would otherwise come back as its input
            // in the next block.
            midi.clear();

            // The main output channels come first in the block, so channel c maps straight to
            // output channel c.
            for (int c = 0; c < routing.mainOuts; ++c)
                output.copyFrom (c, pos, block, c, 0, n);
            pos += n;

            // The product is formed as a double: 100 * pos as an int would overflow beyond
            // 21474836 samples, about seven and a half minutes at 48000 Hz.
            const int percent = (int) (100.0 * pos / length);
            if (showProgress && percent / 10 != lastPercent / 10)
            {
                std::cerr << "rendering: " << percent << "%\n";
                lastPercent = percent;
            }
        }

        // The plug-in stops playing first, then loses the play head, which lives in this
        // function's session.
        p.releaseResources();
        p.setPlayHead (nullptr);

        addDrySignal (dry, o, output);

        const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.out);
        // A JUCE output stream on an existing file starts at its end, so the old file has to go or
        // the new data would be appended to it.
        outFile.deleteFile();
        auto stream = outFile.createOutputStream();
        if (stream == nullptr)
            throw UsageError { "cannot write '" + o.out + "'" };

        juce::WavAudioFormat wav;
        // JUCE writes 32-bit WAV files as floating point, so peaks above full scale are kept
        // instead of clipped.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), o.rate, (unsigned int) routing.mainOuts, 32, {}, 0));
        if (writer == nullptr)
            throw UsageError { "cannot write a WAV file to '" + o.out + "'" };
        // The writer owns the stream once it exists. Releasing before the null check would leak
        // the stream on failure, and not releasing would delete it twice.
        stream.release();
        if (! writer->writeFromAudioSampleBuffer (output, 0, length))
            throw UsageError { "writing '" + o.out + "' failed" };

        std::cout << "rendered\t" << length << " samples\t" << o.rate << " Hz\t" << outFile.getFullPathName()
                  << '\n';
        return 0;
    }

    // The settings that snapshot and cpu share. showEditor can be false for cpu only, because
    // parseArguments refuses --no-editor elsewhere.
    wendle::host::EditorSession editorSessionOf (const Options& o)
    {
        wendle::host::EditorSession session;
        session.width = o.width;
        session.band = o.band;
        session.block = o.block;
        session.showEditor = ! o.noEditor;
        return session;
    }

    int runSnapshot (Host& host, const Options& o)
    {
        auto& p = *host.plugin;
        // A second more than the playback; the player repeats the signal if it runs on.
        Session session;
        // With generated input, the default 3 seconds at 48000 Hz prepare 192000 samples.
        prepareSession (host, o, (int) std::llround ((o.seconds + 1.0) * o.rate), session);

        wendle::host::SnapshotRequest request;
        request.out = juce::File::getCurrentWorkingDirectory().getChildFile (o.out);
        request.session = editorSessionOf (o);
        request.seconds = o.seconds;
        wendle::host::runSnapshot (p, session.playHead, session.routing, session.input, session.sidechain, request);

        // As in runRender, the play head is taken away before the session that holds it ends.
        p.releaseResources();
        p.setPlayHead (nullptr);
        return 0;
    }

    int runCpu (Host& host, const Options& o)
    {
        auto& p = *host.plugin;
        // Built before the session because its settling time is part of the signal length below.
        wendle::host::CpuRequest request;
        request.session = editorSessionOf (o);
        request.seconds = o.seconds;

        Session session;
        // Covers settling, measuring and one second to spare: 3 + 8 + 1 seconds at 48000 Hz are
        // 576000 samples.
        prepareSession (host, o, (int) std::llround ((o.seconds + request.settleSeconds + 1.0) * o.rate), session);
        // The returned shares are not needed here, as runEditorCpu prints them itself.
        wendle::host::runEditorCpu (p, session.playHead, session.routing, session.input, session.sidechain, request);

        p.releaseResources();
        p.setPlayHead (nullptr);
        return 0;
    }

    // One short silent block lets the plug-in take parameter changes the way a running host
    // delivers them.
    void runOneBlock (juce::AudioPluginInstance& p)
    {
        // Prepares and releases within the function, so it must not run while a session is
        // playing: it would replace that session's rate and block size.
        p.prepareToPlay (48000.0, 64);
        // The width covers the larger of the input and output totals, since both share the buffer,
        // and is at least two channels.
        juce::AudioBuffer<float> block (juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 64);
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        p.releaseResources();
    }

    // Loads a state if asked, applies --set, runs a block, saves if asked and prints the
    // parameters. Loading and saving exclude each other, so a saved state holds the plug-in's
    // initial values plus the --set changes.
    int runState (Host& host, const Options& o)
    {
        auto& p = *host.plugin;
        if (o.loadFile.isNotEmpty())
        {
            if (o.raw)
                loadComponentChunkFile (p, o.loadFile);
            else
                loadStateFile (p, o.loadFile);
        }
        host.applySets (o.sets);
        // Has to stay between the changes and the saving, or the saved state could miss values
        // that are still waiting for delivery.
        runOneBlock (p);

        if (o.saveFile.isNotEmpty())
        {
            juce::MemoryBlock data;
            if (o.raw)
                data = getComponentChunk (p);
            else
                p.getStateInformation (data);
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.saveFile);
            // The empty test comes first because replaceWithData deletes the target when it gets
            // no bytes. It also catches a component chunk that could not be extracted.
            if (data.isEmpty() || ! file.replaceWithData (data.getData(), data.getSize()))
                throw UsageError { "cannot write state file '" + o.saveFile + "'" };
            std::cout << "saved\t" << data.getSize() << " bytes\t" << file.getFullPathName() << '\n';
        }

        // In the load case this printout is the command's whole result.
        host.printParameters (false);
        return 0;
    }
}

// Returns 0 on success, 2 for a UsageError or a call without arguments, and 1 for other
// exceptions.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    // Starts at 1 to leave out the program's name, so args[0] is the command.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Answered before parsing, which would refuse a lone --help for want of a bundle. Asking for
    // help succeeds; giving no arguments prints the same text but returns 2.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        std::cout << usageText << wendle::host::signalNames().joinIntoString (", ") << '\n';
        return args.isEmpty() ? 2 : 0;
    }

    // The objects created in this block are destroyed before a handler runs, so the plug-in and
    // JUCE are already shut down when the message is printed.
    try
    {
        const auto options = parseArguments (args);

        // Both before JUCE starts: the display before JUCE's X11 layer looks its atoms up, the
        // home folder before the plug-in reads its settings.
        std::optional<wendle::host::PrivateSettingsHome> privateHome;
        // This includes cpu --no-editor, which still opens a window. For the other commands
        // privateHome stays empty.
        if (options.command == "snapshot" || options.command == "cpu")
        {
            // A missing display is a fault of the surroundings and not of the arguments, hence the
            // other exception type and exit code 1.
            if (const auto error = wendle::host::desktop::openDisplay(); error.isNotEmpty())
                throw std::runtime_error (error.toStdString());
            privateHome.emplace (options.theme);
        }

        // Declared between the private home and the host so that the reverse order of destruction
        // is right: the plug-in goes first, then JUCE, then the home folder's object.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        Host host;
        host.load (options.bundle, options.rate, options.block);

        if (options.command == "info")
            return runInfo (host, options);
        if (options.command == "render")
            return runRender (host, options);
        if (options.command == "snapshot")
            return runSnapshot (host, options);
        if (options.command == "cpu")
            return runCpu (host, options);
        // parseArguments lets five commands through and four are handled above, so what remains is
        // state.
        return runState (host, options);
    }
    catch (const UsageError& e)
    {
        std::cerr << "wendle-host: " << e.message << '\n';
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "wendle-host: " << e.what() << '\n';
        return 1;
    }
}
