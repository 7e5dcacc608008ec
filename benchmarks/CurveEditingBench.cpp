// Cost of the curve editor's own work on the message thread, with JUCE's software renderer:
//   CurveEditorPaint      one paint of the curve editor at its size in the window (984 x 237)
//                         at scale 1 and 2, on a 32-point curve with bent segments, with a
//                         hovered segment and the playhead; ms_per_frame and share_of_frame
//                         (of one 30 Hz frame, 33.3 ms)
//   CurveEditorPointDrag  one mouse move of a point drag: the bound neighbours, the write of x
//                         and y with host notification, and the repaint request
//   ShapeChipLayout       building a chip's thumbnail paths (done on resize only)

#include <benchmark/benchmark.h>

#include "editor/SettingsStore.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/CurveEditor.h"
#include "editor/widgets/FactoryShapes.h"
#include "editor/widgets/ShapeChip.h"
#include "processor/OrvoWendleProcessor.h"

#include <memory>

namespace
{
    constexpr double frameMs = 1000.0 / 30.0;

    struct CurveBench
    {
        CurveBench()
        {
            // Never the user's own folder: a default state found there would be loaded.
            folder = juce::File::createTempFile ("wendle-curve-bench");
            folder.createDirectory();
            wendle::settings::setSettingsFolderOverrideForTesting (folder);
            wendle::theme::ThemeConfig().apply();
            processor = std::make_unique<OrvoWendleProcessor>();
            editor = std::make_unique<CurveEditor> (*processor);
            editor->setBounds (0, 0, 984, 237);

            CurveModel::PointList points;
            for (int i = 0; i < 32; ++i)
                points.push_back ({ (float) i / 32.0f, i % 2 == 0 ? 0.15f : 0.85f, i % 3 == 0 ? 0.6f : -0.4f });
            editor->applyPoints (points);
            editor->setPlayhead (0.4f, 0.5f);
        }

        ~CurveBench()
        {
            editor.reset();
            processor.reset();
            wendle::settings::setSettingsFolderOverrideForTesting ({});
            folder.deleteRecursively();
        }

        juce::MouseEvent event (juce::Point<float> position) const
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(), now, position, now, 1, false };
        }

        juce::File folder;
        std::unique_ptr<OrvoWendleProcessor> processor;
        std::unique_ptr<CurveEditor> editor;
    };
}

static void CurveEditorPaint (benchmark::State& state)
{
    CurveBench bench;
    const auto scale = (float) state.range (0);
    bench.editor->mouseMove (bench.event (bench.editor->toScreen (0.47f, 0.02f)));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (984 * scale), juce::roundToInt (237 * scale), true);

    double seconds = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            bench.editor->paintEntireComponent (g, true);
        }
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        ++frames;
    }

    const auto ms = seconds * 1000.0 / juce::jmax (1, frames);
    state.counters["ms_per_frame"] = ms;
    state.counters["share_of_frame"] = ms / frameMs;
}
BENCHMARK (CurveEditorPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (60);

static void CurveEditorPointDrag (benchmark::State& state)
{
    CurveBench bench;
    const auto from = bench.editor->toScreen (15.0f / 32.0f, 0.85f);
    bench.editor->mouseDown (bench.event (from));

    float offset = 0.0f;
    for (auto _ : state)
    {
        offset = offset > 20.0f ? -20.0f : offset + 1.0f;
        bench.editor->mouseDrag (bench.event (from + juce::Point<float> (offset * 0.3f, offset)));
    }

    bench.editor->mouseUp (bench.event (from));
}
BENCHMARK (CurveEditorPointDrag)->Unit (benchmark::kMicrosecond);

static void ShapeChipLayout (benchmark::State& state)
{
    ShapeChip chip (*FactoryShapes::find ("Sine Swell"));
    int width = 50;

    for (auto _ : state)
    {
        width = width == 50 ? 51 : 50;
        chip.setSize (width, 30);
    }
}
BENCHMARK (ShapeChipLayout)->Unit (benchmark::kMicrosecond);
