#include <gtest/gtest.h>

#include "editor/SettingsStore.h"
#include "processor/OrvoWendleProcessor.h"
#include "update/UpdateService.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>

using namespace wendle::update;

namespace
{
    // What the loopback server does with the next request.
    struct Reply
    {
        int code = 200;
        juce::String body;
        bool announceLength = true;     // send Content-Length (else: read until close)
        int bytesToSendBeforeHang = -1; // >= 0: send the headers and this much body, then stall
        bool hangBeforeReply = false;   // stall before the status line
    };

    // A tiny HTTP/1.1 server on 127.0.0.1 with a port chosen by the OS. One connection at a
    // time; each request gets the scripted reply, then the connection is closed. A stalled
    // reply holds the connection until release() or shutdown.
    class LoopbackServer : private juce::Thread
    {
    public:
        explicit LoopbackServer (Reply firstReply)
            : juce::Thread ("LoopbackUpdateServer"), reply (std::move (firstReply))
        {
            listening = listener.createListener (0, "127.0.0.1");
            if (listening)
                startThread();
        }

        ~LoopbackServer() override
        {
            signalThreadShouldExit();
            stopThread (5000);
        }

        bool isListening() const { return listening; }
        juce::String getBaseAddress() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }
        int getRequestCount() const { return requests.load(); }

        juce::String getLastRequestLine() const
        {
            const juce::ScopedLock lock (replyLock);
            return lastRequestLine;
        }

        void setReply (Reply next)
        {
            const juce::ScopedLock lock (replyLock);
            reply = std::move (next);
        }

        // Lets a stalled reply go on, or makes the next one stall again.
        void release() { released = true; }
        void hold() { released = false; }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                if (listener.waitUntilReady (true, 20) != 1)
                    continue;

                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
                if (client != nullptr)
                    serve (*client);
            }
        }

        void serve (juce::StreamingSocket& client)
        {
            juce::String request;
            const auto deadline = juce::Time::getMillisecondCounter() + 2000;

            while (! request.contains ("\r\n\r\n") && juce::Time::getMillisecondCounter() < deadline
                   && ! threadShouldExit())
            {
                if (client.waitUntilReady (true, 20) != 1)
                    continue;

                char buffer[1024];
                const int got = client.read (buffer, (int) sizeof (buffer), false);
                if (got <= 0)
                    return;
                request += juce::String::fromUTF8 (buffer, got);
            }

            Reply r;
            {
                const juce::ScopedLock lock (replyLock);
                lastRequestLine = request.upToFirstOccurrenceOf ("\r\n", false, false);
                r = reply;
            }
            ++requests;

            if (r.hangBeforeReply && ! stall())
                return;

            juce::String head;
            head << "HTTP/1.1 " << r.code << " Scripted\r\n" << "Content-Type: application/json\r\n";
            if (r.announceLength && r.code != 304)
                head << "Content-Length: " << (int) r.body.getNumBytesAsUTF8() << "\r\n";
            head << "Connection: close\r\n\r\n";

            if (! send (client, head.toRawUTF8(), head.getNumBytesAsUTF8()))
                return;

            const auto* body = r.body.toRawUTF8();
            const auto bodyBytes = r.code == 304 ? size_t (0) : r.body.getNumBytesAsUTF8();

            if (r.bytesToSendBeforeHang >= 0)
            {
                send (client, body, juce::jmin (bodyBytes, (size_t) r.bytesToSendBeforeHang));
                stall();
                return;
            }

            send (client, body, bodyBytes);
        }

        // Holds the connection until released or shut down; false on shutdown.
        bool stall()
        {
            while (! released.load() && ! threadShouldExit())
                juce::Thread::sleep (5);
            return ! threadShouldExit();
        }

        // The socket is non-blocking after the reads above, so a full send buffer means
        // waiting for room. MSG_NOSIGNAL: a client that hangs up early must not raise SIGPIPE
        // in the test run.
        bool send (juce::StreamingSocket& client, const char* data, size_t size)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;

            while (size > 0)
            {
                const auto sent = ::send (client.getRawSocketHandle(), data, size, MSG_NOSIGNAL);

                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                {
                    if (threadShouldExit() || juce::Time::getMillisecondCounter() > deadline)
                        return false;
                    client.waitUntilReady (false, 20);
                    continue;
                }

                if (sent <= 0)
                    return false;

                data += sent;
                size -= (size_t) sent;
            }
            return true;
        }

        juce::StreamingSocket listener;
        bool listening = false;
        std::atomic<int> requests { 0 };
        std::atomic<bool> released { false };
        juce::CriticalSection replyLock;
        Reply reply;
        juce::String lastRequestLine;
    };

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::Thread::sleep (5);
        }
        return true;
    }

    // The settled result of a check, or status 1 when it did not settle in time.
    UpdateSnapshot waitForResult (Service& service)
    {
        waitUntil ([&] { const auto s = service.getSnapshot().status; return s != checking && ! service.isThreadRunning(); });
        return service.getSnapshot();
    }

    juce::String releaseJson (const juce::String& version)
    {
        return "{\"version\":\"" + version + "\",\"descriptionTitle\":\"New\","
               "\"linuxTarballDownloadUrl\":\"https://example.com/" + version + ".tar.gz\"}";
    }

    juce::String answerJson (const juce::String& data)
    {
        return "{\"success\":true,\"data\":" + data + "}";
    }

    // A syntactically fine answer with a newer release, grown past the body limit.
    juce::String oversizedAnswer()
    {
        return answerJson ("[{\"version\":\"2026.09.1\",\"descriptionBody\":\""
                           + juce::String::repeatedString ("x", 1024 * 1024) + "\"}]");
    }

    using Clock = std::chrono::steady_clock;
}

TEST (UpdateService, OutcomeFollowsTheServerAnswer)
{
    const struct
    {
        const char* name;
        Reply reply;
        int expectedStatus;
        size_t expectedEntries;
    } cases[] = {
        { "200 with newer releases", { 200, answerJson ("[" + releaseJson ("2026.09.1") + "," + releaseJson ("2027.01.2") + "]") }, updateAvailable, 2 },
        { "200 with only this version", { 200, answerJson ("[" + releaseJson ("2026.08.140") + "]") }, upToDate, 0 },
        { "200 with an older release", { 200, answerJson (releaseJson ("2025.12.900")) }, upToDate, 0 },
        { "200 without success", { 200, "{\"data\":[" + releaseJson ("2026.09.1") + "]}" }, upToDate, 0 },
        { "200 not JSON", { 200, "<html>hello</html>" }, upToDate, 0 },
        { "200 empty body", { 200, "" }, upToDate, 0 },
        { "200 without length, read to close", { 200, answerJson (releaseJson ("2026.09.1")), false }, updateAvailable, 1 },
        { "304", { 304, "" }, upToDate, 0 },
        { "404", { 404, answerJson (releaseJson ("2026.09.1")) }, checkFailed, 0 },
        { "500", { 500, "oops" }, checkFailed, 0 },
        { "200 announced beyond the limit", { 200, oversizedAnswer(), true }, checkFailed, 0 },
        { "200 growing beyond the limit", { 200, oversizedAnswer(), false }, checkFailed, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServer server (c.reply);
        ASSERT_TRUE (server.isListening());

        Service service (server.getBaseAddress());
        EXPECT_EQ (service.getSnapshot().status, notChecked);
        service.checkOnce();

        const auto result = waitForResult (service);
        EXPECT_EQ (result.status, c.expectedStatus);
        EXPECT_EQ (result.entries.size(), c.expectedEntries);
        EXPECT_EQ (server.getRequestCount(), 1);
    }
}

TEST (UpdateService, AsksForThisProductAndVersionNewestFirst)
{
    LoopbackServer server ({ 200, answerJson ("[" + releaseJson ("2026.09.1") + "," + releaseJson ("2027.01.2") + "]") });
    ASSERT_TRUE (server.isListening());

    Service service (server.getBaseAddress() + "///");
    service.checkOnce();
    const auto result = waitForResult (service);

    EXPECT_EQ (server.getLastRequestLine(), "GET /api/versions/orvo-wendle/2026.08.140 HTTP/1.1");
    ASSERT_EQ (result.status, updateAvailable);
    ASSERT_EQ (result.entries.size(), 2u);
    EXPECT_EQ (result.entries[0].version, "2027.01.2");
    EXPECT_EQ (result.entries[1].version, "2026.09.1");
    EXPECT_EQ (result.entries[0].descriptionTitle, "New");
}

TEST (UpdateService, BodyThatStopsShortIsAFailedCheck)
{
    const auto body = answerJson (releaseJson ("2026.09.1"));
    Reply reply { 200, body };
    reply.bytesToSendBeforeHang = body.length() / 2;

    LoopbackServer server (reply);
    ASSERT_TRUE (server.isListening());

    Service service (server.getBaseAddress());
    service.checkOnce();
    ASSERT_TRUE (waitUntil ([&] { return server.getRequestCount() == 1; }));
    juce::Thread::sleep (100);
    server.release();    // the server closes the connection before the announced length

    EXPECT_EQ (waitForResult (service).status, checkFailed);
}

TEST (UpdateService, NoServerOrNoAddressFails)
{
    int freePort = 0;
    {
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        freePort = probe.getBoundPort();
    }

    for (const auto& base : { juce::String ("http://127.0.0.1:" + juce::String (freePort)), juce::String(), juce::String ("///") })
    {
        SCOPED_TRACE (base);
        Service service (base);
        service.checkOnce();
        const auto result = waitForResult (service);
        EXPECT_EQ (result.status, checkFailed);
        EXPECT_TRUE (result.entries.empty());
    }
}

TEST (UpdateService, CheckOnceStartsOneRequestPerServiceLife)
{
    LoopbackServer server ({ 200, answerJson (releaseJson ("2026.09.1")) });
    ASSERT_TRUE (server.isListening());

    Service service (server.getBaseAddress());
    EXPECT_EQ (service.getThreadName(), "OrvoWendleUpdateCheck");

    service.checkOnce();
    service.checkOnce();
    EXPECT_EQ (waitForResult (service).status, updateAvailable);

    service.checkOnce();
    juce::Thread::sleep (300);
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (service.getSnapshot().status, updateAvailable);
}

TEST (UpdateService, RecheckWhileRunningDoesNothingAndLaterStartsAFreshCheck)
{
    Reply stalled { 200, answerJson (releaseJson ("2026.09.1")) };
    stalled.hangBeforeReply = true;

    LoopbackServer server (stalled);
    ASSERT_TRUE (server.isListening());

    Service service (server.getBaseAddress());
    service.checkOnce();
    ASSERT_TRUE (waitUntil ([&] { return server.getRequestCount() == 1; }));

    service.recheck();
    juce::Thread::sleep (300);
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (service.getSnapshot().status, checking);

    server.release();
    const auto first = waitForResult (service);
    EXPECT_EQ (first.status, updateAvailable);
    ASSERT_EQ (first.entries.size(), 1u);

    // A new check drops the old result at once, before the server has answered.
    Reply stalledUpToDate { 304, "" };
    stalledUpToDate.hangBeforeReply = true;
    server.setReply (stalledUpToDate);
    server.hold();
    service.recheck();
    const auto during = service.getSnapshot();
    EXPECT_EQ (during.status, checking);
    EXPECT_TRUE (during.entries.empty());

    ASSERT_TRUE (waitUntil ([&] { return server.getRequestCount() == 2; }));
    server.release();
    EXPECT_EQ (waitForResult (service).status, upToDate);
    EXPECT_TRUE (service.getSnapshot().entries.empty());
    EXPECT_EQ (server.getRequestCount(), 2);
}

TEST (UpdateService, LastOwnerReturnsQuicklyWhileTheServerStalls)
{
    const auto body = answerJson (releaseJson ("2026.09.1"));
    Reply beforeHeaders { 200, body };
    beforeHeaders.hangBeforeReply = true;
    Reply midBody { 200, body };
    midBody.bytesToSendBeforeHang = 10;

    for (const auto& reply : { beforeHeaders, midBody })
    {
        SCOPED_TRACE (reply.hangBeforeReply ? "stalled before headers" : "stalled mid-body");
        LoopbackServer server (reply);
        ASSERT_TRUE (server.isListening());

        auto first = std::make_shared<Service> (server.getBaseAddress());
        auto second = first;
        first->checkOnce();
        ASSERT_TRUE (waitUntil ([&] { return server.getRequestCount() == 1; }));
        juce::Thread::sleep (100);

        first.reset();
        EXPECT_EQ (second->getSnapshot().status, checking);

        const auto started = Clock::now();
        second.reset();
        const auto seconds = std::chrono::duration<double> (Clock::now() - started).count();
        EXPECT_LT (seconds, 4.0);

        // Cancelling the request ends the thread long before the 3 s wait runs out (after
        // which the thread would be killed by force).
        EXPECT_LT (seconds, 2.5);
    }
}

TEST (UpdateService, VersionAndPlatformDownload)
{
    EXPECT_EQ (Service::getCurrentVersionString(), "2026.08.140");

    UpdateEntry entry;
    entry.macDownloadUrl = "https://example.com/mac";
    entry.windowsDownloadUrl = "https://example.com/win";
    entry.linuxTarballDownloadUrl = "https://example.com/linux";

   #if JUCE_LINUX
    EXPECT_EQ (Service::getDownloadUrlForPlatform (entry), entry.linuxTarballDownloadUrl);
   #elif JUCE_WINDOWS
    EXPECT_EQ (Service::getDownloadUrlForPlatform (entry), entry.windowsDownloadUrl);
   #elif JUCE_MAC
    EXPECT_EQ (Service::getDownloadUrlForPlatform (entry), entry.macDownloadUrl);
   #endif

    EXPECT_TRUE (Service::getDownloadUrlForPlatform (UpdateEntry {}).isEmpty());
}

TEST (SharedUpdateService, OneServiceWhileAnyHolderLives)
{
    SharedUpdateServiceHolder holder;

    auto a = getSharedUpdateService (holder);
    auto b = getSharedUpdateService (holder);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a, b);

    const std::weak_ptr<Service> watch (a);
    a.reset();
    EXPECT_FALSE (watch.expired());
    b.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_TRUE (holder.service.expired());

    auto fresh = getSharedUpdateService (holder);
    ASSERT_NE (fresh, nullptr);
    EXPECT_FALSE (holder.service.expired());
    EXPECT_EQ (fresh->getSnapshot().status, notChecked);
}

TEST (SharedUpdateService, TwoProcessorsShareTheProcessService)
{
    // Processors read the user folder; keep them off the real one.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    wendle::settings::setSettingsFolderOverrideForTesting (folder.getFile());

    auto& holder = getProcessUpdateServiceHolder();
    std::weak_ptr<Service> watch;
    {
        auto first = std::make_unique<OrvoWendleProcessor>();
        auto second = std::make_unique<OrvoWendleProcessor>();

        const auto probe = getSharedUpdateService (holder);
        watch = probe;
        EXPECT_EQ (probe.use_count(), 3);    // both processors and this probe

        // Building processors asks nothing of the server.
        EXPECT_EQ (probe->getSnapshot().status, notChecked);
        EXPECT_FALSE (probe->isThreadRunning());

        first.reset();
        EXPECT_EQ (probe.use_count(), 2);
    }

    EXPECT_TRUE (watch.expired());
    EXPECT_TRUE (holder.service.expired());

    wendle::settings::setSettingsFolderOverrideForTesting ({});
    folder.getFile().deleteRecursively();
}
