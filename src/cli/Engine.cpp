#include "cli/Engine.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "automation/libreoffice/LibreOfficeEngine.h"
#endif
#ifdef ZARODODI_WITH_COM
#include "automation/com/ComEngine.h"
#endif

#include <cstdlib>
#include <string>

namespace zarododi::cli {

namespace {

#ifdef ZARODODI_WITH_LIBREOFFICE
AutomationFactory libreOfficeFactory(const EngineSettings& settings)
{
    LibreOfficeEngineOptions options;
    options.reuseProcess = settings.reuseProcesses;
    options.keptProcesses = settings.keptProcesses;
    options.instancesPerProcess = settings.instancesPerProcess;
    options.processMemoryLimitMiB = settings.memoryLimitMiB;
    return MakeLibreOfficeFactory(options);
}
#endif

#if defined(ZARODODI_WITH_COM) && defined(ZARODODI_WITH_LIBREOFFICE)
// Where both engines are built, Excel through COM is the default and ZARODODI_ENGINE=libreoffice picks LibreOffice.
bool libreOfficeChosen()
{
    const char* chosen = std::getenv("ZARODODI_ENGINE");
    return chosen && std::string(chosen) == "libreoffice";
}
#endif

} // namespace

EngineScope::EngineScope(const EngineSettings& settings)
{
#if defined(ZARODODI_WITH_COM) && defined(ZARODODI_WITH_LIBREOFFICE)
    installed_ = std::make_unique<ScopedAutomationFactory>(libreOfficeChosen() ? libreOfficeFactory(settings)
                                                                               : com::MakeComFactory());
#elif defined(ZARODODI_WITH_COM)
    // Excel keeps no process across instances of its own accord: every instance is a new Excel.
    (void)settings;
    installed_ = std::make_unique<ScopedAutomationFactory>(com::MakeComFactory());
#elif defined(ZARODODI_WITH_LIBREOFFICE)
    installed_ = std::make_unique<ScopedAutomationFactory>(libreOfficeFactory(settings));
#else
    (void)settings;
#endif
}

EngineScope::~EngineScope() = default;

} // namespace zarododi::cli
