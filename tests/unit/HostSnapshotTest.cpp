#include <gtest/gtest.h>

#include "HostRunner.h"
#include "processor/OrvoWendleProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

using namespace wendle::test;

// `wendle-host snapshot` against the built bundle: the editor opened through the VST3 interface
// with audio playing in real time, photographed from the X server.
namespace
{
    struct Picture
    {
        juce::Image image;
        size_t distinctColours = 0;
        float largestColourShare = 1.0f; // share of the pixels that have the commonest colour
        float meanBrightness = 0.0f;     // 0 black .. 1 white
    };

    Picture readPicture (const juce::String& path)
    {
        Picture p;
        p.image = juce::ImageFileFormat::loadFrom (juce::File (path));
        if (! p.image.isValid())
            return p;

        std::map<juce::uint32, int> counts;
        double brightness = 0.0;
        const juce::Image::BitmapData pixels (p.image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < p.image.getHeight(); ++y)
            for (int x = 0; x < p.image.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                ++counts[c.getARGB()];
                brightness += (c.getRed() + c.getGreen() + c.getBlue()) / (3.0 * 255.0);
            }

        const auto total = (double) p.image.getWidth() * p.image.getHeight();
        int largest = 0;
        for (const auto& [colour, n] : counts)
            largest = std::max (largest, n);
        p.distinctColours = counts.size();
        p.largestColourShare = (float) (largest / total);
        p.meanBrightness = (float) (brightness / total);
        return p;
    }

    // True when the plug-in builds an editor of its own rather than JUCE's generic one, which
    // ignores the theme and the fixed aspect ratio.
    bool pluginHasItsOwnEditor()
    {
        OrvoWendleProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        return dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) == nullptr;
    }

    HostResult snapshot (const juce::String& out, juce::StringArray extra)
    {
        juce::StringArray args { "snapshot", bundlePath().getFullPathName(), "--out", out,
                                 "--gen", "drums", "--bpm", "120", "--playing", "--seconds", "1.5" };
        args.addArray (extra);
        return runHost (args);
    }
}

TEST (HostSnapshot, EditorPictureHasTheAskedSizeAndRealContentInBothThemes)
{
    ScratchFolder scratch;
    struct Row { const char* theme; int width, height; };
    const Row rows[] = { { "dark", 900, 584 }, { "light", 1020, 662 } };

    std::map<juce::String, Picture> pictures;
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.theme);
        const auto out = scratch.path (juce::String (r.theme) + ".png");
        const auto result = snapshot (out, { "--theme", r.theme, "--width", juce::String (r.width) });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto lines = taggedLines (result.output, "snapshot");
        ASSERT_EQ (lines.size(), 1u) << result.output;
        EXPECT_EQ (lines[0][1], juce::String (r.width) + " x " + juce::String (r.height));

        auto picture = readPicture (out);
        ASSERT_TRUE (picture.image.isValid()) << "no PNG at " << out;
        EXPECT_EQ (picture.image.getWidth(), r.width);
        EXPECT_EQ (picture.image.getHeight(), r.height);
        // The host window alone is black; the plug-in's view drawn inside it has text, controls
        // and anti-aliased edges.
        EXPECT_GT (picture.distinctColours, 100u);
        EXPECT_LT (picture.largestColourShare, 0.95f);
        EXPECT_GT (picture.meanBrightness, 0.02f);
        pictures[r.theme] = picture;
    }

    // JUCE's generic editor, which the plug-in showed before its own editor, has one look only.
    if (pluginHasItsOwnEditor())
    {
        EXPECT_GT (pictures["light"].meanBrightness, pictures["dark"].meanBrightness + 0.15f);
    }
}

TEST (HostSnapshot, EveryWidthAskedForThroughTheViewIsKeptExactly)
{
    // The host asks the view for a size, the view checks it against the editor's limits and
    // ratio; a width the editor opens at must come back unchanged, the narrowest included, or a
    // saved width creeps by a pixel each time the window is opened.
    ScratchFolder scratch;
    for (const int width : { 816, 817, 1000, 1337, 1500, 2039, 2040 })
    {
        const auto height = juce::roundToInt (width * 662.0 / 1020.0);
        const auto out = scratch.path (juce::String (width) + ".png");
        const auto result = runHost ({ "snapshot", bundlePath().getFullPathName(), "--out", out,
                                       "--gen", "silence", "--seconds", "0.2", "--width", juce::String (width) });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto lines = taggedLines (result.output, "snapshot");
        ASSERT_EQ (lines.size(), 1u) << result.output;
        EXPECT_EQ (lines[0][1], juce::String (width) + " x " + juce::String (height)) << result.output;
    }
}

TEST (HostSnapshot, WindowLargerThanTheScreenIsCapturedWhole)
{
    // 2040 x 1324 does not fit the 1920 x 1080 screen the tests run on: the part below and right
    // of the screen's edge must still hold the editor, not the black of an uncaptured area.
    ScratchFolder scratch;
    const auto out = scratch.path ("big.png");
    const auto result = snapshot (out, { "--width", "2040" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto picture = readPicture (out);
    ASSERT_EQ (picture.image.getWidth(), 2040);
    ASSERT_EQ (picture.image.getHeight(), 1324);
    const auto corner = picture.image.getClippedImage ({ 1940, 1100, 100, 224 });
    int nonBlack = 0;
    for (int y = 0; y < corner.getHeight(); ++y)
        for (int x = 0; x < corner.getWidth(); ++x)
            nonBlack += corner.getPixelAt (x, y).getBrightness() > 0.03f ? 1 : 0;
    EXPECT_GT (nonBlack, corner.getWidth() * corner.getHeight() / 2);
}

TEST (HostSnapshot, BandAskedForReachesThePluginThroughItsState)
{
    // The band goes into the plug-in's state chunk before the editor opens; the host reads the
    // state back after the editor closed. The high band is active, so an editor keeps it.
    ScratchFolder scratch;
    const auto result = snapshot (scratch.path ("band.png"),
                                  { "--band", "2", "--set", "band_high_active=On", "--seconds", "0.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto rows = taggedLines (result.output, "band");
    ASSERT_EQ (rows.size(), 1u) << result.output;
    EXPECT_EQ (rows[0][1], "2");

    const auto played = taggedLines (result.output, "played");
    ASSERT_EQ (played.size(), 1u);
    // Real time: at least the half second asked for went through the plug-in at 48 kHz.
    EXPECT_GE (played[0][1].getIntValue(), 24000);
}

TEST (HostSnapshot, BadSnapshotArgumentsGiveOneLineAndExitTwo)
{
    ScratchFolder scratch;
    const auto bundle = bundlePath().getFullPathName();
    const auto png = scratch.path ("x.png");
    const juce::StringArray cases[] = {
        { "snapshot", bundle },
        { "snapshot", bundle, "--out", png, "--width", "wide" },
        { "snapshot", bundle, "--out", png, "--width", "50" },
        { "snapshot", bundle, "--out", png, "--band", "3" },
        { "snapshot", bundle, "--out", png, "--theme", "blue" },
        { "snapshot", bundle, "--out", png, "--gen", "nope" },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--theme", "light" },
    };
    for (const auto& args : cases)
    {
        EXPECT_EQ (whyNotRefused (runHost (args)), "") << args.joinIntoString (" ");
        EXPECT_FALSE (juce::File (png).exists()) << args.joinIntoString (" ");
    }
}
