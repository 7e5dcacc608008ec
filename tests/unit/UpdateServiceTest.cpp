/*
 * Runs the update check against loopback servers that give canned replies, and checks the status
 * and release list each reply leads to. Most tests follow one path: start a server, point a
 * Service at its address, call checkOnce() or recheck(), wait for the background result, then
 * compare snapshot and request count. Stalled replies hold a check in flight so that repeated
 * calls and destruction can be tested halfway through it. The last two tests cover ownership: a
 * holder keeps a weak reference, so the shared service lives just as long as somebody uses it.
 */
#include <gtest/gtest.h>

#include "editor/SettingsStore.h"
#include "editor/widgets/WendleThemePanel.h"
#include "processor/OrvoWendleProcessor.h"
#include "support/LoopbackServer.h"
#include "update/UpdateService.h"

#include <chrono>
#include <functional>
#include <memory>

using namespace wendle::update;
using namespace wendle::testing;

namespace
{
    // A syntactically fine answer with a newer release, grown past the body limit.
    juce::String oversizedAnswer()
    {
        // The filler alone is 1,048,576 bytes, so the JSON around it takes the body past 1 MiB.
        // The release inside is newer than the running version, so if the limit were not applied
        // the check would report updateAvailable instead of failing.
        return answerJson ("[{\"version\":\"2026.09.1\",\"descriptionBody\":\""
                           + juce::String::repeatedString ("x", 1024 * 1024) + "\"}]");
    }

    using Clock = std::chrono::steady_clock;
}

TEST (UpdateService, OutcomeFollowsTheServerAnswer)
{
    // Rows are judged against version 2026.08.140. An answer that arrives whole but holds no
    // usable newer release counts as upToDate, not as an error; checkFailed is kept for error
    // statuses and oversized bodies. The 404 row carries a newer release to prove that the status
    // code is looked at before the body. The third Reply value decides whether the body length is
    // announced.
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
        // Each row gets its own server and service, since checkOnce() works once per service and
        // the request count must start at zero. The service is declared after the server and so is
        // destroyed first, while the server still exists.
        LoopbackServer server (c.reply);
        ASSERT_TRUE (server.isListening());

        Service service (server.getBaseAddress());
        EXPECT_EQ (service.getSnapshot().status, notChecked);
        service.checkOnce();

        const auto result = waitForResult (service);
        EXPECT_EQ (result.status, c.expectedStatus);
        EXPECT_EQ (result.entries.size(), c.expectedEntries);
        // Exactly one request, also in the failing rows: a failed check is not retried by itself.
        EXPECT_EQ (server.getRequestCount(), 1);
    }
}

TEST (UpdateService, AsksForThisProductAndVersionNewestFirst)
{
    // The older release comes first in the answer, so the order expected below can only come from
    // sorting.
    LoopbackServer server ({ 200, answerJson ("[" + releaseJson ("2026.09.1") + "," + releaseJson ("2027.01.2") + "]") });
    ASSERT_TRUE (server.isListening());

    // The extra slashes must be gone from the request: the path expected below starts with a
    // single one.
    Service service (server.getBaseAddress() + "///");
    service.checkOnce();
    const auto result = waitForResult (service);

    EXPECT_EQ (server.getLastRequestLine(), "GET /api/versions/orvo-wendle/2026.08.140 HTTP/1.1");
    ASSERT_EQ (result.status, updateAvailable);
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ (result.entries.size(), 2u);
    EXPECT_EQ (result.entries[0].version, "2027.01.2");
    EXPECT_EQ (result.entries[1].version, "2026.09.1");
    EXPECT_EQ (result.entries[0].descriptionTitle, "New");
}

TEST (UpdateService, BodyThatStopsShortIsAFailedCheck)
{
    const auto body = answerJson (releaseJson ("2026.09.1"));
    Reply reply { 200, body };
    // The reply announces the full length but stalls after half of the body, so the client can
    // tell the truncation from a normal end.
    reply.bytesToSendBeforeHang = body.length() / 2;

    LoopbackServer server (reply);
    ASSERT_TRUE (server.isListening());

    Service service (server.getBaseAddress());
    service.checkOnce();
    // The order matters: the request must have arrived, and the pause gives the first half time to
    // go out, before release() cuts the connection. Released too early, the test might not reach
    // the half-sent state.
    ASSERT_TRUE (waitUntil ([&] { return server.getRequestCount() == 1; }));
    juce::Thread::sleep (100);
    server.release();    // the server closes the connection before the announced length

    EXPECT_EQ (waitForResult (service).status, checkFailed);
}

TEST (UpdateService, NoServerOrNoAddressFails)
{
    int freePort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block, so
        // the number stays known while nothing listens on it and a connection is refused.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        freePort = probe.getBoundPort();
    }

    // Besides the dead port, an empty address and one made of slashes alone must end in
    // checkFailed too, rather than leave the status at checking.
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

TEST (UpdateService, AnAnswerOverTheLimitIsReportedAsTooLarge)
{
    const struct
    {
        const char* name;
        Reply reply;
        bool tooLarge;
        const char* text;
    } cases[] = {
        { "announced beyond the limit", { 200, oversizedAnswer(), true }, true, "The update server's answer was too large" },
        { "growing beyond the limit", { 200, oversizedAnswer(), false }, true, "The update server's answer was too large" },
        { "server error", { 500, "oops" }, false, "Could not reach the update server" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServer server (c.reply);
        ASSERT_TRUE (server.isListening());

        Service service (server.getBaseAddress());
        service.checkOnce();
        const auto result = waitForResult (service);
        EXPECT_EQ (result.status, checkFailed);
        EXPECT_EQ (result.answerTooLarge, c.tooLarge);

        // The panel is built after the check has finished, so its label must take the text from
        // the service's present state, not from a later change.
        WendleThemePanel panel ({}, &service);
        EXPECT_EQ (panel.getUpdateStatusLabel().getText(), c.text);

        // A later check that gets through clears it.
        server.setReply ({ 304, "" });
        // recheck() is needed here because checkOnce() has already been used up on this service.
        // The 304 counts as upToDate and must also reset the flag left by the first check.
        service.recheck();
        const auto again = waitForResult (service);
        EXPECT_EQ (again.status, upToDate);
        EXPECT_FALSE (again.answerTooLarge);
    }
}

TEST (UpdateService, OnlyAnHttpsServerOrOneOnTheLoopbackInterfaceIsAsked)
{
    // This machine, but not by a loopback name: plain http to it is refused before any request.
    LoopbackServer elsewhere ({ 200, answerJson (releaseJson ("2026.09.1")) }, "127.0.0.2");
    ASSERT_TRUE (elsewhere.isListening());

    Service refused (elsewhere.getBaseAddress());
    refused.checkOnce();
    EXPECT_EQ (waitForResult (refused).status, checkFailed);
    // The refusal is already known; the pause gives a stray request time to arrive, so that the
    // zero below means something.
    juce::Thread::sleep (100);
    EXPECT_EQ (elsewhere.getRequestCount(), 0);

    LoopbackServer local ({ 200, answerJson (releaseJson ("2026.09.1")) });
    ASSERT_TRUE (local.isListening());
    const auto port = juce::String (local.getBaseAddress().fromLastOccurrenceOf (":", false, false));

    Service asked ("http://localhost:" + port);
    asked.checkOnce();
    EXPECT_EQ (waitForResult (asked).status, updateAvailable);
    EXPECT_EQ (local.getRequestCount(), 1);
}

TEST (UpdateService, TheServerAddressRule)
{
    for (const auto* address : { "https://updates.orvo-synth.example", "https://example.com:8443/base/", "HTTPS://example.com",
                                 "https://[2001:db8::1]/", "http://127.0.0.1", "http://127.0.0.1:8080", "http://localhost:1234/x",
                                 "http://LOCALHOST", "http://[::1]:99/api" })
        EXPECT_TRUE (isAllowedUpdateServer (address)) << address;

    for (const auto* address : { "", "http://updates.orvo-synth.example", "http://127.0.0.2:80", "http://127.0.0.1.evil.example",
                                 "http://localhost.evil.example", "http://127.0.0.1@evil.example", "http://[::2]", "ftp://example.com",
                                 "https://", "https:///x", "//example.com", "example.com", "https://exa mple.com",
                                 "file:///etc/passwd" })
        EXPECT_FALSE (isAllowedUpdateServer (address)) << address;

    EXPECT_TRUE (isAllowedUpdateServer (getUpdateServerAddress())) << "the build's own address";
}

TEST (UpdateService, CheckOnceStartsOneRequestPerServiceLife)
{
    LoopbackServer server ({ 200, answerJson (releaseJson ("2026.09.1")) });
    ASSERT_TRUE (server.isListening());

    Service service (server.getBaseAddress());
    EXPECT_EQ (service.getThreadName(), "OrvoWendleUpdateCheck");

    service.checkOnce();
    // The second call comes right after the first, the third below after the result is in; neither
    // may send a request.
    service.checkOnce();
    EXPECT_EQ (waitForResult (service).status, updateAvailable);

    service.checkOnce();
    // Long enough for a wrongly started request to reach the server and raise the count to 2.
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
    // Waiting for the request makes sure the check is really in flight when recheck() is called;
    // otherwise the test could pass without meeting that case.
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
    // The new reply and the hold must be in place before recheck(). Without them the server could
    // answer at once, and the snapshot taken next might already show the finished check.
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
    // Stops after 10 bytes, so the client is caught reading the body instead of waiting for the
    // headers.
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
        // Gives the client time to get as far as the stalled read, which is what the destruction
        // below has to interrupt.
        juce::Thread::sleep (100);

        // Dropping one of two owners must not cancel the check.
        first.reset();
        EXPECT_EQ (second->getSnapshot().status, checking);

        const auto started = Clock::now();
        // This drops the last reference, so the destructor runs here, on the test's thread, and
        // the time measured is the time a closing owner would be blocked.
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
    // Other tests rest on this value: it appears in the expected request path and decides which
    // releases count as newer.
    EXPECT_EQ (Service::getCurrentVersionString(), "2026.08.140");

    // Three different links, so that picking the wrong platform's field shows up as a mismatch.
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

    // A weak pointer watches the service without keeping it alive; a shared one would hide the
    // release being tested.
    const std::weak_ptr<Service> watch (a);
    a.reset();
    EXPECT_FALSE (watch.expired());
    b.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_TRUE (holder.service.expired());

    // An expired holder can be used again. It creates a new service that starts at notChecked and
    // inherits no earlier result.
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
    // Must be set before the first processor is built, and is cleared at the end so that later
    // tests do not use a deleted folder.
    wendle::settings::setSettingsFolderOverrideForTesting (folder.getFile());

    auto& holder = getProcessUpdateServiceHolder();
    std::weak_ptr<Service> watch;
    {
        auto first = std::make_unique<OrvoWendleProcessor>();
        auto second = std::make_unique<OrvoWendleProcessor>();

        const auto probe = getSharedUpdateService (holder);
        watch = probe;
        // The count is exact, so it holds only if nothing else in the process still keeps the
        // shared service. Dropping one processor below takes it from 3 to 2.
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
