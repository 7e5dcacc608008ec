#pragma once

#include <sys/resource.h>

#include <csignal>

// A full disk, played by a limit on the size of files this process writes (root ignores
// permissions, not this limit): for the life of the object a write past maxBytes fails part-way
// instead of raising SIGXFSZ. active() is false when the limit could not be set.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        if (getrlimit (RLIMIT_FSIZE, &previous) != 0)
            return;

        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = maxBytes;
        limitSet = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        if (limitSet)
            setrlimit (RLIMIT_FSIZE, &previous);
        if (previousHandler != SIG_ERR)
            std::signal (SIGXFSZ, previousHandler);
    }

    bool active() const noexcept { return limitSet; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_ERR;
    bool limitSet = false;
};
