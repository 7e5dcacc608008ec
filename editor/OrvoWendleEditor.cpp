#include "editor/OrvoWendleEditor.h"

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"
#include "update/LinkLauncher.h"
#include "update/UpdateService.h"

#include <cmath>

namespace
{
    juce::Colour colourOfBand (int band)
    {
        return wendle::theme::bandColour (band);
    }
}

//==============================================================================
void OrvoWendleEditor::ContentPanel::paint (juce::Graphics& g)
{
    if (paintContent)
        paintContent (g);
}

void OrvoWendleEditor::ContentPanel::resized()
{
    if (layoutContent)
        layoutContent();
}

//==============================================================================
OrvoWendleEditor::OrvoWendleEditor (OrvoWendleProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      analyser (p.outputFifo, colourOfBand (p.getSelectedBandForDisplay())),
      curveEditor (p),
      shapeStrip (curveEditor, p.undoManager, [this] { flushParameters(); }),
      bandRow (p),
      scope (p.engine.scope)
{
    lookAndFeel.setPaletteColours();

    // The saved theme becomes the process-wide palette before anything paints.
    wendle::settings::loadThemeConfig().apply();
    lookAndFeel.setPaletteColours();
    setLookAndFeel (&lookAndFeel);

    // The window paints every pixel it covers (the margins here, the rest in the content panel),
    // so the host's wrapper need not fill behind it on every repaint.
    setOpaque (true);

    content.layoutContent = [this] { layoutContent(); };
    content.paintContent = [this] (juce::Graphics& g) { paintContent (g); };
    addAndMakeVisible (content);

    // Every press and release anywhere in the window reaches mouseDown / mouseUp, so each
    // gesture on any widget becomes one undo step.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    headerBar.onUndo = [this] { undo(); };
    headerBar.onRedo = [this] { redo(); };
    headerBar.onThemes = [this] { toggleThemePanel(); };
    headerBar.setUndoRedoEnabled (processor.undoManager.canUndo(), processor.undoManager.canRedo());
    content.addAndMakeVisible (headerBar);

    analyser.setBackgroundColour (Palette::panel);
    analyser.getSampleRate = [this] { return processor.getSampleRate(); };
    analyser.setParameterTree (&processor.apvts);
    analyser.onBandSelected = [this] (Band band) { selectBand (band); };
    content.addAndMakeVisible (analyser);
    content.addAndMakeVisible (curveEditor);
    content.addAndMakeVisible (shapeStrip);

    bandRow.onGridChanged = [this] { curveEditor.repaint(); };
    content.addAndMakeVisible (bandRow);
    scope.onBandSelected = [this] (Band band) { selectBand (band); };
    content.addAndMakeVisible (scope);

    if (auto service = processor.getUpdateService())
        service->checkOnce();

    const auto stored = processor.getSelectedBandForDisplay();
    selectBand (processor.isBandActive (stored) ? stored : 1);

    onThemeChanged (wendle::theme::getThemeConfig());

    // The narrowest window is 816 x 529.6 on the ratio. A host checks a size in floats against
    // the limits: a height limit of 530 would push that to 816.6 and then to 817 wide, so the
    // limit sits a pixel lower; the ratio still keeps every window at least 530 tall.
    setResizeLimits (minWidth, minHeight - 1, maxWidth, maxHeight);
    if (auto* windowConstrainer = getConstrainer())
        windowConstrainer->setFixedAspectRatio (aspectRatio);

    const auto width = clampSavedWidth (wendle::settings::loadWindowWidth());
    setSize (width, juce::roundToInt ((double) width * designHeight / designWidth));

    setResizable (true, false);
    cornerResizer = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    addAndMakeVisible (*cornerResizer);
    cornerResizer->setAlwaysOnTop (true);
    resized();

    // The analyser's feed runs on its own timer; started with the editor's, it shares its ticks.
    startTimerHz (30);
    analyser.restartTimer();
}

OrvoWendleEditor::~OrvoWendleEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    cancelPendingUpdate();
    content.layoutContent = nullptr;
    content.paintContent = nullptr;
    wendle::settings::saveWindowWidth (getWidth());
    // The theme is saved when the panel closes; a host that closes the window over the open
    // panel must not lose what was picked in it.
    if (themePanel != nullptr)
        wendle::theme::getThemeConfig().save();
    setLookAndFeel (nullptr);
    cornerResizer.reset();
    updateBanner.reset();
    themePanel.reset();
}

int OrvoWendleEditor::clampSavedWidth (int width) noexcept
{
    return (width >= minWidth && width <= maxWidth) ? width : designWidth;
}

float OrvoWendleEditor::getContentScale() const noexcept
{
    return juce::jmin ((float) getHeight() / (float) designHeight, (float) getWidth() / (float) designWidth);
}

//==============================================================================
void OrvoWendleEditor::paint (juce::Graphics& g)
{
    // The content panel fills everything it covers with the same background, so only the margins
    // a host's odd window size leaves are filled here; the pixel of overlap keeps the seam clean.
    g.saveState();
    g.excludeClipRegion (content.getBoundsInParent().reduced (1));
    g.fillAll (Palette::background);
    g.restoreState();
}

void OrvoWendleEditor::resized()
{
    const auto scale = getContentScale();
    if (scale > 0.0f)
    {
        content.setBounds (0, 0, designWidth, designHeight);
        content.setTransform (juce::AffineTransform::scale (scale));
    }

    if (cornerResizer != nullptr)
        cornerResizer->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);

    if (themePanel != nullptr)
        themePanel->setBounds (getLocalBounds());
    if (updateBanner != nullptr)
        updateBanner->setBounds (getLocalBounds());
}

void OrvoWendleEditor::layoutContent()
{
    auto area = content.getLocalBounds();

    // Each slice comes off the top, at most what is left; the widget gets it inset by 12 on
    // either side, and nothing narrower than 25 pixels.
    auto slice = [&area] (int height)
    {
        auto s = area.removeFromTop (juce::jmax (0, juce::jmin (height, area.getHeight())));
        s = s.reduced (juce::jmin (12, s.getWidth() / 2), 0);
        return s.getWidth() <= 24 ? s.withWidth (0) : s;
    };

    headerBar.setBounds (slice (34));
    slice (12);
    scope.setBounds (slice (100));
    slice (10);
    bandRow.setBounds (slice (132));
    slice (10);
    shapeStrip.setBounds (slice (38));
    slice (10);
    slice (4);
    cardBounds = slice (area.getHeight());

    const auto c = cardBounds.toFloat();
    auto inner = juce::Rectangle<float> (c.getX() + 4.0f, c.getY() + 4.0f,
                                         juce::jmax (c.getWidth() - 4.0f, 0.0f) - 8.0f,
                                         juce::jmax (c.getHeight() - 4.0f, 0.0f) - 8.0f);
    auto innerInt = juce::Rectangle<int> (juce::roundToInt (inner.getX()), juce::roundToInt (inner.getY()),
                                          juce::jmax (0, juce::roundToInt (inner.getWidth())),
                                          juce::jmax (0, juce::roundToInt (inner.getHeight())));

    analyser.setBounds (innerInt.removeFromTop (juce::jmin (62, innerInt.getHeight())));
    innerInt.removeFromTop (juce::jmin (1, innerInt.getHeight()));
    curveEditor.setBounds (innerInt);
}

void OrvoWendleEditor::paintContent (juce::Graphics& g)
{
    const auto card = cardBounds.toFloat();
    const auto w = juce::jmax (card.getWidth() - 4.0f, 0.0f);
    const auto h = juce::jmax (card.getHeight() - 4.0f, 0.0f);

    // The card's face covers its own area, so the background goes around it (a pixel of overlap
    // at the edge): at twice the size each full fill is a visible share of a frame.
    g.saveState();
    g.excludeClipRegion (juce::Rectangle<float> (card.getX(), card.getY(), w, h).toNearestInt().reduced (1));
    g.fillAll (Palette::background);
    g.restoreState();

    g.setColour (Palette::shadow);
    g.fillRect (card.getX() + 4.0f, card.getY() + 4.0f, w, h);

    const juce::Rectangle<float> face (card.getX(), card.getY(), w, h);
    g.setColour (Palette::buttonFill);
    g.fillRect (face);
    g.setColour (Palette::outline);
    g.drawRect (face, 2.0f);

    g.setColour (Palette::panel);
    g.fillRect (card.getX() + 4.0f, card.getY() + 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f));

    g.setColour (Palette::outline.withAlpha (0.35f));
    g.fillRect (card.getX() + 4.0f, (float) analyser.getBottom(), juce::jmax (w - 8.0f, 0.0f), 1.0f);
}

//==============================================================================
void OrvoWendleEditor::timerCallback()
{
    if (! processor.isBandActive (selectedBand))
        selectBand (1);

    const auto playhead = processor.engine.getPlayheadSnapshot (selectedBand);
    curveEditor.setPlayhead (playhead.phase, playhead.curveValue);
    curveEditor.repaintForTick();

    headerBar.setUndoRedoEnabled (processor.undoManager.canUndo(), processor.undoManager.canRedo());

    std::array<bool, 3> active {}, trigger {}, enabled {};
    for (int b = 0; b < 3; ++b)
    {
        active[(size_t) b] = processor.isBandActive (b);
        trigger[(size_t) b] = active[(size_t) b] && processor.isTriggerMode (b);
        enabled[(size_t) b] = processor.isWendleEnabled (b);
    }
    scope.setBandStates (active, trigger, enabled);

    bandRow.tick();

    showUpdateBannerIfNeeded();
    updateTooltipWindow();

    // What this tick and the analyser's (due in the same wake-up) asked to repaint is painted
    // once both have run, before the message thread sleeps again, instead of at the window's
    // next frame: one wake-up a frame instead of two.
    triggerAsyncUpdate();
}

void OrvoWendleEditor::updateTooltipWindow()
{
    // Where the pointer is, as the window's last mouse event left it (asking the X server would
    // cost a round trip a tick). A tip still up when the pointer has left goes with its window.
    const auto* underPointer = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const bool pointerOver = underPointer != nullptr && (underPointer == this || isParentOf (underPointer));
    if (pointerOver && tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    else if (! pointerOver && tooltips != nullptr)
        tooltips.reset();
}

void OrvoWendleEditor::handleAsyncUpdate()
{
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

void OrvoWendleEditor::selectBand (int band)
{
    selectedBand = band;
    processor.selectedBand.exchange (band);

    curveEditor.setBand (band);
    bandRow.setBand (band);
    analyser.setSelectedBand (band);
    analyser.repaint();
    scope.setBand (band);

    applyBandColour (band);
    repaint();
}

void OrvoWendleEditor::applyBandColour (int band)
{
    const auto colour = colourOfBand (band);
    const auto strong = wendle::theme::ensureContrast (colour, Palette::background, wendle::theme::accentContrast);

    analyser.setDisplayColour (colour);
    analyser.repaint();
    shapeStrip.setAccentColour (colour);
    bandRow.setBandColour (colour, strong);
    headerBar.setBand (band, colour);
}

void OrvoWendleEditor::onThemeChanged (const wendle::theme::ThemeConfig& config)
{
    config.apply();
    lookAndFeel.setPaletteColours();

    analyser.setBackgroundColour (Palette::panel);
    analyser.repaint();

    headerBar.applyColours();
    shapeStrip.refreshColours();
    bandRow.applyLabelColours();
    if (updateBanner != nullptr)
        updateBanner->applyThemeColours();

    applyBandColour (selectedBand);
    sendLookAndFeelChange();
    repaint();
}

void OrvoWendleEditor::toggleThemePanel()
{
    if (themePanel != nullptr)
    {
        wendle::theme::getThemeConfig().save();
        removeChildComponent (themePanel.get());
        themePanel.reset();
        grabKeyboardFocus();
        return;
    }

    themePanel = std::make_unique<WendleThemePanel> (wendle::theme::getThemeConfig(), processor.getUpdateService().get());
    themePanel->onThemeChanged = [this] (const wendle::theme::ThemeConfig& config) { onThemeChanged (config); };
    themePanel->onClose = [this] { toggleThemePanel(); };
    themePanel->onShowUpdate = [this]
    {
        toggleThemePanel();
        bannerShown = false;
        showUpdateBannerIfNeeded();

        // A release the user once skipped gets no banner, even now; but DOWNLOAD was pressed
        // for it, so its download opens as it would from the banner.
        if (updateBanner == nullptr)
            if (auto service = processor.getUpdateService())
                if (const auto snapshot = service->getSnapshot();
                    snapshot.status == wendle::update::UpdateStatus::updateAvailable && ! snapshot.entries.empty())
                    wendle::update::openLinkInBrowser (wendle::update::Service::getDownloadUrlForPlatform (snapshot.entries.front()));
    };
    themePanel->onSaveDefault = [this] { return processor.saveDefaultState(); };
    themePanel->onDeleteDefault = [this] { return processor.deleteDefaultState(); };
    themePanel->onHasDefault = [this] { return processor.hasDefaultState(); };
    themePanel->onCanReadDefault = [this] { return processor.canReadDefaultState(); };

    addAndMakeVisible (*themePanel);
    themePanel->setBounds (getLocalBounds());
    if (cornerResizer != nullptr)
        cornerResizer->toFront (false);
    if (isShowing())
        themePanel->grabKeyboardFocus();
}

void OrvoWendleEditor::toggleSelectedBandEnabled()
{
    auto* parameter = processor.apvts.getParameter ("wendle_enabled" + bandSuffix (selectedBand));
    if (parameter == nullptr)
        return;

    processor.undoManager.beginNewTransaction ("Toggle " + bandDisplayName (selectedBand) + " wendle");

    const auto value = parameter->getValue();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value >= 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();

    flushParameters();
}

void OrvoWendleEditor::showUpdateBannerIfNeeded()
{
    if (bannerShown || updateBanner != nullptr)
        return;

    auto service = processor.getUpdateService();
    if (service == nullptr)
        return;

    const auto snapshot = service->getSnapshot();
    if (snapshot.status != wendle::update::UpdateStatus::updateAvailable || snapshot.entries.empty())
        return;

    bannerShown = true;

    const auto& newest = snapshot.entries.front();
    if (newest.version == wendle::settings::loadDismissedVersion())
        return;

    updateBanner = std::make_unique<UpdateOverlay> (newest);
    // The banner calls this last and touches nothing of itself afterwards, so it can go at once.
    updateBanner->onClose = [this]
    {
        if (updateBanner != nullptr)
        {
            removeChildComponent (updateBanner.get());
            updateBanner.reset();
        }
    };
    addAndMakeVisible (*updateBanner);
    updateBanner->setBounds (getLocalBounds());
    updateBanner->toFront (true);
}

//==============================================================================
juce::Component& OrvoWendleEditor::getKeyboardHome() noexcept
{
    if (updateBanner != nullptr)
        return *updateBanner;
    if (themePanel != nullptr)
        return *themePanel;
    return *this;
}

void OrvoWendleEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    // A text box that closes, a button that greys out under the click, a colour picker or a
    // banner that goes away: JUCE then leaves the keyboard with nobody, or with the editor below
    // an open panel, and the keys would reach neither. While this window holds the keyboard, give
    // it back to whatever should be answering them.
    auto* peer = getPeer();
    if (peer == nullptr || ! isShowing() || ! peer->isFocused())
        return;

    auto& home = getKeyboardHome();
    const auto nobody = focusedComponent == nullptr || ! focusedComponent->isShowing();
    const auto underTheLayer = focusedComponent == this && &home != this;

    if ((nobody || underTheLayer) && home.isShowing())
        home.grabKeyboardFocus();
}

//==============================================================================
void OrvoWendleEditor::flushParameters()
{
    // Writes every parameter's current value into the state tree, so that the undo manager
    // has recorded them all.
    processor.apvts.copyState();
}

void OrvoWendleEditor::undo()
{
    flushParameters();
    processor.undoManager.undo();
}

void OrvoWendleEditor::redo()
{
    processor.undoManager.redo();
}

void OrvoWendleEditor::mouseDown (const juce::MouseEvent&)
{
    processor.undoManager.beginNewTransaction();
}

void OrvoWendleEditor::mouseUp (const juce::MouseEvent&)
{
    flushParameters();
}

bool OrvoWendleEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);

    if (plain && code >= '1' && code <= '3')
    {
        const auto band = code - '1';
        if (processor.isBandActive (band))
            selectBand (band);
        return true;
    }

    if (plain && code == '0')
    {
        toggleSelectedBandEnabled();
        return true;
    }

    if (mods.isCtrlDown() && letter == 'Z')
    {
        if (mods.isShiftDown())
            redo();
        else
            undo();
        return true;
    }

    if (mods.isCtrlDown() && letter == 'Y')
    {
        redo();
        return true;
    }

    return false;
}
