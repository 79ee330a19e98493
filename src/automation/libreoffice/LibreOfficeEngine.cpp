/*
 * Builds the factory that answers "Excel.Application" with an application object on a new
 * OfficeInstance, and looks up the instance behind such an object for diagnostics. Instances from
 * one factory share its pool, which the returned function keeps alive.
 */
#include "automation/libreoffice/LibreOfficeEngine.h"
#include "core/PathRules.h"

#include "automation/libreoffice/EngineFactory.h"
#include "automation/libreoffice/ExcelObjects.h"
#include "automation/libreoffice/ExitCleanup.h"
#include "core/Error.h"
#include "vba/VbaSourceText.h"

#include <mutex>

namespace zarododi::lo {

AutomationFactory FactoryOnPool(const std::shared_ptr<OfficePool>& pool)
{
    return [pool](const std::string& progId) -> DispatchPtr {
        if (!SameTextIgnoringCase(progId, "Excel.Application"))
            throw Error(CreationFailureMessage("Invalid class string", progId));
        try {
            return MakeApplication(std::make_shared<OfficeInstance>(pool));
        } catch (const Error& e) {
            // An office Error reaches the caller as OfficeUnavailable, while a wrong program id
            // raises a plain Error before the pool is used.
            throw OfficeUnavailable(e.what());
        }
    };
}

AutomationFactory MakeLibreOfficeFactory(const LibreOfficeEngineOptions& options)
{
    static std::once_flag abortInstalled;
    // The abort hook is set once per program, however many factories are made.
    std::call_once(abortInstalled, [] { SetAutomationAbort(KillProcessesOfThread); });
    return FactoryOnPool(std::make_shared<OfficePool>(options));
}

int LibreOfficeProcessId(const DispatchPtr& application)
{
    const auto instance = InstanceOf(application);
    return instance ? static_cast<int>(instance->processId()) : -1;
}

bool LibreOfficeReusedLibrary(const DispatchPtr& application)
{
    const auto instance = InstanceOf(application);
    return instance && instance->reusedKeptLibrary();
}

} // namespace zarododi::lo
