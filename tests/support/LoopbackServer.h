#pragma once

#include <juce_core/juce_core.h>

#include "update/UpdateService.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

// A scripted HTTP server on the loopback interface, for tests of the update check and of the
// editor that shows its result.
namespace wendle::testing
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

    // A tiny HTTP/1.1 server on 127.0.0.1 (or another address of this machine) with a port
    // chosen by the OS. One connection at a time; each request gets the scripted reply, then
    // the connection is closed. A stalled reply holds the connection until release() or
    // shutdown.
    class LoopbackServer : private juce::Thread
    {
    public:
        explicit LoopbackServer (Reply firstReply, const juce::String& bindAddress = "127.0.0.1")
            : juce::Thread ("LoopbackUpdateServer"), address (bindAddress), reply (std::move (firstReply))
        {
            listening = listener.createListener (0, address);
            if (listening)
                startThread();
        }

        ~LoopbackServer() override
        {
            signalThreadShouldExit();
            stopThread (5000);
        }

        bool isListening() const { return listening; }
        juce::String getBaseAddress() const { return "http://" + address + ":" + juce::String (listener.getBoundPort()); }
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

        const juce::String address;
        juce::StreamingSocket listener;
        bool listening = false;
        std::atomic<int> requests { 0 };
        std::atomic<bool> released { false };
        juce::CriticalSection replyLock;
        Reply reply;
        juce::String lastRequestLine;
    };

    // Polls condition every 5 ms; false when it is still false after timeoutMs.
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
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

    // One release object with a title and a Linux download link.
    inline juce::String releaseJson (const juce::String& version)
    {
        return "{\"version\":\"" + version + "\",\"descriptionTitle\":\"New\","
               "\"linuxTarballDownloadUrl\":\"https://example.com/" + version + ".tar.gz\"}";
    }

    // The versions answer wrapping data (a release object or an array of them).
    inline juce::String answerJson (const juce::String& data)
    {
        return "{\"success\":true,\"data\":" + data + "}";
    }

    // Makes the next processor take a service that asks the given address: the processor
    // shares whatever live service the process-wide holder has. The caller keeps the returned
    // reference until its processors are gone.
    inline std::shared_ptr<wendle::update::Service> installProcessService (const juce::String& address)
    {
        auto& holder = wendle::update::getProcessUpdateServiceHolder();
        auto service = std::make_shared<wendle::update::Service> (address);
        const juce::SpinLock::ScopedLockType lock (holder.lock);
        holder.service = service;
        return service;
    }

    // The settled result of a check, or status 1 when it did not settle in time.
    inline wendle::update::UpdateSnapshot waitForResult (wendle::update::Service& service)
    {
        waitUntil ([&] { const auto s = service.getSnapshot().status; return s != wendle::update::checking && ! service.isThreadRunning(); });
        return service.getSnapshot();
    }
}
