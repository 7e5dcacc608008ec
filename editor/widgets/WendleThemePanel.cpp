/*
 * Lets the user edit a theme held in config and reports each edit through a callback. Presets,
 * mode, reset and the colour picker change config first and then go through themeEdited, which
 * updates the controls, tells the editor and recolours the controls from the rebuilt palette. The
 * default state and update sections work apart from this: their buttons call callbacks or the
 * update service, and a timer keeps their texts current. The layout is fixed: resized centres the
 * card and places the controls by offsets from its corner, and paint draws the headings at
 * matching offsets.
 */
#include "editor/widgets/WendleThemePanel.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"
#include "update/LaunchableLink.h"
#include "update/LinkLauncher.h"
#include "update/UpdateService.h"

#ifndef WENDLE_SUPPORT_URL
 #error "WENDLE_SUPPORT_URL (the support page's address) must be set by the build"
#endif

namespace
{
    using namespace wendle::theme;

    // The sizes below depend on each other: rows start at inset and end at 336, which is cardWidth
    // - inset. Change one and the others have to follow.
    constexpr int cardWidth = 350;
    constexpr int cardHeight = 500;
    constexpr int headerHeight = 26;
    constexpr int inset = 14;
    constexpr int contentWidth = 322;      // cardWidth - 2 * inset

    constexpr int chipColumns = 4;
    // Four chips fill the content width exactly: 3 * 82 + 76 = 322, with 6 pixels between
    // neighbours.
    constexpr int chipStepX = 82, chipStepY = 50, chipWidth = 76, chipHeight = 44;
    constexpr int swatchWidth = 132, swatchHeight = 20, swatchStepY = 26;
    // Puts a swatch at 350 - 146 = 204, so with its width of 132 it ends at 336 like the other
    // rows.
    constexpr int swatchRightInset = 146;  // from the card's left edge: cardWidth - swatchRightInset
    // The left button covers 14 to 172 and the right one 178 to 336, which leaves a gap of 6.
    constexpr int secondColumn = 178;      // right-hand buttons of the two-button rows
    constexpr int halfWidth = 158;

    // The part of the dimmed editor that still shows through.
    constexpr float scrimAlpha = 0.72f;

    // Dark and light chip backgrounds: the two modes' editor backgrounds, near enough.
    const juce::Colour darkChipFill { 0xff141414 };
    const juce::Colour lightChipFill { 0xffefede8 };

    // What RESET restores: the default band colours in dark mode, the same as the first preset.
    const wendle::theme::ThemeConfig factoryTheme {};

    juce::Colour textOn (juce::Colour fill)
    {
        return ensureContrast (pickTextColour (fill), fill, textContrast);
    }

    // Text a step quieter than textOn, still readable against fill.
    juce::Colour quietTextOn (juce::Colour fill, float towardFill)
    {
        // The mix comes before the contrast check, so a large towardFill cannot fade the text past
        // the limit: at 0.3 the text colour goes 30% of the way to fill and is then corrected if
        // needed.
        return ensureContrast (pickTextColour (fill).interpolatedWith (fill, towardFill), fill, textContrast);
    }

    // Sets the same pair for the on and off states, so the button's look does not depend on its
    // toggle state. The colours are copies: call this again when the palette changes.
    void useColour (juce::TextButton& button, juce::Colour fill)
    {
        const auto text = pickTextColour (fill);
        button.setColour (juce::TextButton::buttonColourId, fill);
        button.setColour (juce::TextButton::buttonOnColourId, fill);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }

    // The timer comes through here several times a second, so a label whose text is unchanged is
    // left alone.
    void setTextIfChanged (juce::Label& label, const juce::String& text)
    {
        if (label.getText() != text)
            label.setText (text, juce::dontSendNotification);
    }

    juce::String statusText (const wendle::update::UpdateSnapshot& snapshot)
    {
        using namespace wendle::update;

        switch (snapshot.status)
        {
            case notChecked:      return "Not checked yet";
            case checking:        return "Checking" + juce::String::charToString ((juce::juce_wchar) 0x2026);
            case upToDate:        return "Up to date";
            // An available update with no entries reads as up to date, which also keeps front()
            // away from an empty list.
            case updateAvailable: return snapshot.entries.empty() ? juce::String ("Up to date")
                                                                  : "Version " + snapshot.entries.front().version + " is available";
            case checkFailed:     return snapshot.answerTooLarge ? juce::String ("The update server's answer was too large")
                                                                 : juce::String ("Could not reach the update server");
            default:              return {};
        }
    }

    juce::String hexText (juce::Colour colour)
    {
        // Leaves out the alpha digits: 0xff141414 becomes "#141414".
        return "#" + colour.toDisplayString (false);
    }
}

//==============================================================================
WendleThemePanel::PresetChip::PresetChip (const ThemePreset& preset)
    : low (preset.low), mid (preset.mid), high (preset.high), dark (preset.dark),
      name (preset.name), nameFont (makeUiFont (9.0f, true))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The name is painted, not held in a child label, so the title is what gives it to screen
    // readers.
    setTitle (name);
}

void WendleThemePanel::PresetChip::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void WendleThemePanel::PresetChip::paint (juce::Graphics& g)
{
    const auto fill = dark ? darkChipFill : lightChipFill;
    const int w = getWidth(), h = getHeight();

    g.fillAll (fill);

    // The 16 is two side margins of 6 and two gaps of 2. A chip 76 wide gets bars of 20 at 6, 28
    // and 50, the last ending 6 short of the right edge.
    const int bar = (w - 16) / 3;
    const int barHeight = juce::jmax (juce::jmin (h - 10, 14), 0);
    const juce::Colour colours[] = { low, mid, high };

    for (int i = 0; i < 3; ++i)
    {
        // Contrast is checked against this chip's own background, not the editor's, because a
        // light preset can be shown in a dark editor and the other way round.
        g.setColour (ensureContrast (colours[i], fill, accentContrast));
        g.fillRect (6 + i * (bar + 2), 5, bar, barHeight);
    }

    g.setColour (textOn (fill));
    g.setFont (nameFont);
    g.drawText (name, 6, 22, w - 12, juce::jmax (h - 26, 0), juce::Justification::bottomLeft, true);

    if (selected)
    {
        g.setColour (ensureContrast (mid, fill, accentContrast));
        g.drawRect (getLocalBounds(), 2);
    }
    else
    {
        // Hover: the border takes the muted text colour, so the chip under the pointer stands out.
        g.setColour (isMouseOver() ? Palette::textMuted : Palette::outline);
        g.drawRect (getLocalBounds(), 1);
    }
}

void WendleThemePanel::PresetChip::mouseUp (const juce::MouseEvent& event)
{
    // JUCE sends the release to the component that was pressed, even when the pointer has left it,
    // so dragging off the chip before letting go cancels the click.
    if (getLocalBounds().contains (event.getPosition()) && onClick != nullptr)
        onClick();
}

//==============================================================================
void WendleThemePanel::SwatchButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Flat, unlike the other buttons: their offset shadow would leave notches in the ring the
    // panel draws around a swatch. Hover and press shift the face the way the look and feel
    // does for a raised button.
    auto face = findColour (buttonColourId);
    const bool bright = face.getPerceivedBrightness() > 0.5f;
    if (isButtonDown)
        face = bright ? face.darker (0.12f) : face.brighter (0.22f);
    else if (isMouseOver)
        face = bright ? face.darker (0.06f) : face.brighter (0.12f);

    g.fillAll (face);

    g.setColour (findColour (textColourOffId));
    // Half the height, kept between 8 and 13: a swatch 20 high gets size 10.
    g.setFont (makeUiFont (juce::jlimit (8.0f, 13.0f, (float) getHeight() * 0.5f), true));
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (4, 0), juce::Justification::centred, 1, 0.85f);
}

//==============================================================================
WendleThemePanel::WendleThemePanel (const ThemeConfig& configToEdit, wendle::update::Service* updateService)
    : config (configToEdit),
      service (updateService),
      titleFont (makeUiFont (13.0f, true)),
      headingFont (makeUiFont (10.0f, true)),
      bandLabelFont (makeUiFont (10.0f, true))
{
    // Needed for keyPressed to receive Escape.
    setWantsKeyboardFocus (true);

    for (auto& swatch : swatches)
        addAndMakeVisible (swatch.button);

    for (auto* button : { &darkButton, &lightButton, &resetButton, &doneButton })
        addAndMakeVisible (*button);

    // No side border: the texts line up with the headings and buttons.
    for (auto* label : { &aboutLabel, &updateStatusLabel, &defaultStateLabel })
    {
        label->setBorderSize ({ 1, 0, 1, 0 });
        addAndMakeVisible (*label);
    }

    for (auto* button : { &supportButton, &checkButton, &downloadButton, &setDefaultButton, &clearDefaultButton })
        addAndMakeVisible (*button);

    // The owner's callbacks are still unset while these run, so the default state line starts on
    // the factory text. The first timer tick asks again.
    setupSwatches();
    setupDefaultStateSection();
    setupAboutSection();

    // The index is captured by value, since the loop variable is gone by the time of a click.
    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i].button.onClick = [this, i] { openColourPicker ((int) i); };

    darkButton.onClick = [this] { setDarkMode (true); };
    lightButton.onClick = [this] { setDarkMode (false); };
    resetButton.onClick = [this] { resetToDefaults(); };

    // onClose and onShowUpdate delete this panel, and with it the function being called: each
    // runs a copy, and nothing of the panel is touched after it.
    doneButton.onClick = [this] { if (auto close = onClose) close(); };

    const auto& presets = getThemePresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto chip = std::make_unique<PresetChip> (presets[i]);
        chip->onClick = [this, i] { applyPreset ((int) i); };
        addAndMakeVisible (*chip);
        presetChips.push_back (std::move (chip));
    }

    // Comes after the chips are made, as it also marks the one that matches the starting theme.
    refreshSelection();
    refreshButtonColours();
}

WendleThemePanel::~WendleThemePanel()
{
    stopTimer();
    // The picker lives in a call-out box outside this panel and may outlast it, so the panel has
    // to be removed as its listener here.
    closeColourPicker();
}

juce::String WendleThemePanel::getSupportLink()
{
    return WENDLE_SUPPORT_URL;
}

void WendleThemePanel::setupSwatches()
{
    for (auto& swatch : swatches)
    {
        swatch.button.setTitle (juce::String (swatch.bandLabel) + " colour");
        swatch.button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
}

void WendleThemePanel::setupDefaultStateSection()
{
    defaultStateLabel.setFont (makeUiFont (9.0f));
    defaultStateLabel.setJustificationType (juce::Justification::centredLeft);

    setDefaultButton.onClick = [this]
    {
        // An unset callback counts as a failure. The message stays through later timer ticks until
        // one of the two buttons succeeds, or replaces it with its own failure.
        const bool saved = onSaveDefault != nullptr && onSaveDefault();
        defaultStateMessage = saved ? juce::String() : juce::String ("Couldn't write the default file");
        refreshDefaultState();
    };

    clearDefaultButton.onClick = [this]
    {
        const bool removed = onDeleteDefault != nullptr && onDeleteDefault();
        defaultStateMessage = removed ? juce::String() : juce::String ("Couldn't remove the default file");
        refreshDefaultState();
    };

    refreshDefaultState();
}

void WendleThemePanel::setupAboutSection()
{
    aboutLabel.setFont (makeUiFont (10.0f));
    aboutLabel.setJustificationType (juce::Justification::centredLeft);
    aboutLabel.setText ("Orvo Wendle " + wendle::update::Service::getCurrentVersionString(), juce::dontSendNotification);

    updateStatusLabel.setFont (makeUiFont (9.0f));
    updateStatusLabel.setJustificationType (juce::Justification::centredLeft);

    // A build whose support address is not an https page gets no live SUPPORT button.
    supportButton.setEnabled (wendle::update::isLaunchableLink (getSupportLink()));
    supportButton.onClick = [] { wendle::update::openLinkInBrowser (getSupportLink()); };

    checkButton.onClick = [this]
    {
        if (service != nullptr)
            service->recheck();
        // Shows the new state at once instead of at the next tick.
        refreshUpdateStatus();
    };

    downloadButton.onClick = [this]
    {
        if (service == nullptr)
            return;

        // Read afresh, because the button's enabled state can be a timer tick old and the entries
        // may have changed since.
        const auto snapshot = service->getSnapshot();
        if (snapshot.status != wendle::update::updateAvailable || snapshot.entries.empty())
            return;

        if (auto showUpdate = onShowUpdate)
            showUpdate();
        else
            wendle::update::openLinkInBrowser (wendle::update::Service::getDownloadUrlForPlatform (snapshot.entries.front()));
    };

    refreshUpdateStatus();
    // Four ticks a second, so a finished check shows up within about 250 ms.
    startTimerHz (4);
}

//==============================================================================
void WendleThemePanel::applyPreset (int index)
{
    const auto& presets = getThemePresets();
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    // Also when the preset equals the current theme: the editor is told all the same.
    config = toThemeConfig (presets[(size_t) index]);
    themeEdited();
}

// Changes only the mode and keeps the three band colours. Asking for the mode already set does
// nothing, and the editor is not told.
void WendleThemePanel::setDarkMode (bool shouldBeDark)
{
    if (config.dark == shouldBeDark)
        return;

    config.dark = shouldBeDark;
    themeEdited();
}

void WendleThemePanel::resetToDefaults()
{
    config = factoryTheme;
    themeEdited();
}

// The common end of an edit: the caller has already changed config. The swatches and chips depend
// on config alone, so they need no second refresh after the palette is rebuilt.
void WendleThemePanel::themeEdited()
{
    refreshSelection();
    refreshButtonColours();
    notifyThemeChanged();
}

void WendleThemePanel::notifyThemeChanged()
{
    // Unlike onClose, this callback must leave the panel alive, since the lines after it still use
    // its members.
    if (onThemeChanged != nullptr)
        onThemeChanged (config);

    // The editor has just rebuilt the palette from config: the colours taken from it a moment
    // ago belong to the previous theme.
    refreshButtonColours();
    repaint();
}

void WendleThemePanel::refreshSelection()
{
    for (auto& swatch : swatches)
    {
        // The target points into config, so the swatch shows the current value without a copy to
        // keep in step.
        const auto colour = *swatch.target;
        swatch.button.setColour (juce::TextButton::buttonColourId, colour);
        swatch.button.setColour (juce::TextButton::buttonOnColourId, colour);
        swatch.button.setColour (juce::TextButton::textColourOffId, pickTextColour (colour));
        swatch.button.setColour (juce::TextButton::textColourOnId, pickTextColour (colour));
        swatch.button.setButtonText (hexText (colour));
    }

    const auto& presets = getThemePresets();
    // Selection is a comparison with the whole theme, not a remembered index: changing one band
    // colour deselects the chip, and setting it back selects it again.
    for (size_t i = 0; i < presetChips.size() && i < presets.size(); ++i)
        presetChips[i]->setSelected (toThemeConfig (presets[i]) == config);
}

void WendleThemePanel::refreshButtonColours()
{
    const auto accent = Palette::accent;
    const auto surface = Palette::surface;

    // The accent marks the mode in force and the other button takes the plain surface colour.
    useColour (darkButton, config.dark ? accent : surface);
    useColour (lightButton, config.dark ? surface : accent);

    for (auto* button : { &resetButton, &supportButton, &checkButton, &setDefaultButton, &clearDefaultButton })
        useColour (*button, surface);

    useColour (doneButton, accent);
    useColour (downloadButton, accent);

    aboutLabel.setColour (juce::Label::textColourId, textOn (surface));
    updateStatusLabel.setColour (juce::Label::textColourId, quietTextOn (surface, 0.3f));
    defaultStateLabel.setColour (juce::Label::textColourId, quietTextOn (surface, 0.3f));

    // RESET is live only while it would change something, and goes dead right after it is used.
    resetButton.setEnabled (config != factoryTheme);
}

void WendleThemePanel::refreshUpdateStatus()
{
    // Without a service an empty snapshot stands in, so the same code handles both cases.
    const auto snapshot = service != nullptr ? service->getSnapshot() : wendle::update::UpdateSnapshot {};

    setTextIfChanged (updateStatusLabel, statusText (snapshot));
    checkButton.setEnabled (snapshot.status != wendle::update::checking);

    // Only a link that may be opened makes DOWNLOAD live (the banner it leads to checks again).
    downloadButton.setEnabled (snapshot.status == wendle::update::updateAvailable && ! snapshot.entries.empty()
                               && wendle::update::isLaunchableLink (wendle::update::Service::getDownloadUrlForPlatform (snapshot.entries.front())));
}

// Picks the line by priority: a failure message first, then no default, then a readable or an
// unreadable one. The callbacks are asked again on each call, so a default saved or removed
// elsewhere shows up at the next tick.
void WendleThemePanel::refreshDefaultState()
{
    const bool has = onHasDefault != nullptr && onHasDefault();
    // Readability is asked about only when there is a default.
    const bool readable = has && (onCanReadDefault == nullptr || onCanReadDefault());

    juce::String text;
    if (defaultStateMessage.isNotEmpty())
        text = defaultStateMessage;
    else if (! has)
        text = "New instances use the factory setup";
    else if (readable)
        text = "New instances load your saved default";
    else
        text = "Your saved default can't be read: new instances use the factory setup";

    setTextIfChanged (defaultStateLabel, text);
    clearDefaultButton.setEnabled (has);
}

void WendleThemePanel::timerCallback()
{
    refreshUpdateStatus();
    refreshDefaultState();
}

//==============================================================================
void WendleThemePanel::openColourPicker (int swatchIndex)
{
    // Comes before the index check, so there is one picker at most and an invalid index simply
    // closes the open one. It also resets pickerSwatch, which is why that is set only afterwards.
    closeColourPicker();

    if (! juce::isPositiveAndBelow (swatchIndex, (int) swatches.size()))
        return;

    pickerSwatch = swatchIndex;
    auto& swatch = swatches[(size_t) swatchIndex];

    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                                | juce::ColourSelector::showSliders
                                                                | juce::ColourSelector::showColourspace,
                                                            4, 7);
    selector->setName (swatch.bandLabel);
    // Set silently, since showing the current colour is not an edit.
    selector->setCurrentColour (*swatch.target, juce::dontSendNotification);
    selector->setSize (300, 280);
    selector->addChangeListener (this);
    // Kept before the move below hands ownership to the box. The safe pointer turns null once the
    // selector is deleted, also when the user dismisses the box by clicking elsewhere.
    colourSelector = selector.get();

    auto* parent = getTopLevelComponent();
    // The box is placed inside the top-level component, so the swatch's bounds are converted to
    // that component's coordinates.
    const auto target = parent->getLocalArea (&swatch.button, swatch.button.getLocalBounds());
    callOutBox = &juce::CallOutBox::launchAsynchronously (std::move (selector), target, parent);

    if (auto* shown = colourSelector.getComponent())
        styleColourSelector (*shown);
}

void WendleThemePanel::styleColourSelector (juce::ColourSelector& selector)
{
    // The selector built its sliders' text boxes with the default look and feel, before it had
    // a parent; now that it sits under the editor, let them take the editor's colours.
    selector.sendLookAndFeelChange();

    // The editor's slider knob is the handle colour, which in light mode is the surface's own
    // white: on the selector it would vanish. Raise it to an accent's contrast there.
    const auto thumb = ensureContrast (Palette::handleFill, selector.findColour (juce::ColourSelector::backgroundColourId),
                                       accentContrast);
    // The selector gives no direct access to its sliders, so they are found among its children by
    // type; its other children are skipped.
    for (auto* child : selector.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setColour (juce::Slider::thumbColourId, thumb);
}

// May be called with nothing open. The listener goes first, because dismiss only asks the box to
// close and the selector can live a little longer.
void WendleThemePanel::closeColourPicker()
{
    if (auto* selector = colourSelector.getComponent())
        selector->removeChangeListener (this);

    if (auto* box = callOutBox.getComponent())
        box->dismiss();

    colourSelector = nullptr;
    callOutBox = nullptr;
    // With no swatch chosen, changeListenerCallback returns early.
    pickerSwatch = -1;
}

void WendleThemePanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = colourSelector.getComponent();

    // A box closed by the user leaves pickerSwatch at its old index, so the selector is checked as
    // well.
    if (pickerSwatch < 0 || selector == nullptr || source != selector)
        return;

    // The band colours are always opaque: the selector has no alpha slider, and a colour that
    // arrives with alpha anyway is taken without it.
    *swatches[(size_t) pickerSwatch].target = selector->getCurrentColour().withAlpha (1.0f);
    // Runs for each change the selector reports, so the editor follows while the user is still
    // dragging.
    themeEdited();
}

//==============================================================================
bool WendleThemePanel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    if (auto close = onClose)
        close();
    // Only a constant is returned here, since the panel may already be gone. Escape counts as
    // handled even when onClose is unset.
    return true;
}

void WendleThemePanel::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the buttons and chips go to those components. What arrives here is the bare card,
    // which is ignored, or the dimmed area around it.
    if (! card.contains (event.getPosition()))
        if (auto close = onClose)
            close();
}

void WendleThemePanel::paint (juce::Graphics& g)
{
    const auto surface = Palette::surface;
    const int x = card.getX(), y = card.getY(), left = x + inset;

    g.fillAll (Palette::background.withAlpha (scrimAlpha));

    g.setColour (Palette::outline);
    // The shadow is drawn before the card's face, which then covers all but a strip of 4 pixels on
    // the right and bottom.
    g.fillRect (card.translated (4, 4));

    g.setColour (surface);
    g.fillRect (card);
    g.drawRect (card, 2);

    g.setColour (Palette::accent);
    g.fillRect (x, y, cardWidth, headerHeight);
    g.setColour (pickTextColour (Palette::accent));
    g.setFont (titleFont);
    g.drawText ("THEMES / SETTINGS", x + 8, y, cardWidth - 16, headerHeight, juce::Justification::centredLeft, false);

    g.setColour (quietTextOn (surface, 0.35f));
    g.setFont (headingFont);
    // Each offset belongs to a row in resized. A heading is 12 high and ends at or just above its
    // row: PRESETS at 36 ends at 48, where the chips start, and MODE at 252 ends at 264, two above
    // its buttons.
    for (const auto& [text, top] : { std::pair<const char*, int> { "PRESETS", 36 }, { "BAND COLOURS", 152 },
                                     { "MODE", 252 }, { "DEFAULT STATE", 300 }, { "ABOUT", 364 } })
        g.drawText (text, left, y + top, contentWidth, 12, juce::Justification::centredLeft, false);

    g.setFont (bandLabelFont);
    for (const auto& swatch : swatches)
    {
        const auto bounds = swatch.button.getBounds();

        g.setColour (textOn (surface));
        g.drawText (swatch.bandLabel, left, bounds.getY(), bounds.getX() - 8 - left, bounds.getHeight(),
                    juce::Justification::centredLeft, true);

        g.setColour (Palette::outline);
        // One pixel outside the swatch, because a child paints over its parent and would hide a
        // ring drawn within its bounds. The gap of 6 between swatches leaves room for it.
        g.drawRect (bounds.expanded (1), 1);
    }
}

void WendleThemePanel::resized()
{
    const auto bounds = getLocalBounds();
    // In a 900 by 600 window the card sits at 275, 50. A window smaller than the card gives
    // negative offsets, so the card is cut off about equally on both sides. paint and mouseDown
    // use this rectangle too.
    card = { bounds.getX() + (bounds.getWidth() - cardWidth) / 2,
             bounds.getY() + (bounds.getHeight() - cardHeight) / 2,
             cardWidth, cardHeight };

    const int x = card.getX(), y = card.getY(), left = x + inset;

    // Filled row by row: chip 5 goes to column 1 of row 1, at left + 82 and y + 98. Two rows end
    // at 142, above the heading at 152; a ninth chip would start at 148 and run into it.
    for (size_t i = 0; i < presetChips.size(); ++i)
        presetChips[i]->setBounds (left + ((int) i % chipColumns) * chipStepX,
                                   y + 48 + ((int) i / chipColumns) * chipStepY,
                                   chipWidth, chipHeight);

    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i].button.setBounds (x + cardWidth - swatchRightInset, y + 167 + swatchStepY * (int) i, swatchWidth, swatchHeight);

    darkButton.setBounds (left, y + 266, halfWidth, 22);
    lightButton.setBounds (x + secondColumn, y + 266, halfWidth, 22);

    defaultStateLabel.setBounds (left, y + 312, contentWidth, 16);
    setDefaultButton.setBounds (left, y + 330, halfWidth, 22);
    clearDefaultButton.setBounds (x + secondColumn, y + 330, halfWidth, 22);

    aboutLabel.setBounds (left, y + 376, contentWidth, 16);
    updateStatusLabel.setBounds (left, y + 392, contentWidth, 16);

    // Three buttons of 103 with gaps of 6 start at 14, 123 and 232 and end at 335, one pixel short
    // of the rows above.
    supportButton.setBounds (left, y + 410, 103, 22);
    checkButton.setBounds (x + 123, y + 410, 103, 22);
    downloadButton.setBounds (x + 232, y + 410, 103, 22);

    resetButton.setBounds (left, y + 444, halfWidth, 28);
    doneButton.setBounds (x + secondColumn, y + 444, halfWidth, 28);
}
