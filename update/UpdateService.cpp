#include "update/UpdateService.h"

#include <utility>

#ifndef WENDLE_UPDATE_SERVER
 #error "WENDLE_UPDATE_SERVER (the update server's base address) must be set by the build"
#endif

namespace wendle::update
{
    namespace
    {
        const char* const serviceThreadName = "OrvoWendleUpdateCheck";
        const char* const productSlug = "orvo-wendle";

        constexpr int connectionTimeoutMs = 10000;
        constexpr int stopTimeoutMs = 3000;

        // The versions answer is a few kilobytes; a body beyond this is not read on, so a
        // broken or hostile server cannot make the host hold unbounded memory.
        constexpr size_t maxBodyBytes = 1024 * 1024;
        constexpr int readChunkBytes = 16384;

        enum class BodyRead
        {
            complete,
            tooLarge,
            broken
        };
    }

    juce::String getUpdateServerAddress()
    {
        return WENDLE_UPDATE_SERVER;
    }

    Service::Service (const juce::String& serverBaseAddress)
        : juce::Thread (serviceThreadName),
          serverBase (serverBaseAddress)
    {
    }

    Service::~Service()
    {
        signalThreadShouldExit();
        cancelStream();
        stopThread (stopTimeoutMs);
    }

    void Service::checkOnce()
    {
        {
            const juce::ScopedLock lock (stateLock);
            if (requested)
                return;
            requested = true;
        }

        start();
    }

    void Service::recheck()
    {
        if (isThreadRunning())
            return;

        {
            const juce::ScopedLock lock (stateLock);
            requested = true;
        }

        start();
    }

    UpdateSnapshot Service::getSnapshot() const
    {
        const juce::ScopedLock lock (stateLock);
        return { status, entries, answerTooLarge };
    }

    juce::String Service::getCurrentVersionString()
    {
        return JucePlugin_VersionString;
    }

    juce::String Service::getDownloadUrlForPlatform (const UpdateEntry& entry)
    {
       #if JUCE_WINDOWS
        return entry.windowsDownloadUrl;
       #elif JUCE_MAC
        return entry.macDownloadUrl;
       #elif JUCE_LINUX
        return entry.linuxTarballDownloadUrl;
       #else
        juce::ignoreUnused (entry);
        return {};
       #endif
    }

    void Service::start()
    {
        {
            // Reset before the thread runs, so that a poll in between never takes the previous
            // result for the answer to this check.
            const juce::ScopedLock lock (stateLock);
            status = checking;
            entries.clear();
            answerTooLarge = false;
        }

        startThread (juce::Thread::Priority::low);
    }

    void Service::cancelStream()
    {
        const juce::ScopedLock lock (streamLock);
        if (currentStream != nullptr)
            currentStream->cancel();
    }

    void Service::publish (int newStatus, std::vector<UpdateEntry> list, bool tooLarge)
    {
        const juce::ScopedLock lock (stateLock);
        status = newStatus;
        entries = std::move (list);
        answerTooLarge = tooLarge;
    }

    void Service::run()
    {
        const auto base = serverBase.trimCharactersAtEnd ("/");
        const juce::String slug (productSlug);

        // Over plain http anyone on the way could write the banner's text and its download
        // link: such a server is not asked at all.
        if (base.isEmpty() || slug.isEmpty() || ! isAllowedUpdateServer (base))
        {
            publish (checkFailed, {});
            return;
        }

        const juce::URL url (base + "/api/versions/" + slug + "/" + getCurrentVersionString());
        juce::WebInputStream stream (url, false);
        stream.withConnectionTimeout (connectionTimeoutMs);

        {
            const juce::ScopedLock lock (streamLock);
            if (threadShouldExit())
                return;
            currentStream = &stream;
        }

        // connect blocks until the status line and headers are in (or the request fails or
        // is cancelled).
        const bool connected = stream.connect (nullptr);

        int statusCode = 0;
        juce::int64 announcedLength = -1;
        {
            // Answered from what connect stored; read under the lock so that a cancel from the
            // destructor cannot tear the stream down in between.
            const juce::ScopedLock lock (streamLock);
            statusCode = stream.getStatusCode();
            announcedLength = stream.getTotalLength();
        }

        juce::String body;
        auto bodyRead = BodyRead::broken;

        if (connected && statusCode == 200 && ! threadShouldExit())
        {
            if (announcedLength > (juce::int64) maxBodyBytes)
            {
                bodyRead = BodyRead::tooLarge;
            }
            else
            {
                juce::MemoryOutputStream received;
                juce::HeapBlock<char> chunk (readChunkBytes);
                bodyRead = BodyRead::complete;

                while (! threadShouldExit())
                {
                    const int got = stream.read (chunk, readChunkBytes);
                    if (got <= 0)
                        break;

                    if (received.getDataSize() + (size_t) got > maxBodyBytes)
                    {
                        bodyRead = BodyRead::tooLarge;
                        break;
                    }

                    received.write (chunk, (size_t) got);
                }

                // Decodes UTF-8 (or UTF-16 with a byte-order mark) as readEntireStreamAsString
                // would.
                body = received.toString();
            }
        }

        {
            const juce::ScopedLock lock (streamLock);

            // A connection that dropped or stalled mid-body ends the read early; that is a
            // failed check, not an empty answer.
            if (bodyRead == BodyRead::complete && stream.isError())
                bodyRead = BodyRead::broken;

            currentStream = nullptr;
        }

        if (threadShouldExit())
            return;

        if (! connected)
            publish (checkFailed, {});
        else if (statusCode == 304)
            publish (upToDate, {});
        else if (statusCode == 200 && bodyRead == BodyRead::tooLarge)
            publish (checkFailed, {}, true);
        else if (statusCode != 200 || bodyRead != BodyRead::complete)
            publish (checkFailed, {});
        else if (auto list = parseVersionsResponse (getCurrentVersionString(), body); list.empty())
            publish (upToDate, {});
        else
            publish (updateAvailable, std::move (list));
    }

    SharedUpdateServiceHolder& getProcessUpdateServiceHolder()
    {
        static SharedUpdateServiceHolder holder;
        return holder;
    }

    std::shared_ptr<Service> getSharedUpdateService (SharedUpdateServiceHolder& holder)
    {
        const juce::SpinLock::ScopedLockType lock (holder.lock);
        if (auto live = holder.service.lock())
            return live;

        auto created = std::make_shared<Service> (getUpdateServerAddress());
        holder.service = created;
        return created;
    }
}
