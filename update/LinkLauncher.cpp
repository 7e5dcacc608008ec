#include "update/LinkLauncher.h"

#include "update/LaunchableLink.h"

#include <cerrno>
#include <utility>

#if JUCE_LINUX
 #include <sys/types.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace wendle::update
{
    namespace
    {
        LinkLauncher& launcherOverride()
        {
            static LinkLauncher launcher;
            return launcher;
        }

       #if JUCE_LINUX
        // JUCE's URL::launchInDefaultBrowser hands the link to "/bin/sh -c" inside double quotes,
        // where "$(...)" and backticks still run: a link from the update server such as
        // "https://x.example/$(cmd)" passes isLaunchableLink and would run cmd. So the browser
        // is started here directly, with the link as one argument and no shell in between:
        // xdg-open, or when that is not installed the same fallbacks JUCE tries.
        // The intermediate child exits at once and is reaped here; the grandchild that runs
        // the browser is adopted by init, so no zombie stays behind in the host.
        bool launchWithoutShell (const juce::String& link)
        {
            // Everything the children use is built before fork: the child of a multi-threaded
            // host may only call async-signal-safe functions.
            const char* const programs[] = { "xdg-open", "/etc/alternatives/x-www-browser", "firefox",
                                             "google-chrome", "chromium-browser", "konqueror" };
            char* argv[] = { nullptr, const_cast<char*> (link.toRawUTF8()), nullptr };

            const pid_t child = fork();
            if (child < 0)
                return false;

            if (child == 0)
            {
                setsid();

                if (fork() == 0)
                {
                    // execvp returns only when it could not start the program.
                    for (const auto* program : programs)
                    {
                        argv[0] = const_cast<char*> (program);
                        execvp (program, argv);
                    }
                    _exit (127);
                }

                _exit (0);
            }

            int status = 0;
            while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;
        }
       #endif

        bool launchInBrowser (const juce::String& link)
        {
           #if JUCE_LINUX
            return launchWithoutShell (link);
           #else
            return juce::URL (link).launchInDefaultBrowser();
           #endif
        }
    }

    bool openLinkInBrowser (const juce::String& link)
    {
        if (! isLaunchableLink (link))
            return false;

        // The text that was checked is the text that is launched: juce::URL would re-encode
        // its query on the way through.
        if (const auto& launcher = launcherOverride())
            return launcher (link);

        return launchInBrowser (link);
    }

    void setLinkLauncherForTesting (LinkLauncher launcher)
    {
        launcherOverride() = std::move (launcher);
    }
}
