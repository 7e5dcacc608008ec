#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A row of segmented buttons, one per choice text of a choice parameter; the chosen segment is
// filled with the accent colour. A click on another segment is one complete change gesture
// (begin, set, end), so the host records it and the editor's mouse-down / mouse-up pair makes
// it one undo step. The buttons follow the parameter when the host automates it or an undo
// changes it: the listener hops to the message thread through juce::ParameterAttachment, and a
// re-bind destroys the old attachment first, so no pointer to the old parameter survives.
//
// Any outer edge can be hidden, for a row that sits flush against a line its container draws.
// Mouse only; it takes no keyboard focus. Message thread only.
class ChoiceButtons : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    enum Edge
    {
        leftEdge = 1,
        rightEdge = 2,
        topEdge = 4,
        bottomEdge = 8
    };

    // Line width in pixels of the outline and of the dividers between segments.
    static constexpr int lineWidth = 2;

    ChoiceButtons();
    ~ChoiceButtons() override;

    // Shows the choices of the parameter with this ID and follows it. An ID that names no
    // parameter unbinds (no segments).
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    void unbind();
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    const juce::StringArray& getChoices() const noexcept { return choices; }
    int getSelectedIndex() const noexcept { return selectedIndex; }

    // Selects a choice and sets the bound parameter to it as one complete gesture. With a
    // notification, onSelectionChanged runs when the shown choice changed.
    void setSelectedIndex (int index, juce::NotificationType notification);

    // Called after every change of the shown choice: a click, a host or undo change of the
    // parameter, or setSelectedIndex with a notification. Not called by bind.
    std::function<void()> onSelectionChanged;
    // Called after a click has changed the choice, following onSelectionChanged; never for
    // changes that came from the parameter (automation, undo, a loaded state).
    std::function<void()> onUserSelection;

    // A combination of Edge flags.
    void setHiddenEdges (int edgeFlags);
    int getHiddenEdges() const noexcept { return hiddenEdges; }

    void setAccentColour (juce::Colour colour);
    juce::Colour getAccentColour() const noexcept { return accent; }

    // Where segment index lies in local coordinates, and which segment a point hits (-1: none).
    juce::Rectangle<int> getSegmentBounds (int index) const;
    int getSegmentAt (juce::Point<int> position) const;

    // The face the choice texts are drawn in at the present height.
    juce::Font getSegmentFont() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void enablementChanged() override;

private:
    juce::Rectangle<int> getInnerBounds() const;
    void showIndex (int index, bool notify);
    void followParameter (float value);
    void setHoverIndex (int index);

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::StringArray choices;
    int selectedIndex = 0;
    int hoverIndex = -1;
    int pressedIndex = -1;
    int hiddenEdges = 0;
    bool settingParameter = false;
    juce::Colour accent { 0xffff2d78 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
};
