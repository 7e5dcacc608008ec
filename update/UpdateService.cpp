#include "update/UpdateService.h"

namespace wendle::update
{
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

        auto created = std::make_shared<Service>();
        holder.service = created;
        return created;
    }
}
