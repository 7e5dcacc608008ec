# Mends two things in JUCE 7.0.5's Linux window layer.
#
# An opaque window is not cleared before each paint. Before painting the areas a repaint asked
# for, the Linux peer fills each of them with transparent black whenever the X server can take
# ARGB images, also for a window whose component is opaque and paints every pixel itself. For the
# editor that is a second fill of everything it repaints, 30 times a second: a tenth of the message
# thread's painting at 1020 wide, and four times as many pixels at 2040. JUCE's Windows peer clears
# only a window that shows what lies behind it; the copy made here does the same, and keeps
# clearing any window that is semi-transparent or whose component is not opaque.
#
# A window with nothing to paint lets its frame timer rest. Every Linux peer runs a timer at the
# display's refresh rate (100 Hz where the display names none, as under Xvfb) that paints what was
# asked for since its last tick, whether or not anything was. Each tick wakes JUCE's timer thread,
# posts a message and wakes the host's message thread: for an editor that repaints 30 times a
# second, most of those wake-ups find nothing to do, and an idle window still wakes both threads a
# hundred times a second. Built with WENDLE_VBLANK_RESTS, the timer drops to four ticks a second once a tick
# finds nothing left to paint and no vblank listener, and is back at the full rate as soon as
# anything asks for a repaint; a repaint is then painted one frame later, as before. The slow tick
# still lets the peer release its paint buffer after three idle seconds, and starts the full rate
# for a VBlankAttachment added while it rests. With the timer resting, what a frame paints is sent
# to the X server as soon as it is painted (see below). Only the plug-in's library (which the tests link)
# is built with it: the command-line host's own windows keep JUCE's timer as it ships.
#
# Debian's JUCE is installed read-only, so juce_gui_basics is compiled from a copy of its module
# source made at configure time: the same file, with its includes pointing at JUCE's module folder,
# but the Linux window layer taken from a mended copy. The copy replaces the module source in the
# juce_gui_basics target, which every target with a window links (the plug-in, the tests, the
# tools), so the installed bundle carries it. Configuring fails when the code to mend is not found:
# another JUCE needs this looked at again.

include(${CMAKE_CURRENT_LIST_DIR}/JuceModuleCopy.cmake)

set(_wendle_gui_target juce_gui_basics)
wendle_find_juce_source(JuceLinuxPeer ${_wendle_gui_target} "juce_gui_basics/juce_gui_basics.cpp" _wendle_gui_source)

get_filename_component(_wendle_gui_dir "${_wendle_gui_source}" DIRECTORY)
set(_wendle_gui_windowing "${_wendle_gui_dir}/native/juce_linux_Windowing.cpp")
file(READ "${_wendle_gui_source}" _wendle_gui_module_text)
file(READ "${_wendle_gui_windowing}" _wendle_gui_windowing_text)

set(_wendle_gui_old [[
                if (XWindowSystem::getInstance()->canUseARGBImages())
                    for (auto& i : originalRepaintRegion)
                        image.clear (i - totalArea.getPosition());
]])
set(_wendle_gui_new [[
                // Mended by Orvo Wendle's build: as on Windows, only a window that can show what
                // lies behind it is cleared first; an opaque component paints every pixel itself.
                if (XWindowSystem::getInstance()->canUseARGBImages()
                     && (isSemiTransparentWindow || ! peer.getComponent().isOpaque()))
                    for (auto& i : originalRepaintRegion)
                        image.clear (i - totalArea.getPosition());
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "repaint"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

# What a frame paints is sent to the X server at once. JUCE leaves the images it puts into the
# window in Xlib's output buffer until the connection is next used; with a frame timer ticking at
# 100 Hz, its next tick's look for the server's answer sends them. Once the timer rests, nothing
# does until the next repaint: the screen lags a frame behind, and that repaint finds the answer
# still to come and waits for the frame after.
set(_wendle_gui_old [[
                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);
            }
]])
set(_wendle_gui_new [[
                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);

               #if WENDLE_VBLANK_RESTS
                // Mended by Orvo Wendle's build: the frame goes to the server now, not at the
                // connection's next use.
                {
                    XWindowSystemUtilities::ScopedXLock xLock;
                    X11Symbols::getInstance()->xFlush (XWindowSystem::getInstance()->getDisplay());
                }
               #endif
            }
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "blit"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

# The frame timer that rests (see above).
set(_wendle_gui_old [[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }

    void performAnyPendingRepaintsNow() override
    {
        if (repainter != nullptr)
            repainter->performAnyPendingRepaintsNow();
    }
]])
set(_wendle_gui_new [[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

       #if WENDLE_VBLANK_RESTS
        // Mended by Orvo Wendle's build: a resting frame timer is woken by any repaint.
        vBlankManager.wake();
       #endif
    }

    void performAnyPendingRepaintsNow() override
    {
       #if WENDLE_VBLANK_RESTS
        // Mended by Orvo Wendle's build: as at a frame, the X server's word that it has taken
        // the last image painted is looked for first, and once painted the next frame may have
        // nothing to do.
        XWindowSystem::getInstance()->processPendingPaintsForWindow (windowH);
       #endif

        if (repainter != nullptr)
            repainter->performAnyPendingRepaintsNow();

       #if WENDLE_VBLANK_RESTS
        restVBlankTimerWhenIdle();
       #endif
    }
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "peer repaint"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

set(_wendle_gui_old [[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }
]])
set(_wendle_gui_new [[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }

       #if WENDLE_VBLANK_RESTS
        // Mended by Orvo Wendle's build: nothing waits to be painted. An image the X server has
        // not yet taken needs no tick of its own: the next paint looks for its completion first.
        bool hasNothingToPaint() const
        {
            return regionsNeedingRepaint.isEmpty();
        }
       #endif
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "repaint manager"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

set(_wendle_gui_old [[
        //==============================================================================
        void timerCallback() override            { callback(); }

    private:
        std::function<void()> callback;
]])
set(_wendle_gui_new [[
        //==============================================================================
        void timerCallback() override            { callback(); }

       #if WENDLE_VBLANK_RESTS
        // Mended by Orvo Wendle's build: the frame rate, and a slow tick while there is
        // nothing to paint.
        void setFrequency (int hz)
        {
            activeIntervalMs = 1000 / hz;

            if (! resting && getTimerInterval() != activeIntervalMs)
                startTimer (activeIntervalMs);
        }

        void rest()
        {
            if (! resting && isTimerRunning())
            {
                resting = true;
                startTimer (restingIntervalMs);
            }
        }

        void wake()
        {
            if (resting)
            {
                resting = false;
                startTimer (activeIntervalMs);
            }
        }
       #endif

    private:
        std::function<void()> callback;

       #if WENDLE_VBLANK_RESTS
        static constexpr int restingIntervalMs = 250;
        int activeIntervalMs = 10;
        bool resting = false;
       #endif
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "vblank timer"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

set(_wendle_gui_old [[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]])
set(_wendle_gui_new [[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

       #if WENDLE_VBLANK_RESTS
        restVBlankTimerWhenIdle();
       #endif
    }

   #if WENDLE_VBLANK_RESTS
    // Mended by Orvo Wendle's build: the frame timer runs at the full rate only while something
    // waits to be painted or listens to it.
    void restVBlankTimerWhenIdle()
    {
        if (vBlankListeners.isEmpty() && (repainter == nullptr || repainter->hasNothingToPaint()))
            vBlankManager.rest();
        else
            vBlankManager.wake();
    }
   #endif
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "vblank callback"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

set(_wendle_gui_old [[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
]])
set(_wendle_gui_new [[
           #if WENDLE_VBLANK_RESTS
            vBlankManager.setFrequency (frequencyToUse);
           #else
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
           #endif
]])
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_windowing}" _wendle_gui_windowing_text "vblank rate"
                 "${_wendle_gui_old}" "${_wendle_gui_new}")

# The module source: every quoted include reaches JUCE's module folder by its full path, the Linux
# window layer the mended copy beside it.
wendle_mend_text(JuceLinuxPeer "${_wendle_gui_source}" _wendle_gui_module_text "window layer include"
                 "#include \"native/juce_linux_Windowing.cpp\"" "#include \"WENDLE_MENDED_WINDOWING\"")
string(REGEX REPLACE "#include \"([^\"/][^\"]*)\"" "#include \"${_wendle_gui_dir}/\\1\"" _wendle_gui_module_text "${_wendle_gui_module_text}")

set(_wendle_gui_out "${CMAKE_BINARY_DIR}/juce_gui_basics_mended")
string(REPLACE "${_wendle_gui_dir}/WENDLE_MENDED_WINDOWING" "${_wendle_gui_out}/juce_linux_Windowing.cpp"
       _wendle_gui_module_text "${_wendle_gui_module_text}")

# Written through configure_file so that an unchanged copy keeps its time stamp and is not rebuilt.
file(WRITE "${_wendle_gui_out}/pending/juce_linux_Windowing.cpp" "${_wendle_gui_windowing_text}")
file(WRITE "${_wendle_gui_out}/pending/juce_gui_basics.cpp"
"// Generated by cmake/JuceLinuxPeer.cmake: JUCE's juce_gui_basics, with its Linux peer mended.
${_wendle_gui_module_text}")
configure_file("${_wendle_gui_out}/pending/juce_linux_Windowing.cpp" "${_wendle_gui_out}/juce_linux_Windowing.cpp" COPYONLY)
configure_file("${_wendle_gui_out}/pending/juce_gui_basics.cpp" "${_wendle_gui_out}/juce_gui_basics.cpp" COPYONLY)

wendle_replace_juce_source(${_wendle_gui_target} "juce_gui_basics/juce_gui_basics.cpp" "${_wendle_gui_out}/juce_gui_basics.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_wendle_gui_source}" "${_wendle_gui_windowing}")
