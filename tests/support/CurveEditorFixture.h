#pragma once

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/CurveEditor.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

// Which parameters have a change gesture open, as the host sees them.
struct OpenGestures : juce::AudioProcessorListener
{
    std::set<juce::String> open;
    int begun = 0;

    static juce::String idOf (juce::AudioProcessor* processor, int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index])->getParameterID();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        ++begun;
        open.insert (idOf (p, index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        open.erase (idOf (p, index));
    }
    bool isOpen (const juce::String& id) const { return open.count (id) > 0; }
};

// A processor and a curve editor at its size in the window, with a settings folder of its own,
// and mouse gestures synthesised the way JUCE delivers them. Gestures that the window would
// wrap in an undo transaction (begin on mouse-down, flush on mouse-up) are wrapped here the
// same way by asOneStep.
class CurveEditorFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        settingsFolder = juce::File::createTempFile ("wendle-curve-editor");
        settingsFolder.createDirectory();
        wendle::settings::setSettingsFolderOverrideForTesting (settingsFolder);
        wendle::theme::ThemeConfig().apply();

        processor = std::make_unique<OrvoWendleProcessor>();
        editor = std::make_unique<CurveEditor> (*processor);
        editor->setBounds (0, 0, 984, 237);
        processor->addListener (&gestures);
    }

    void TearDown() override
    {
        processor->removeListener (&gestures);
        editor.reset();
        processor.reset();
        wendle::settings::setSettingsFolderOverrideForTesting ({});
        settingsFolder.deleteRecursively();
        wendle::theme::ThemeConfig().apply();
    }

    // Writes the band's curve straight to the parameters, then settles the state tree and
    // the undo history, so a test starts from a clean slate.
    void setCurve (int band, const CurveModel::PointList& points)
    {
        CurveModel model;
        model.bind (processor->apvts, band);
        model.applyPoints (points);
        settle();
    }

    void settle()
    {
        (void) processor->apvts.copyState();
        processor->undoManager.clearUndoHistory();
    }

    void setGrid (int choiceIndex)
    {
        auto* grid = processor->apvts.getParameter (ParamIDs::curveGrid);
        grid->setValueNotifyingHost (grid->convertTo0to1 ((float) choiceIndex));
    }

    // Every point parameter of a band, normalised.
    std::vector<float> bandValues (int band) const
    {
        std::vector<float> values;
        for (int i = 0; i < 32; ++i)
            for (const auto& id : { pointXId (i), pointYId (i), pointCId (i) })
                values.push_back (processor->apvts.getParameter (id + bandSuffix (band))->getValue());
        return values;
    }

    juce::Point<float> at (float px, float py) const { return editor->toScreen (px, py); }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1,
                            juce::Component* target = nullptr) const
    {
        auto* component = target != nullptr ? target : editor.get();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 component, component, now, downPosition, now, clicks, false };
    }

    void press (juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        downPosition = position;
        editor->mouseDown (event (position, mods.withFlags (juce::ModifierKeys::leftButtonModifier), clicks));
    }

    void dragTo (juce::Point<float> position)
    {
        editor->mouseDrag (event (position, juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        editor->mouseUp (event (position, mods));
    }

    void moveTo (juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        editor->mouseMove (event (position, mods));
    }

    void dragGesture (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        for (int k = 1; k <= 4; ++k)
            dragTo (from + (to - from) * ((float) k / 4.0f));
        release (to);
    }

    // The event sequence of a double-click: two clicks, the second with a click count of 2,
    // then the double-click itself.
    void doubleClick (juce::Point<float> position)
    {
        press (position);
        release (position);
        press (position, {}, 2);
        release (position);
        editor->mouseDoubleClick (event (position, {}, 2));
    }

    void altClick (juce::Point<float> position)
    {
        const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
        press (position, alt);
        release (position, alt);
    }

    // Runs a gesture the way the window frames it: a new transaction before, a flush after.
    void asOneStep (const std::function<void()>& gesture)
    {
        processor->undoManager.beginNewTransaction();
        gesture();
        (void) processor->apvts.copyState();
    }

    // Checks that a gesture changed the band's curve, is exactly one undo step, and that
    // undo and redo give back the curve before and after it.
    void expectOneUndoStep (int band, const std::function<void()>& gesture)
    {
        settle();
        const auto before = bandValues (band);

        asOneStep (gesture);
        const auto after = bandValues (band);
        ASSERT_NE (before, after) << "the gesture changed nothing";

        ASSERT_TRUE (processor->undoManager.canUndo());
        processor->undoManager.undo();
        EXPECT_EQ (bandValues (band), before);
        EXPECT_FALSE (processor->undoManager.canUndo()) << "more than one undo step";

        processor->undoManager.redo();
        EXPECT_EQ (bandValues (band), after);
    }

    juce::Image snapshot (float scale = 1.0f)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    static bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    juce::File settingsFolder;
    std::unique_ptr<OrvoWendleProcessor> processor;
    std::unique_ptr<CurveEditor> editor;
    juce::Point<float> downPosition;
    OpenGestures gestures;
};
