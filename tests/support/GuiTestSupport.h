#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/SettingsStore.h"
#include "support/EditorFixture.h"
#include "editor/ThemeConfig.h"
#include "update/LinkLauncher.h"

#include <vector>

// Small helpers for the widget tests: synthetic mouse events, snapshots, a theme that is put
// back afterwards, a user folder of their own, and a record of the links that would have gone
// to the browser. pumpMessages comes from the editor fixture.
namespace wendle::testing
{
    // A mouse event at position (in component's own coordinates), as JUCE would deliver it.
    inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position)
    {
        const auto at = position.toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, at, now, 1, false };
    }

    // The first of parent's own children that is a T (a slider's text box, a tooltip window), or null.
    template <typename T>
    T* firstChildOf (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* found = dynamic_cast<T*> (child))
                return found;
        return nullptr;
    }

    inline juce::Image snapshotOf (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    // Saves image as name.png for a look by eye (the review writers, not checks): into the
    // folder WENDLE_SNAPSHOT_DIR names, else the temp folder.
    inline void writeReviewSnapshot (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (juce::SystemStats::getEnvironmentVariable (
            "WENDLE_SNAPSHOT_DIR", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()));
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Applies a theme for the life of the object and restores the one before it.
    struct ScopedTheme
    {
        explicit ScopedTheme (bool dark)
        {
            auto config = previous;
            config.dark = dark;
            config.apply();
        }

        ~ScopedTheme() { previous.apply(); }

        const wendle::theme::ThemeConfig previous = wendle::theme::getThemeConfig();
    };

    // Captures every link that passes the launch check instead of starting a browser.
    struct LaunchRecorder
    {
        LaunchRecorder()
        {
            wendle::update::setLinkLauncherForTesting ([this] (const juce::String& link)
            {
                launched.push_back (link);
                return true;
            });
        }

        ~LaunchRecorder() { wendle::update::setLinkLauncherForTesting ({}); }

        std::vector<juce::String> launched;
    };

    // A fresh user folder for the life of the object (a unique name: ctest runs tests as
    // parallel processes), so that settings writes stay inside the test.
    struct ScopedSettingsFolder
    {
        ScopedSettingsFolder()
        {
            root.createDirectory();
            wendle::settings::setSettingsFolderOverrideForTesting (folder);
        }

        ~ScopedSettingsFolder()
        {
            wendle::settings::setSettingsFolderOverrideForTesting ({});
            root.deleteRecursively();
        }

        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("wendle-gui-test-" + juce::Uuid().toString());
        const juce::File folder = root.getChildFile ("orvo-wendle");
    };
}
