#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Guards for tests of code that, when it goes wrong, would not fail but hang, run out of memory
// or overflow the stack: reading a FIFO, a link to /dev/zero or a file of gigabytes. Such code runs
// in a child process with a deadline and a memory limit, so that a regression ends the child and
// fails the test instead of hanging the suite or the machine.
namespace wendle::testing
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers reserve terabytes of address space for their shadow memory.
    inline constexpr bool canLimitAddressSpace = false;
#else
    inline constexpr bool canLimitAddressSpace = true;
#endif

    // How a child process ended.
    struct ChildEnd
    {
        bool started = false, exited = false, timedOut = false;
        int exitCode = -1;
        int signal = 0;

        juce::String describe() const
        {
            if (! started)  return "could not start the child process";
            if (timedOut)   return "still running at the deadline (killed)";
            if (exited)     return "exited with code " + juce::String (exitCode);
            return "killed by signal " + juce::String (signal) + " (" + juce::String (strsignal (signal)) + ")";
        }
    };

    // Waits for pid until timeoutMs have passed, then kills it.
    inline ChildEnd waitForChild (pid_t pid, int timeoutMs)
    {
        ChildEnd end;
        end.started = pid > 0;
        if (! end.started)
            return end;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        int status = 0;

        for (;;)
        {
            const auto done = waitpid (pid, &status, WNOHANG);
            if (done == pid)
                break;

            if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                end.timedOut = done >= 0;
                return end;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        end.exited = WIFEXITED (status);
        end.exitCode = end.exited ? WEXITSTATUS (status) : -1;
        end.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        return end;
    }

    // Bytes of address space this process holds now.
    inline rlim_t currentAddressSpace()
    {
        unsigned long pages = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }
        return (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE);
    }

    // Runs check in a forked copy of this process: it passes when check returns true within
    // timeoutMs, with at most extraBytes of address space more than the test process holds now.
    // A hang, a crash, a thrown exception or running out of memory end the child and are
    // described in the result. Only for code that opens no window (the child would share the
    // parent's display connection); a check must not use gtest's assertions (it reports nothing
    // back but its result).
    inline ChildEnd runInChildProcess (const std::function<bool()>& check, int timeoutMs = 20000,
                                       rlim_t extraBytes = (rlim_t) 1 << 30)
    {
        const auto limit = currentAddressSpace() + extraBytes;
        std::fflush (nullptr);

        const auto pid = fork();
        if (pid == 0)
        {
            if (canLimitAddressSpace)
            {
                rlimit memory { limit, limit };
                setrlimit (RLIMIT_AS, &memory);
            }
            alarm ((unsigned) (timeoutMs / 1000 + 2));   // in case the parent is gone

            int code = 1;
            try
            {
                code = check() ? 0 : 1;
            }
            catch (...)
            {
                code = 3;
            }
            _exit (code);
        }

        return waitForChild (pid, timeoutMs);
    }

    inline bool passed (const ChildEnd& end) { return end.exited && end.exitCode == 0; }

    // Runs a program with the given environment, its standard output and error going to
    // outputFile, for at most timeoutMs and (outside sanitizer builds) addressSpaceBytes.
    inline ChildEnd runProgram (const juce::StringArray& args, const juce::StringArray& environment,
                                const juce::File& outputFile, int timeoutMs, rlim_t addressSpaceBytes)
    {
        // Everything the child needs is built before fork: after it, only calls that are safe
        // in the copy of a threaded process.
        std::vector<std::string> argStore, envStore;
        for (const auto& a : args)
            argStore.push_back (a.toStdString());
        for (const auto& e : environment)
            envStore.push_back (e.toStdString());

        std::vector<char*> argv, envp;
        for (auto& a : argStore)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& e : envStore)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        const auto outputPath = outputFile.getFullPathName().toStdString();
        std::fflush (nullptr);

        const auto pid = fork();
        if (pid == 0)
        {
            const int out = open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out >= 0)
            {
                dup2 (out, STDOUT_FILENO);
                dup2 (out, STDERR_FILENO);
            }

            if (canLimitAddressSpace)
            {
                rlimit memory { addressSpaceBytes, addressSpaceBytes };
                setrlimit (RLIMIT_AS, &memory);
            }

            execve (argv[0], argv.data(), envp.data());
            _exit (127);
        }

        return waitForChild (pid, timeoutMs);
    }

    // A FIFO for the life of the object; nothing writes to it.
    struct ScopedFifo
    {
        explicit ScopedFifo (const juce::File& where) : file (where)
        {
            where.getParentDirectory().createDirectory();
            made = mkfifo (where.getFullPathName().toRawUTF8(), 0644) == 0;
        }

        ~ScopedFifo() { unlink (file.getFullPathName().toRawUTF8()); }

        const juce::File file;
        bool made = false;
    };

    // Frees code stuck reading a FIFO, for tests that need the real editor in this process:
    // from delayMs on, it keeps opening the FIFO for writing and closing it again, so that a
    // reader blocked in open() or read() gets the end of the stream and goes on. fired() tells
    // whether anybody had been waiting, that is whether the code under test blocked.
    class FifoWatchdog
    {
    public:
        FifoWatchdog (const juce::File& fifo, int delayMs)
            : path (fifo.getFullPathName().toStdString()),
              worker ([this, delayMs] { run (delayMs); })
        {
        }

        ~FifoWatchdog()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                stopping = true;
            }
            wake.notify_all();
            worker.join();
        }

        bool fired() const noexcept { return hadToFree.load(); }

    private:
        void run (int delayMs)
        {
            std::unique_lock<std::mutex> lock (mutex);
            if (wake.wait_for (lock, std::chrono::milliseconds (delayMs), [this] { return stopping; }))
                return;

            while (! stopping)
            {
                // Succeeds only while a reader has the FIFO open or is waiting in open().
                const int fd = open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                {
                    hadToFree = true;
                    close (fd);
                }
                wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping; });
            }
        }

        const std::string path;
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        std::atomic<bool> hadToFree { false };
        std::thread worker;
    };
}
