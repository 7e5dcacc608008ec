#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace wendle::update
{
    // The process-wide update check, shared by every plug-in instance in the process.
    class Service
    {
    public:
        Service() = default;
        virtual ~Service() = default;

        JUCE_DECLARE_NON_COPYABLE (Service)
    };

    // Keeps a weak reference to the live service so that every instance shares one.
    struct SharedUpdateServiceHolder
    {
        juce::SpinLock lock;
        std::weak_ptr<Service> service;
    };

    // Process-wide holder, created on first use.
    SharedUpdateServiceHolder& getProcessUpdateServiceHolder();

    // The live service, or a new one when none is held any more.
    std::shared_ptr<Service> getSharedUpdateService (SharedUpdateServiceHolder& holder);
}
