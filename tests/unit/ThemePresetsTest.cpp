/*
 * Pins the built-in colour presets and their conversion to a ThemeConfig. The order of the rows is
 * part of the contract: the first has to equal a default-constructed ThemeConfig, and one check
 * picks its row by index. All tests read the list through getThemePresets, which has to hand out
 * the same vector on each call, also when called from other threads.
 */
#include <gtest/gtest.h>

#include "editor/ThemePresets.h"

#include <future>

using namespace wendle::theme;

TEST (ThemePresets, EightRowsInChipOrder)
{
    struct Row { const char* name; juce::uint32 low, mid, high; bool dark; };
    const Row expected[] {
        { "Orvo",     0xff1a73ff, 0xffff2d78, 0xff00cc44, true },
        { "Void",     0xff6c6cff, 0xffb388ff, 0xff7df9ff, true },
        { "Nord",     0xff81a1c1, 0xff88c0d0, 0xffa3be8c, true },
        { "Gruvbox",  0xff83a598, 0xfffe8019, 0xffb8bb26, true },
        { "Sunset",   0xffff6b6b, 0xffffd93d, 0xffff8cc8, true },
        { "Mono",     0xff9a9a9a, 0xffe6e6e6, 0xff6e6e6e, true },
        { "Paper",    0xff2f6f4f, 0xffd6453d, 0xff8a5a00, false },
        { "Daylight", 0xff2563eb, 0xffd62d6b, 0xff0f7a3d, false },
    };

    const auto& presets = getThemePresets();
    // An assert, not an expect: the loop below indexes both tables, so a longer preset list would
    // read past the end of expected.
    ASSERT_EQ (presets.size(), std::size (expected));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_STREQ (presets[i].name, expected[i].name);
        EXPECT_EQ (presets[i].low, expected[i].low);
        EXPECT_EQ (presets[i].mid, expected[i].mid);
        EXPECT_EQ (presets[i].high, expected[i].high);
        EXPECT_EQ (presets[i].dark, expected[i].dark);
    }
}

TEST (ThemePresets, FirstPresetIsTheDefaultTheme)
{
    EXPECT_EQ (toThemeConfig (getThemePresets()[0]), ThemeConfig());

    // No later row may convert to the default config as well, so the default matches row 0 alone.
    for (size_t i = 1; i < getThemePresets().size(); ++i)
        EXPECT_NE (toThemeConfig (getThemePresets()[i]), ThemeConfig()) << i;
}

TEST (ThemePresets, ToThemeConfigCopiesColoursAndMode)
{
    const auto config = toThemeConfig (getThemePresets()[7]);
    EXPECT_EQ (config.low, juce::Colour (0xff2563eb));
    EXPECT_EQ (config.mid, juce::Colour (0xffd62d6b));
    EXPECT_EQ (config.high, juce::Colour (0xff0f7a3d));
    EXPECT_FALSE (config.dark);
}

TEST (ThemePresets, OneSharedList)
{
    const auto* first = &getThemePresets();
    EXPECT_EQ (first, &getThemePresets());

    std::vector<std::future<const std::vector<ThemePreset>*>> calls;
    // std::launch::async forces separate threads; the default policy may defer the lambda to
    // get(), which would run it on this thread.
    for (int i = 0; i < 4; ++i)
        calls.push_back (std::async (std::launch::async, [] { return &getThemePresets(); }));

    for (auto& call : calls)
        EXPECT_EQ (call.get(), first);
}
