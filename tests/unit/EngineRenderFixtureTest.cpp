// The engine's sound, held against renders recorded from an earlier build: every inner loop of
// the engine (crossovers, players, curve, detectors) may be rewritten for speed, but the output
// must stay within 1e-5 of the recorded samples and every detector must fire on the same blocks
// and frames.
//
// The fixtures live in tests/data/renders/ (raw little-endian float32, see RenderRecord). They
// are recorded, on purpose only, when the sound is meant to change:
//     WENDLE_RECORD_RENDERS=1 build/tests/wendle_tests --gtest_filter='*EngineRenders*:*OnsetFrames*'
// which overwrites the files from the present build instead of checking against them.

#include <gtest/gtest.h>

#include "engine/OnsetDetector.h"
#include "engine/TransientDetector.h"
#include "unit/DetectorFixtures.h"
#include "unit/EngineFixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace engine_fixtures;

namespace
{
    // Serves as an absolute bound for output samples and for each player's lowest gain. Against a
    // full scale of 1.0 it lies 100 dB down.
    constexpr float sampleTolerance = 1.0e-5f;

    // Flux is a sum of small differences between large bin magnitudes, so a transform that
    // rounds differently moves it by an absolute amount, not a relative one; 1e-7 is far below
    // any level a decision turns on (thresholds start at 1e-4).
    bool fluxClose (float got, float want) noexcept
    {
        // A recorded 0.01 allows a difference of 1.1e-6 (1e-6 relative plus 1e-7), and a recorded
        // 0 still allows 1e-7. A NaN on either side makes the comparison false, so it counts as a
        // mismatch.
        return std::abs (got - want) <= 1.0e-4f * std::abs (want) + 1.0e-7f;
    }
    // write() and read() both pass a length of 4, so the terminating zero of the literal never
    // reaches the file. If the field order below changes, a different tag here makes read() refuse
    // files in the old layout.
    constexpr char renderMagic[] = "WRN1";

    // Read from the environment on each call, so one test binary both records and checks. While it
    // returns true, the fixture tests write their files and return before comparing anything.
    bool recording()
    {
        // Only the first character counts: unset, empty or starting with '0' means checking, and a
        // value starting with anything else means recording.
        const auto* flag = std::getenv ("WENDLE_RECORD_RENDERS");
        return flag != nullptr && *flag != 0 && *flag != '0';
    }

    // The case name is the file name, so renaming a case makes its test look for a file that has
    // not been recorded yet.
    juce::File fixtureFile (const juce::String& name)
    {
        return juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("renders").getChildFile (name + ".f32");
    }

    //==========================================================================
    // What one render leaves: the output samples, and per block the detectors' running totals
    // and levels and each player's lowest gain.
    struct BlockRecord
    {
        // Samples in this block. It is compared too, so a change in how a render is cut into
        // blocks shows up as such and not as a shifted onset.
        int length = 0;
        // Totals since the start of the render, not counts per block: 0, 0, 1, 1, 2 means onsets
        // in the third and fifth blocks. The arrays hold one entry per band, and render() fills
        // them up to numBands, which must therefore not exceed 3.
        int onsets[3] {};
        int suppressed[3] {};
        float peakFlux[3] {};
        float threshold[3] {};
        float minGain[3] {};
    };

    // The file holds a 16-byte header, then the samples, then 64 bytes per block. write() and
    // read() must visit the fields in the same order and with the same types, as nothing in the
    // file describes them.
    struct RenderRecord
    {
        int channels = 0;
        // Samples per channel, not the size of the samples vector, which is channels * length.
        int length = 0;
        // Sample i of channel c sits at c * length + i; with a length of 8192, sample 100 of the
        // second channel is at 8292.
        std::vector<float> samples; // channel after channel
        std::vector<BlockRecord> blocks;

        // Replaces the file and returns false if it can't be opened or if the stream reports an
        // error by the end.
        bool write (const juce::File& file) const
        {
            file.getParentDirectory().createDirectory();
            // A juce::FileOutputStream on an existing file starts at its end, so without the
            // deletion a second recording would be appended after the first and read() would still
            // see the old one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (! out.openedOk())
                return false;

            // Tag, channels, length and block count at 4 bytes each. A stereo case of 8192 samples
            // in 128 blocks comes to 16 + 65536 + 8192 = 73744 bytes.
            out.write (renderMagic, 4);
            out.writeInt (channels);
            out.writeInt (length);
            out.writeInt ((int) blocks.size());
            for (auto s : samples)
                out.writeFloat (s);
            for (const auto& b : blocks)
            {
                // Sixteen 4-byte values per block: the length, six counts and nine levels.
                out.writeInt (b.length);
                for (int k = 0; k < 3; ++k) out.writeInt (b.onsets[k]);
                for (int k = 0; k < 3; ++k) out.writeInt (b.suppressed[k]);
                for (int k = 0; k < 3; ++k) out.writeFloat (b.peakFlux[k]);
                for (int k = 0; k < 3; ++k) out.writeFloat (b.threshold[k]);
                for (int k = 0; k < 3; ++k) out.writeFloat (b.minGain[k]);
            }
            // The stream buffers its output, so a failed disk write may only appear in the status
            // once the buffer has been flushed.
            out.flush();
            return out.getStatus().wasOk();
        }

        // Fills this record from the file. When it returns false the fields may already be partly
        // overwritten, so the callers stop on failure and don't use the record.
        bool read (const juce::File& file)
        {
            juce::FileInputStream in (file);
            if (! in.openedOk())
                return false;

            char magic[4] {};
            // A file shorter than the tag fails here as well, before any field is read.
            if (in.read (magic, 4) != 4 || std::memcmp (magic, renderMagic, 4) != 0)
                return false;

            channels = in.readInt();
            length = in.readInt();
            const int numBlocks = in.readInt();
            // Checked before the vectors are sized, so a damaged header can't ask for a huge
            // allocation. Every block holds at least one sample, hence no more blocks than
            // samples. A new case with more than two channels or over 1048576 samples needs these
            // limits raised.
            if (channels < 0 || channels > 2 || length < 0 || length > 1 << 20 || numBlocks < 0 || numBlocks > length)
                return false;

            // With the limits above the product is at most 2 * 1048576, which fits an int.
            samples.resize ((size_t) (channels * length));
            for (auto& s : samples)
                s = in.readFloat();
            blocks.resize ((size_t) numBlocks);
            for (auto& b : blocks)
            {
                b.length = in.readInt();
                for (int k = 0; k < 3; ++k) b.onsets[k] = in.readInt();
                for (int k = 0; k < 3; ++k) b.suppressed[k] = in.readInt();
                for (int k = 0; k < 3; ++k) b.peakFlux[k] = in.readFloat();
                for (int k = 0; k < 3; ++k) b.threshold[k] = in.readFloat();
                for (int k = 0; k < 3; ++k) b.minGain[k] = in.readFloat();
            }
            return ! in.isExhausted() || in.getPosition() == in.getTotalLength();
        }
    };

    //==========================================================================
    // Test signals.

    // Decaying bursts every spacing samples, alternately a falling low tone (a kick) and
    // differentiated noise (a hat), over quiet noise; the channels differ in their noise.
    juce::AudioBuffer<float> bursts (int channels, int length, int spacing, int seed)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        // One generator runs on through all channels. The second channel therefore gets later
        // noise values, while the tone depends on the sample index alone and is the same in each
        // channel.
        juce::Random random (seed);

        for (int c = 0; c < channels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            // Restarts at zero for each channel, so the end of one channel doesn't leak into the
            // start of the next.
            float previous = 0.0f;

            for (int i = 0; i < length; ++i)
            {
                // With a spacing of 3600, sample 4000 is 400 samples into burst 1, a noise burst.
                // Burst 0 starts at sample 0, so each signal opens with a tone.
                const int sinceBurst = i % spacing;
                const int burst = i / spacing;
                // Time is counted at 48 kHz whatever rate the case runs at. In a 44.1 kHz case the
                // bursts therefore sound lower and longer, by a factor of 48 / 44.1.
                const auto t = sinceBurst / 48000.0;
                // Drawn for every sample, also during tone bursts, so the noise floor is present
                // throughout and a change to one kind of burst doesn't shift the random sequence
                // of the other.
                const auto white = random.nextFloat() * 2.0f - 1.0f;
                auto x = 0.02f * white;

                // The frequency is the slope of the phase, 60 + 0.9 / 0.01 * exp (-t / 0.01): 150
                // Hz at t = 0, settling to 60 Hz with a time constant of 10 ms.
                if (burst % 2 == 0)
                    // About 150 Hz falling to 60 Hz.
                    x += (float) (0.7 * std::exp (-t / 0.03)
                                  * std::sin (juce::MathConstants<double>::twoPi * (60.0 * t + 0.9 * (1.0 - std::exp (-t / 0.01)))));
                else
                    x += (float) (0.5 * std::exp (-t / 0.012)) * (white - previous);

                // Kept up to date during tone bursts too, so the first difference of a noise burst
                // is taken against its true neighbour.
                previous = white;
                out[i] = x;
            }
        }

        return buffer;
    }

    // Scales the uniform noise of makeNoise, so an amplitude of 0.5 gives values between -0.5 and
    // 0.5.
    juce::AudioBuffer<float> quietNoise (int channels, int length, int seed, float amplitude)
    {
        auto buffer = makeNoise (channels, length, seed);
        buffer.applyGain (amplitude);
        return buffer;
    }

    //==========================================================================
    struct Transport
    {
        bool playing = false;
        double bpm = 120.0;
        // Position in quarter notes at the first sample of the render. It may be fractional or
        // negative.
        double startPpq = 0.0;
    };

    struct RenderCase
    {
        // Used as the file name and as the test name, so it must be unique and hold only letters,
        // digits and underscores, as GoogleTest requires of parameter names.
        const char* name;
        double sampleRate = 48000.0;
        int channels = 2;
        // Must equal the length of the buffers that main and sidechain return: blockLengths()
        // divides this number, while render() cuts blocks of those lengths from the buffers
        // without checking.
        int length = 8192;
        int fixedBlock = 64;    // 0: random block lengths
        int randomSeed = 0;
        // Largest length that can be drawn, inclusive; used only when fixedBlock is 0.
        int maxRandomBlock = 512;
        Transport transport;
        // Required, unlike the other functions, which render() skips when they are empty. The
        // signal is made when the case runs, so building the list of cases creates no audio.
        std::function<juce::AudioBuffer<float>()> main;
        std::function<juce::AudioBuffer<float>()> sidechain; // empty: none
        // Runs once, before the engine is prepared; beforeBlock is for changes during the render.
        std::function<void (ParameterHost&)> setup;
        // Called before each block with the index of the block's first sample.
        std::function<void (ParameterHost&, int)> beforeBlock;
    };

    // Cuts the case into block lengths that add up to exactly c.length. The random lengths come
    // from the seed alone, so each run gets the same blocks, which the comparison block by block
    // depends on.
    std::vector<int> blockLengths (const RenderCase& c)
    {
        std::vector<int> lengths;
        juce::Random random (c.randomSeed);

        for (int done = 0; done < c.length;)
        {
            // nextInt (n) returns 0 to n - 1, so the added 1 gives lengths from 1 to
            // maxRandomBlock. A length of 0 would never advance the loop.
            const int wanted = c.fixedBlock > 0 ? c.fixedBlock : 1 + random.nextInt (c.maxRandomBlock);
            // The last block takes what is left: 8192 samples in blocks of 100 give 81 full blocks
            // and one of 92.
            const int n = juce::jmin (wanted, c.length - done);
            lengths.push_back (n);
            done += n;
        }

        return lengths;
    }

    // Runs one case through a fresh engine, so no state carries over from one case to another. The
    // same function serves recording and checking, which means a change here changes what existing
    // fixtures are compared with.
    RenderRecord render (const RenderCase& c)
    {
        const juce::ScopedNoDenormals noDenormals;

        EngineFixture f;
        if (c.setup)
            c.setup (f.host);

        // All lengths are worked out before the loop, because prepare() needs the largest block
        // that will follow.
        const auto lengths = blockLengths (c);
        const int largest = *std::max_element (lengths.begin(), lengths.end());
        f.engine->prepare (c.sampleRate, largest);

        // Holds the input at first. The engine processes it in place, so after the loop the same
        // buffer holds the output.
        auto signal = c.main();
        const auto sidechain = c.sidechain ? c.sidechain() : juce::AudioBuffer<float>();
        // A case without a sidechain leaves this buffer without channels, and the engine is then
        // given a null pointer instead of an empty buffer.
        const bool withSidechain = sidechain.getNumChannels() > 0;

        RenderRecord record;
        record.channels = signal.getNumChannels();
        record.length = signal.getNumSamples();

        int start = 0;
        for (int n : lengths)
        {
            if (c.beforeBlock)
                c.beforeBlock (f.host, start);

            // Derived from the sample position and not summed block by block, so rounding doesn't
            // build up and the position doesn't depend on the block lengths. At 48 kHz and 120
            // bpm, sample 24000 is 0.5 s, or one quarter note after startPpq.
            const auto seconds = start / c.sampleRate;
            f.engine->setTransport (c.transport.playing, c.transport.startPpq + seconds * c.transport.bpm / 60.0,
                                    c.transport.bpm);

            // Refers to the signal's own memory from start onwards and copies nothing, which is
            // how the output ends up in signal.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
            if (withSidechain)
            {
                // The buffer constructor takes only writable channel pointers, hence the cast; the
                // sidechain is meant as input only.
                juce::AudioBuffer<float> sidechainBlock (const_cast<float* const*> (sidechain.getArrayOfReadPointers()),
                                                         sidechain.getNumChannels(), start, n);
                f.engine->process (block, &sidechainBlock);
            }
            else
            {
                f.engine->process (block, nullptr);
            }

            BlockRecord b;
            b.length = n;
            for (int band = 0; band < numBands; ++band)
            {
                // Taken after process(), so an onset found in this block is already in its totals.
                const auto meters = f.engine->getDetectorMeterSnapshot (band);
                b.onsets[band] = meters.onsetCount;
                b.suppressed[band] = meters.suppressedCount;
                b.peakFlux[band] = meters.peakFlux;
                b.threshold[band] = meters.threshold;
                b.minGain[band] = f.engine->getPlayheadSnapshot (band).minGain;
            }
            record.blocks.push_back (b);
            start += n;
        }

        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            record.samples.insert (record.samples.end(), signal.getReadPointer (ch),
                                   signal.getReadPointer (ch) + signal.getNumSamples());
        return record;
    }

    // Does for all bands what EngineFixture::armBand does for one, with the same codes: source 0
    // for audio and 1 for sidechain, split 0 for pre and 1 for post.
    void armAll (ParameterHost& host, int source, int split)
    {
        for (int b = 0; b < numBands; ++b)
        {
            host.setBand (ParamIDs::wendleTrigger, b, 1.0f);
            host.setBand (ParamIDs::scSource, b, (float) source);
            host.setBand (ParamIDs::scSplit, b, (float) split);
        }
    }

    // Switches on the low and high bands next to the mid band, which has no switch here.
    void threeBands (ParameterHost& host)
    {
        host.set (ParamIDs::bandLowActive, 1.0f);
        host.set (ParamIDs::bandHighActive, 1.0f);
    }

    // A curve with every curvature kind: straight, fast, late, a vertical step and a flat top.
    void setShapedCurve (ParameterHost& host, int band)
    {
        // Points run in order of position. The two at 0.6, with heights 0.7 and 0.1, make the
        // vertical step, and the equal heights at 0.8 and 0.9 make the flat part.
        host.setCurve (band, { { 0.0f, 1.0f, 0.6f }, { 0.15f, 0.2f, -0.4f }, { 0.3f, 0.9f, 1.0f },
                               { 0.45f, 0.05f, -1.0f }, { 0.6f, 0.7f, 0.0f }, { 0.6f, 0.1f, 0.25f },
                               { 0.8f, 0.5f, 0.0f }, { 0.9f, 0.5f, -0.7f }, { 1.0f, 1.0f, 0.0f } });
    }

    // Builds a new list on each call; the test instantiation and the size check below each make
    // their own. A new case needs a recorded file before either of them passes.
    std::vector<RenderCase> renderCases()
    {
        std::vector<RenderCase> cases;

        {
            RenderCase c { "one_band_synced" };
            c.transport = { true, 120.0, 0.0 };
            c.main = [] { return quietNoise (2, 8192, 1, 0.5f); };
            cases.push_back (c);
        }
        {
            RenderCase c { "one_band_free_shaped_curve" };
            c.fixedBlock = 100;
            c.main = [] { return quietNoise (2, 8192, 2, 0.5f); };
            c.setup = [] (ParameterHost& host)
            {
                host.setBand (ParamIDs::wendleRateMode, Band::mid, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::mid, 0.62f);
                host.setBand (ParamIDs::wendleSmooth, Band::mid, 4.0f);
                setShapedCurve (host, Band::mid);
            };
            c.beforeBlock = [] (ParameterHost& host, int start)
            {
                // Exact comparisons work only because 2000 and 5000 are multiples of the block
                // length of 100. With another block length the change might never happen, and
                // nothing would report it.
                if (start == 2000) host.setBand (ParamIDs::wendleDepth, Band::mid, 1.0f);
                if (start == 5000) host.setBand (ParamIDs::wendleDepth, Band::mid, 0.3f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "three_bands_free_random_blocks" };
            c.length = 12000;
            c.fixedBlock = 0;
            c.randomSeed = 7;
            // Starts between beats and at an uneven tempo, so the synced band doesn't begin on a
            // whole quarter note.
            c.transport = { true, 93.0, 3.3 };
            c.main = [] { return quietNoise (2, 12000, 3, 0.5f); };
            c.setup = [] (ParameterHost& host)
            {
                threeBands (host);
                host.setBand (ParamIDs::wendleRateMode, Band::low, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::low, 0.7f);
                host.setBand (ParamIDs::wendleRate, Band::mid, 11.0f / 15.0f); // "1/8T"
                host.setBand (ParamIDs::wendleRateMode, Band::high, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::high, 0.8f);
                host.setBand (ParamIDs::wendleDepth, Band::high, 1.0f);
                host.setBand (ParamIDs::wendleSmooth, Band::high, 0.15f);
                setShapedCurve (host, Band::low);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "low_only_crossover_glide" };
            c.fixedBlock = 128;
            c.main = [] { return quietNoise (2, 8192, 4, 0.5f); };
            c.setup = [] (ParameterHost& host)
            {
                host.set (ParamIDs::bandLowActive, 1.0f);
                host.setBand (ParamIDs::wendleRateMode, Band::low, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::low, 0.75f);
            };
            c.beforeBlock = [] (ParameterHost& host, int start)
            {
                // Both positions are block starts, 8 and 32 blocks of 128 samples in.
                if (start == 1024) host.set (ParamIDs::crossoverLow, 900.0f);
                if (start == 4096) host.set (ParamIDs::crossoverLow, 120.0f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "high_only_crossover_glide" };
            c.fixedBlock = 77;
            c.main = [] { return quietNoise (2, 8192, 5, 0.5f); };
            c.setup = [] (ParameterHost& host)
            {
                host.set (ParamIDs::bandHighActive, 1.0f);
                host.setBand (ParamIDs::wendleRateMode, Band::high, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::high, 0.66f);
                // beforeBlock later moves the high crossover to 1000, below this value, so the two
                // crossovers are out of order for part of the render.
                host.set (ParamIDs::crossoverLow, 5000.0f);
            };
            c.beforeBlock = [] (ParameterHost& host, int start)
            {
                // Written as multiples of the block length, since only those values occur as
                // start.
                if (start == 77 * 10) host.set (ParamIDs::crossoverHigh, 1000.0f);
                if (start == 77 * 60) host.set (ParamIDs::crossoverHigh, 8000.0f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "three_bands_glide_mid_bypassed" };
            c.length = 10000;
            c.fixedBlock = 0;
            c.randomSeed = 21;
            c.maxRandomBlock = 300;
            c.main = [] { return quietNoise (2, 10000, 6, 0.5f); };
            c.setup = [] (ParameterHost& host)
            {
                threeBands (host);
                host.setBand (ParamIDs::wendleEnabled, Band::mid, 0.0f);
                host.setBand (ParamIDs::wendleRateMode, Band::high, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::high, 0.5f);
            };
            c.beforeBlock = [] (ParameterHost& host, int start)
            {
                // Random blocks have no start known in advance, so the change is made at the first
                // block starting after 2500. Reading the parameter back makes it happen once:
                // after it is set to 600 the condition is false.
                if (start > 2500 && host.raw (ParamIDs::crossoverLow) < 400.0f)
                {
                    host.set (ParamIDs::crossoverLow, 600.0f);
                    host.set (ParamIDs::crossoverHigh, 1500.0f);
                }
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "armed_post_split_stereo_sidechain" };
            c.length = 16384;
            c.fixedBlock = 0;
            c.randomSeed = 11;
            c.main = [] { return quietNoise (2, 16384, 7, 0.5f); };
            // Bursts start at 0, 3600, 7200, 10800 and 14400: three tones with two noise bursts
            // between them.
            c.sidechain = [] { return bursts (2, 16384, 3600, 8); };
            c.setup = [] (ParameterHost& host)
            {
                threeBands (host);
                armAll (host, 1, 1);
                host.setBand (ParamIDs::wendleEnvMode, Band::high, 0.0f); // "Retrigger"
                host.setBand (ParamIDs::scSensitivity, Band::low, 0.8f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "armed_post_split_mono_sidechain" };
            c.length = 16384;
            c.main = [] { return quietNoise (2, 16384, 9, 0.5f); };
            // One sidechain channel against a stereo main signal, with six bursts, the last
            // starting at 15000.
            c.sidechain = [] { return bursts (1, 16384, 3000, 10); };
            c.setup = [] (ParameterHost& host)
            {
                threeBands (host);
                armAll (host, 1, 1);
                host.setBand (ParamIDs::wendleEnvMode, Band::mid, 0.0f);
                host.setBand (ParamIDs::scFreq, Band::high, 3000.0f);
                host.setBand (ParamIDs::scSize, Band::high, 0.4f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "armed_pre_split_main" };
            c.length = 16384;
            c.fixedBlock = 256;
            c.main = [] { return bursts (2, 16384, 4000, 12); };
            c.setup = [] (ParameterHost& host)
            {
                threeBands (host);
                // Source 0 makes the detectors listen to the main signal, which is why the bursts
                // are in main here and there is no sidechain.
                armAll (host, 0, 0);
                host.setBand (ParamIDs::wendleEnvMode, Band::low, 0.0f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "one_band_envelope_one_shots_band_limited" };
            c.length = 16384;
            c.fixedBlock = 32;
            c.main = [] { return bursts (2, 16384, 3300, 13); };
            c.setup = [] (ParameterHost& host)
            {
                host.setBand (ParamIDs::wendleTrigger, Band::mid, 1.0f);
                host.setBand (ParamIDs::wendleRateMode, Band::mid, 0.0f);
                host.setBand (ParamIDs::wendleRate, Band::mid, 0.6f);
                host.setBand (ParamIDs::scFreq, Band::mid, 80.0f);
                host.setBand (ParamIDs::scSize, Band::mid, 0.3f);
                host.setBand (ParamIDs::scSensitivity, Band::mid, 0.7f);
                host.setBand (ParamIDs::wendleDepth, Band::mid, 1.0f);
            };
            c.beforeBlock = [] (ParameterHost& host, int start)
            {
                // 8000 is the start of block 250 at 32 samples a block, so the detection band
                // moves in the middle of the render.
                if (start == 8000) host.setBand (ParamIDs::scFreq, Band::mid, 400.0f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "low_only_sidechain_three_way_split" };
            c.length = 12288;
            c.fixedBlock = 0;
            c.randomSeed = 5;
            c.maxRandomBlock = 200;
            c.main = [] { return quietNoise (2, 12288, 14, 0.5f); };
            c.sidechain = [] { return bursts (2, 12288, 2800, 15); };
            c.setup = [] (ParameterHost& host)
            {
                host.set (ParamIDs::bandLowActive, 1.0f);
                // Sets up the mid and high bands as well, though this setup switches on only the
                // low one. Their meters are recorded and compared all the same.
                armAll (host, 1, 1);
                host.setBand (ParamIDs::scFreq, Band::low, 40.0f);
                host.setBand (ParamIDs::scSize, Band::low, 0.2f);
            };
            c.beforeBlock = [] (ParameterHost& host, int start)
            {
                // Changes the crossover once, at the first block starting after 6000; the new
                // value of 700 then makes the condition false.
                if (start > 6000 && host.raw (ParamIDs::crossoverLow) < 300.0f)
                    host.set (ParamIDs::crossoverLow, 700.0f);
            };
            cases.push_back (c);
        }
        {
            RenderCase c { "mono_main_44k_three_bands" };
            c.sampleRate = 44100.0;
            c.length = 12000;
            c.fixedBlock = 0;
            c.randomSeed = 3;
            // The position stays negative for the whole render: 12000 samples at 44.1 kHz and 140
            // bpm are about 0.63 quarter notes, so it ends near -0.87.
            c.transport = { true, 140.0, -1.5 };
            c.main = [] { return bursts (1, 12000, 3500, 16); };
            c.setup = [] (ParameterHost& host)
            {
                threeBands (host);
                host.setBand (ParamIDs::wendleTrigger, Band::mid, 1.0f);
                host.setBand (ParamIDs::wendleRate, Band::low, 0.2f);
                host.setBand (ParamIDs::wendleRate, Band::high, 1.0f);
                setShapedCurve (host, Band::high);
            };
            cases.push_back (c);
        }

        return cases;
    }
}

//==============================================================================
namespace
{
    // GoogleTest finds this overload through the namespace of RenderCase and prints the case name
    // in its messages, where it would otherwise dump the bytes of the struct.
    [[maybe_unused]] void PrintTo (const RenderCase& c, std::ostream* out) { *out << c.name; }
}

class EngineRenders : public ::testing::TestWithParam<RenderCase> {};

TEST_P (EngineRenders, MatchTheRecordedSoundAndOnsets)
{
    const auto& c = GetParam();
    const auto rendered = render (c);
    const auto file = fixtureFile (c.name);

    if (recording())
    {
        ASSERT_TRUE (rendered.write (file)) << file.getFullPathName();
        return;
    }

    RenderRecord expected;
    // An assertion, because everything below indexes into the record that was read.
    ASSERT_TRUE (expected.read (file)) << "missing or damaged fixture " << file.getFullPathName()
                                       << "; see the comment at the top of this file";
    // The shapes must agree before the loops run, as these use the recorded sizes to index the new
    // render.
    ASSERT_EQ (rendered.channels, expected.channels);
    ASSERT_EQ (rendered.length, expected.length);
    ASSERT_EQ (rendered.blocks.size(), expected.blocks.size());

    // Keeps only the largest error and its place, so a changed sound gives one message and not
    // thousands.
    float worst = 0.0f;
    int worstIndex = -1;
    for (size_t i = 0; i < expected.samples.size(); ++i)
    {
        // Needed on its own: an error of NaN is never greater than worst, so a NaN sample would
        // otherwise pass unnoticed.
        ASSERT_TRUE (std::isfinite (rendered.samples[i])) << "sample " << i;
        const auto error = std::abs (rendered.samples[i] - expected.samples[i]);
        if (error > worst)
        {
            worst = error;
            worstIndex = (int) i;
        }
    }
    // Splits the flat index again: 8292 with a length of 8192 is channel 1, sample 100. The jmax
    // keeps an empty recording from dividing by zero.
    EXPECT_LE (worst, sampleTolerance) << "worst at channel " << worstIndex / juce::jmax (1, expected.length)
                                       << ", sample " << worstIndex % juce::jmax (1, expected.length);

    for (size_t k = 0; k < expected.blocks.size(); ++k)
    {
        const auto& want = expected.blocks[k];
        const auto& got = rendered.blocks[k];
        ASSERT_EQ (got.length, want.length);

        for (int b = 0; b < numBands; ++b)
        {
            // Onsets must land in the same blocks; the levels may differ by rounding only.
            ASSERT_EQ (got.onsets[b], want.onsets[b]) << "block " << k << ", band " << b;
            // Counts end the test at the first mismatch, since a running total that is off once
            // tends to stay off. The levels below use EXPECT, so all their deviations are listed.
            ASSERT_EQ (got.suppressed[b], want.suppressed[b]) << "block " << k << ", band " << b;
            EXPECT_TRUE (fluxClose (got.peakFlux[b], want.peakFlux[b]))
                << "peak flux " << got.peakFlux[b] << " for " << want.peakFlux[b] << ", block " << k << ", band " << b;
            EXPECT_TRUE (fluxClose (got.threshold[b], want.threshold[b]))
                << "threshold " << got.threshold[b] << " for " << want.threshold[b] << ", block " << k << ", band " << b;
            EXPECT_NEAR (got.minGain[b], want.minGain[b], sampleTolerance) << "block " << k << ", band " << b;
        }
    }
}

// The case name becomes the last part of the test name, so a single case can be picked with
// --gtest_filter.
INSTANTIATE_TEST_SUITE_P (Cases, EngineRenders, ::testing::ValuesIn (renderCases()),
                          [] (const ::testing::TestParamInfo<RenderCase>& param) { return std::string (param.param.name); });

// Looks at the stored files only and renders nothing. It guards the fixtures themselves: they must
// stay small enough to keep with the sources and must contain onsets.
TEST (EngineRenders, FixturesAreSmallAndTheDetectionCasesFire)
{
    // During a recording run the files are being replaced, so what they hold at this point says
    // nothing.
    if (recording())
        GTEST_SKIP() << "recording";

    juce::int64 total = 0;
    int casesThatFire = 0;
    for (const auto& c : renderCases())
    {
        const auto file = fixtureFile (c.name);
        total += file.getSize();

        RenderRecord record;
        ASSERT_TRUE (record.read (file)) << file.getFullPathName();
        // The totals run through the whole render, so the last block holds the final counts.
        const auto& last = record.blocks.back();
        if (last.onsets[0] + last.onsets[1] + last.onsets[2] >= 3)
            ++casesThatFire;
    }

    // A fixture set that never fires would not hold the detectors to anything.
    EXPECT_GE (casesThatFire, 5);
    // Counts the files of the render cases, not those of the frame tests below. A stereo case
    // takes 8 bytes per sample and 64 per block.
    EXPECT_LT (total, 3 * 1024 * 1024);
}

//==============================================================================
// Frame by frame: the onset detector fed one hop per call, so each call analyses exactly one
// frame. The flux may move by rounding when the transform changes, the decisions may not.

namespace
{
    // The list below fills these fields by position, so a new field belongs at the end, with a
    // default.
    struct FrameSignal
    {
        const char* name;
        std::function<std::vector<float>()> samples;
        float sensitivity = 0.5f;
        float refractoryMs = 25.0f;
        // Band-limited through a TransientDetector (sc_freq, sc_size) instead of the bare onset detector.
        float bandFrequency = 0.0f;
        // Has no effect while bandFrequency is 0, because the bare onset detector is used then.
        float bandSize = 1.0f;
    };

    std::vector<FrameSignal> frameSignals()
    {
        using namespace detector_fixtures;
        return {
            { "sine_step", [] { return sineStep (samplesFor (1.0), samplesFor (0.3), 440.0, 0.5); } },
            { "click_train", [] { return clickTrain (samplesFor (1.0), 1000, 7919, 0.9f); }, 0.6f, 60.0f },
            { "noise_bursts", []
              {
                  // A quiet floor over the whole second, with loud noise added in the second of
                  // every four windows of 2400 samples: 2400 to 4799, then 12000 to 14399 and so
                  // on. Each burst decays from its window's start, to about 0.37 after 600
                  // samples.
                  auto x = noise (samplesFor (1.0), 0.01f, 77);
                  const auto loud = noise (samplesFor (1.0), 0.6f, 78);
                  for (size_t i = 0; i < x.size(); ++i)
                      if ((i / 2400) % 4 == 1)
                          x[i] += loud[i] * (float) std::exp (-(double) (i % 2400) / 600.0);
                  return x;
              },
              0.3f },
            { "drum_loop", [] { return kickUnderHats (2.0).samples; }, 0.5f, 40.0f },
            { "drum_loop_kick_band", [] { return kickUnderHats (2.0).samples; }, 0.5f, 40.0f, 40.0f, 0.25f },
            { "drum_loop_hat_band", [] { return kickUnderHats (2.0).samples; }, 0.9f, 25.0f, 5000.0f, 0.5f },
        };
    }

    struct FrameRecord
    {
        std::vector<float> values; // per frame: flux, threshold, envelope, fired (0 or 1)
    };

    // Returns four values per frame from either detector, in the same order, so the test doesn't
    // need to know which one ran.
    FrameRecord analyseFrames (const FrameSignal& s)
    {
        const juce::ScopedNoDenormals noDenormals;
        const auto x = s.samples();
        const int hop = OnsetDetector::hopSize;
        FrameRecord record;

        if (s.bandFrequency > 0.0f)
        {
            // Declared before the detector that is bound to it, so it is destroyed after the
            // detector.
            ParameterHost host;
            host.setBand (ParamIDs::scFreq, Band::mid, s.bandFrequency);
            host.setBand (ParamIDs::scSize, Band::mid, s.bandSize);
            host.setBand (ParamIDs::scSensitivity, Band::mid, s.sensitivity);

            TransientDetector detector;
            detector.bindParameters (host.apvts, Band::mid);
            // The largest block is one hop, the same size as the blocks fed below.
            detector.prepare (detector_fixtures::testRate, hop);
            detector.setRefractoryMs (s.refractoryMs);

            // Samples left over at the end that don't fill a hop are not analysed, so each group
            // of four values stands for a full hop.
            for (int start = 0; start + hop <= (int) x.size(); start += hop)
            {
                float* channels[] = { const_cast<float*> (x.data()) + start };
                const juce::AudioBuffer<float> block (channels, 1, hop);
                const bool fired = detector.process (block, false, true);
                const auto meters = detector.getMeterSnapshot();
                // With one frame per call, the peak flux of the block is the flux of that frame
                // and can stand in the same place as getLastFlux() below.
                record.values.insert (record.values.end(), { meters.peakFlux, meters.threshold, meters.envelope,
                                                             fired ? 1.0f : 0.0f });
            }
            return record;
        }

        auto onset = std::make_unique<OnsetDetector>();
        onset->prepare (detector_fixtures::testRate);
        onset->setSensitivity (s.sensitivity);
        onset->setRefractoryMs (s.refractoryMs);

        for (int start = 0; start + hop <= (int) x.size(); start += hop)
        {
            onset->processMono (x.data() + start, hop);
            record.values.insert (record.values.end(), { onset->getLastFlux(), onset->getThreshold(),
                                                         onset->getEnvelope(), onset->hasFiredInBlock() ? 1.0f : 0.0f });
        }
        return record;
    }

    // The prefix keeps these files apart from the render fixtures in the same folder, so a signal
    // and a render case may share a name.
    juce::File frameFixtureFile (const juce::String& name)
    {
        return juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("renders").getChildFile ("frames_" + name + ".f32");
    }
}

namespace
{
    [[maybe_unused]] void PrintTo (const FrameSignal& s, std::ostream* out) { *out << s.name; }
}

class OnsetFrames : public ::testing::TestWithParam<FrameSignal> {};

TEST_P (OnsetFrames, FireOnTheRecordedFramesWithTheRecordedFlux)
{
    const auto& s = GetParam();
    const auto record = analyseFrames (s);
    const auto file = frameFixtureFile (s.name);

    if (recording())
    {
        file.getParentDirectory().createDirectory();
        // Raw floats in the machine's own byte order, without the tag and header of a
        // RenderRecord. The size is the only thing that can be checked on reading.
        ASSERT_TRUE (file.replaceWithData (record.values.data(), record.values.size() * sizeof (float)));
        return;
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << "missing fixture " << file.getFullPathName();
    // Stands in for a header: a changed signal length, hop or number of values per frame stops the
    // test here. It also makes sure the copy below fits the vector exactly.
    ASSERT_EQ (stored.getSize(), record.values.size() * sizeof (float));
    std::vector<float> expected (record.values.size());
    std::memcpy (expected.data(), stored.getData(), stored.getSize());

    int fires = 0;
    for (size_t frame = 0; frame * 4 < expected.size(); ++frame)
    {
        const auto* want = &expected[frame * 4];
        const auto* got = &record.values[frame * 4];
        // Both sides are exactly 0 or 1, so plain equality is right. The test stops at the first
        // different decision, because one onset more or less can change those that follow.
        ASSERT_EQ (got[3], want[3]) << "frame " << frame << (want[3] > 0.0f ? " fired before" : " did not fire before");
        // Flux, threshold and envelope, each within the rounding allowance of fluxClose; the
        // fourth value was compared above.
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE (fluxClose (got[k], want[k])) << got[k] << " for " << want[k] << ", frame " << frame << ", value " << k;
        // Counts the recorded onsets. The new ones are equal by now, so either side would give the
        // same number.
        fires += want[3] > 0.0f ? 1 : 0;
    }

    EXPECT_GE (fires, 1) << "a signal that never fires tests no decision";
}

INSTANTIATE_TEST_SUITE_P (Signals, OnsetFrames, ::testing::ValuesIn (frameSignals()),
                          [] (const ::testing::TestParamInfo<FrameSignal>& param) { return std::string (param.param.name); });
