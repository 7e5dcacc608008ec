#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "update/VersionInfo.h"

#include <functional>

// The "UPDATE AVAILABLE" banner the editor lays over its whole window (unscaled) when the update
// service has found a newer release: the editor behind it is dimmed, and a centred card shows the
// release's title, the version change, its description and DOWNLOAD / WATCH / LATER / SKIP THIS
// VERSION. The overlay never removes itself: every way out ends in onClose, which the editor uses
// to delete it. Message thread only.
class UpdateOverlay : public juce::Component
{
public:
    explicit UpdateOverlay (const wendle::update::UpdateEntry& entry);
    ~UpdateOverlay() override;

    // Set by the editor after construction; deletes the overlay. Nothing of the overlay is
    // touched after it returns.
    std::function<void()> onClose;

    // Recolours labels and buttons from the current Palette; the editor calls it after every
    // theme change.
    void applyThemeColours();

    // Stores the shown version as the one to skip when asked, then calls onClose.
    void dismiss (bool skipThisVersion);

    // The card: at most 420 x 260, centred, never closer than 8 px to the left and top edges.
    juce::Rectangle<int> cardBounds() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // For tests and the editor's checks: the parts as they stand.
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getBodyLabel() const noexcept { return bodyLabel; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::TextButton& getWatchButton() noexcept { return watchButton; }
    juce::TextButton& getLaterButton() noexcept { return laterButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }

private:
    const wendle::update::UpdateEntry entry;

    juce::Label titleLabel, versionLabel, bodyLabel;
    juce::TextButton downloadButton { "DOWNLOAD" }, watchButton { "WATCH" },
                     laterButton { "LATER" }, skipButton { "SKIP THIS VERSION" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};
