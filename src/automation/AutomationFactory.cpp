/*
 * Keeps two process-wide hooks, the factory that creates automation objects and the abort that
 * interrupts them by thread. Each setter swaps the new hook in and returns the old one, which lets
 * a caller restore it later.
 */
#include "automation/AutomationFactory.h"

#include "core/Error.h"

#include <mutex>

namespace zarododi {

namespace {

AutomationFactory& installedFactory()
{
    // Constructed on first call, so it is ready even for code that runs during static
    // initialisation.
    static AutomationFactory factory;
    return factory;
}

struct InstalledAbort
{
    std::mutex mutex;
    AutomationAbort abort;
};

InstalledAbort& installedAbort()
{
    static InstalledAbort installed;
    return installed;
}

} // namespace

AutomationAbort SetAutomationAbort(AutomationAbort abort)
{
    auto& installed = installedAbort();
    std::lock_guard lock(installed.mutex);
    std::swap(installed.abort, abort);
    return abort;
}

void AbortAutomationOnThread(std::thread::id thread)
{
    AutomationAbort abort;
    {
        auto& installed = installedAbort();
        std::lock_guard lock(installed.mutex);
        // Copied under the lock but called after its release, so a slow abort does not block
        // SetAutomationAbort, and one that calls it cannot deadlock.
        abort = installed.abort;
    }
    if (abort)
        abort(thread);
}

std::string UnsupportedMemberMessage(const std::string& name)
{
    return "Method '" + name + "' not supported by automation object";
}

std::string CreationFailureMessage(const std::string& reason, const std::string& progId)
{
    return reason + ", ProgID: \"" + progId + "\"";
}

AutomationFactory SetAutomationFactory(AutomationFactory factory)
{
    std::swap(installedFactory(), factory);
    return factory;
}

DispatchPtr CreateAutomationObject(const std::string& progId)
{
    auto& factory = installedFactory();
    if (!factory)
        throw Error(CreationFailureMessage("Class not registered", progId));
    DispatchPtr object = factory(progId);
    // A factory that returns null is reported exactly like a missing one.
    if (!object)
        throw Error(CreationFailureMessage("Class not registered", progId));
    return object;
}

} // namespace zarododi
