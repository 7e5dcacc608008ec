/*
 * Shows one release on a card over the dimmed editor and funnels every way of closing it into one
 * exit. The constructor copies the entry, fills the labels from it and settles which buttons are
 * usable before any size arrives, because resized leaves no room for a hidden WATCH. cardBounds is
 * the single source of the card's geometry: paint, resized and mouseDown all ask it, so drawing,
 * layout and hit test agree. LATER, SKIP THIS VERSION, Escape and a press outside the card all end
 * in dismiss, while DOWNLOAD and WATCH open their link and leave the card up.
 */
#include "update/UpdateOverlay.h"

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "editor/UiFont.h"
#include "update/LaunchableLink.h"
#include "update/LinkLauncher.h"
#include "update/UpdateService.h"

namespace
{
    constexpr int maxCardWidth = 420;
    constexpr int maxCardHeight = 260;
    constexpr int edgeMargin = 8;
    constexpr int headerHeight = 26;
    constexpr int innerMargin = 16;

    constexpr int rowHeight = 20;
    constexpr int versionWidth = 150;
    constexpr int rowGap = 6;
    constexpr int buttonHeight = 26;
    constexpr int buttonGap = 6;
    constexpr int bodyGap = 10;
    // With all four buttons shown the row wants 110 + 72 + 64 + 130 plus three gaps of 6, which is
    // 394 px, but the widest card has only 420 - 2 * 16 = 388 inside. LATER is laid out last and
    // gives up the missing 6.
    constexpr int downloadWidth = 110;
    constexpr int watchWidth = 72;
    constexpr int laterWidth = 64;
    constexpr int skipWidth = 130;

    // The part of the dimmed editor that still shows through.
    constexpr float scrimAlpha = 0.72f;

    const char* const fallbackTitle = "A new version is available";

    juce::String versionChangeText (const juce::String& newVersion)
    {
        // Two spaces, a right arrow (U+2192), two spaces.
        return wendle::update::Service::getCurrentVersionString() + "  "
               + juce::String::charToString ((juce::juce_wchar) 0x2192) + "  " + newVersion;
    }

    juce::Colour textOn (juce::Colour fill)
    {
        using namespace wendle::theme;
        return ensureContrast (pickTextColour (fill), fill, textContrast);
    }

    // Both toggle states get the same pair, so a button's look does not depend on its state.
    void setButtonColours (juce::TextButton& button, juce::Colour fill, juce::Colour text)
    {
        button.setColour (juce::TextButton::buttonColourId, fill);
        button.setColour (juce::TextButton::buttonOnColourId, fill);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }

    // Takes up to want pixels from what is left of a row.
    int take (int& left, int want)
    {
        // A want of 64 with 58 left returns 58 and leaves 0, and later calls then return 0, so the
        // widths and gaps of a row can never add up to more than the row. The inner jmax keeps
        // jlimit's upper bound from dropping below its lower one.
        const int got = juce::jlimit (0, juce::jmax (left, 0), want);
        left -= got;
        return got;
    }
}

UpdateOverlay::UpdateOverlay (const wendle::update::UpdateEntry& entryToShow)
    : entry (entryToShow)
{
    // Presses beside the card must land here and not on the editor behind; keyboard focus is what
    // brings Escape to keyPressed.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    // No side border: the texts line up with the buttons' left and right edges.
    for (auto* label : { &titleLabel, &versionLabel, &bodyLabel })
        label->setBorderSize ({ 1, 0, 1, 0 });

    titleLabel.setFont (wendle::theme::makeUiFont (13.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setText (entry.descriptionTitle.isNotEmpty() ? entry.descriptionTitle : juce::String (fallbackTitle),
                        juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    versionLabel.setFont (wendle::theme::makeUiFont (10.0f, true));
    versionLabel.setJustificationType (juce::Justification::centredRight);
    versionLabel.setText (versionChangeText (entry.version), juce::dontSendNotification);
    addAndMakeVisible (versionLabel);

    bodyLabel.setFont (wendle::theme::makeUiFont (11.0f, true));
    bodyLabel.setJustificationType (juce::Justification::topLeft);
    // A scale of 1 forbids squeezing the letters sideways to make a long description fit.
    bodyLabel.setMinimumHorizontalScale (1.0f);
    bodyLabel.setText (entry.descriptionBody, juce::dontSendNotification);
    addAndMakeVisible (bodyLabel);

    // The links come from the update server: only the ones isLaunchableLink accepts get a live
    // button, and openLinkInBrowser checks again at the click.
    const auto downloadLink = wendle::update::Service::getDownloadUrlForPlatform (entry);
    const auto videoLink = entry.descriptionVideoLink;

    // The links are captured by value, so these two handlers need nothing from the overlay; the
    // two below use its members through this.
    downloadButton.onClick = [downloadLink] { wendle::update::openLinkInBrowser (downloadLink); };
    watchButton.onClick = [videoLink] { wendle::update::openLinkInBrowser (videoLink); };
    laterButton.onClick = [this] { dismiss (false); };
    skipButton.onClick = [this] { dismiss (true); };

    // A refused or empty download link leaves the button in place but greyed out, whereas a
    // refused video link hides WATCH altogether and frees its space.
    downloadButton.setEnabled (wendle::update::isLaunchableLink (downloadLink));

    addAndMakeVisible (downloadButton);
    addChildComponent (watchButton);
    watchButton.setVisible (wendle::update::isLaunchableLink (videoLink));
    addAndMakeVisible (laterButton);
    addAndMakeVisible (skipButton);

    applyThemeColours();
}

UpdateOverlay::~UpdateOverlay() = default;

void UpdateOverlay::applyThemeColours()
{
    const auto surface = Palette::surface;
    const auto accent = Palette::accent;
    const auto text = textOn (surface);
    // Moving the text colour 35% of the way to the surface lowers its contrast (a channel of 255
    // over 55 becomes 185), so the blend goes through ensureContrast again.
    const auto mutedText = wendle::theme::ensureContrast (wendle::theme::pickTextColour (surface).interpolatedWith (surface, 0.35f),
                                                          surface, wendle::theme::textContrast);

    titleLabel.setColour (juce::Label::textColourId, text);
    bodyLabel.setColour (juce::Label::textColourId, text);
    versionLabel.setColour (juce::Label::textColourId, mutedText);

    setButtonColours (downloadButton, accent, textOn (accent));
    for (auto* button : { &watchButton, &laterButton, &skipButton })
        setButtonColours (*button, surface, text);

    // The header, card and scrim take their colours from the Palette inside paint, so setting the
    // children's colours alone would leave them in the old theme.
    repaint();
}

void UpdateOverlay::dismiss (bool skipThisVersion)
{
    // A failed write is the settings store's business; the banner closes all the same.
    if (skipThisVersion)
        wendle::settings::saveDismissedVersion (entry.version);

    // onClose deletes this overlay and with it the function being called: run a copy.
    if (auto close = onClose)
        close();
}

juce::Rectangle<int> UpdateOverlay::cardBounds() const
{
    const auto bounds = getLocalBounds();
    const int availableWidth = juce::jmax (bounds.getWidth() - 2 * edgeMargin, 0);
    const int availableHeight = juce::jmax (bounds.getHeight() - 2 * edgeMargin, 0);

    // Centres the card but holds it at the margin when space is short. An editor of 600 x 400
    // gives x = 300 - 210 = 90, within 8 to 172; one 300 wide would give -60, which is raised to
    // 8, and the card shrinks to 284.
    const int x = juce::jlimit (bounds.getX() + edgeMargin,
                                bounds.getX() + edgeMargin + juce::jmax (availableWidth - maxCardWidth, 0),
                                bounds.getX() + bounds.getWidth() / 2 - maxCardWidth / 2);
    const int y = juce::jlimit (bounds.getY() + edgeMargin,
                                bounds.getY() + edgeMargin + juce::jmax (availableHeight - maxCardHeight, 0),
                                bounds.getY() + bounds.getHeight() / 2 - maxCardHeight / 2);

    return { x, y, juce::jmin (availableWidth, maxCardWidth), juce::jmin (availableHeight, maxCardHeight) };
}

void UpdateOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Rectangle::contains leaves out the right and bottom edges, so a press exactly there is
    // outside, and a card of zero size has no inside at all.
    if (! cardBounds().contains (event.getPosition()))
        dismiss (false);
}

void UpdateOverlay::paint (juce::Graphics& g)
{
    const auto card = cardBounds();

    // The scrim is painted at 72% opacity, so 28% of the editor remains visible; it goes first, or
    // it would dim the card too.
    g.fillAll (Palette::background.withAlpha (scrimAlpha));

    g.setColour (Palette::outline);
    // Drawn before the card, which then covers all but a 4 px strip along the right and bottom.
    g.fillRect (card.translated (4, 4));

    g.setColour (Palette::surface);
    g.fillRect (card);
    g.drawRect (card, 2);

    g.setColour (Palette::accent);
    g.fillRect (card.withHeight (headerHeight));

    g.setColour (textOn (Palette::accent));
    g.setFont (wendle::theme::makeUiFont (11.0f, true));
    g.drawText ("UPDATE AVAILABLE",
                juce::Rectangle<int> (card.getX() + 8, card.getY(), juce::jmax (card.getWidth() - 16, 0), headerHeight),
                juce::Justification::centredLeft, false);
}

bool UpdateOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    // The overlay may already be deleted when dismiss returns, so nothing after it may use a
    // member.
    dismiss (false);
    return true;
}

void UpdateOverlay::resized()
{
    const auto card = cardBounds();
    const int left = card.getX() + innerMargin;
    const int inner = juce::jmax (card.getWidth() - 2 * innerMargin, 0);
    const int header = juce::jmin (card.getHeight(), headerHeight);
    const int top = card.getY() + header + innerMargin;
    // Each height is cut to what remains, so a tiny card yields zero sizes rather than negative
    // ones. The full 260 px card leaves 260 - 26 - 32 = 202 here.
    const int content = juce::jmax (card.getHeight() - header - 2 * innerMargin, 0);

    const int row = juce::jmin (content, rowHeight);
    const int versionW = juce::jmin (inner, versionWidth);
    versionLabel.setBounds (left + inner - versionW, top, versionW, row);
    titleLabel.setBounds (left, top, inner - versionW, row);

    const int gap = juce::jmin (content - row, rowGap);
    const int rest = content - row - gap;
    const int buttons = juce::jmin (rest, buttonHeight);
    // Puts the buttons on the bottom inner margin: of the 202, the title row and gap use 26, rest
    // is 176, and the buttons start 150 below that point.
    const int buttonY = top + row + gap + (rest - buttons);

    int free = inner;
    int x = left;
    const int downloadW = take (free, downloadWidth);
    downloadButton.setBounds (x, buttonY, downloadW, buttons);
    x += downloadW + take (free, buttonGap);

    if (watchButton.isVisible())
    {
        const int watchW = take (free, watchWidth);
        watchButton.setBounds (x, buttonY, watchW, buttons);
        // Only the space is used up; x stays put because the remaining two buttons are placed from
        // the right edge.
        take (free, buttonGap);
    }

    int right = left + inner;
    // SKIP THIS VERSION takes its width before LATER, so its longer caption is the last of the two
    // to be cut.
    const int skipW = take (free, skipWidth);
    skipButton.setBounds (right - skipW, buttonY, skipW, buttons);
    right -= skipW + take (free, buttonGap);
    const int laterW = take (free, laterWidth);
    laterButton.setBounds (right - laterW, buttonY, laterW, buttons);

    const int body = rest - buttons;
    bodyLabel.setBounds (left, top + row + gap, inner, body - juce::jmin (body, bodyGap));
}
