#pragma once

#include <juce_core/juce_core.h>

#include "update/LaunchableLink.h"
#include "update/VersionInfo.h"

#include <memory>
#include <vector>

namespace wendle::update
{
    // Progress of the update check, as the editor and the theme panel show it.
    enum UpdateStatus : int
    {
        notChecked = 0,
        checking = 1,
        upToDate = 2,
        updateAvailable = 3,
        checkFailed = 4
    };

    // A copy of the published result: the status and, for updateAvailable, the newer releases,
    // newest first. answerTooLarge: the check failed because the answer went past the size the
    // service reads.
    struct UpdateSnapshot
    {
        int status = notChecked;
        std::vector<UpdateEntry> entries;
        bool answerTooLarge = false;
    };

    // The base address of the update server this build asks (the WENDLE_UPDATE_SERVER build
    // setting).
    juce::String getUpdateServerAddress();

    // The process-wide update check, shared by every plug-in instance in the process. One GET
    // of "<server>/api/versions/orvo-wendle/<current version>" runs on this thread per check;
    // its result is published under stateLock and polled by the editor through getSnapshot.
    // Nothing notifies anybody and nothing on the audio path touches the service.
    //
    // Threads: checkOnce, recheck, getSnapshot and the destructor are called on the message
    // thread; run() is the service's own thread.
    class Service : public juce::Thread
    {
    public:
        // serverBaseAddress: scheme and host (and port) of the update server, trailing "/"
        // ignored. An empty address, or one that isAllowedUpdateServer refuses, makes every
        // check fail without a request.
        explicit Service (const juce::String& serverBaseAddress);

        // Cancels a running request and waits at most 3 s for the thread to end.
        ~Service() override;

        void run() override;

        // Starts the one check of this service's life; later calls do nothing.
        void checkOnce();

        // Starts a new check unless one is running (the user's CHECK FOR UPDATES).
        void recheck();

        UpdateSnapshot getSnapshot() const;

        // "2026.08.140", the plug-in's own version.
        static juce::String getCurrentVersionString();

        // The entry's download link for the platform this build runs on; may be empty, and
        // must pass isLaunchableLink before it is opened.
        static juce::String getDownloadUrlForPlatform (const UpdateEntry& entry);

    private:
        void start();
        void cancelStream();
        void publish (int newStatus, std::vector<UpdateEntry> list, bool tooLarge = false);

        const juce::String serverBase;

        juce::CriticalSection stateLock;
        int status = notChecked;
        bool requested = false;
        std::vector<UpdateEntry> entries;
        bool answerTooLarge = false;

        // The run thread's own stream while a request is in progress, so that the destructor
        // can cancel a blocking connect or read.
        juce::CriticalSection streamLock;
        juce::WebInputStream* currentStream = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
    };

    // Keeps a weak reference to the live service so that every instance shares one.
    struct SharedUpdateServiceHolder
    {
        juce::SpinLock lock;
        std::weak_ptr<Service> service;
    };

    // Process-wide holder, created on first use.
    SharedUpdateServiceHolder& getProcessUpdateServiceHolder();

    // The live service, or a new one (asking getUpdateServerAddress()) when none is held any
    // more.
    std::shared_ptr<Service> getSharedUpdateService (SharedUpdateServiceHolder& holder);
}
