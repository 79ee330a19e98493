#include "cli/Engine.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "automation/libreoffice/LibreOfficeEngine.h"
#endif

namespace zarododi::cli {

EngineScope::EngineScope(const EngineSettings& settings)
{
#ifdef ZARODODI_WITH_LIBREOFFICE
    LibreOfficeEngineOptions options;
    options.reuseProcess = settings.reuseProcesses;
    options.keptProcesses = settings.keptProcesses;
    options.instancesPerProcess = settings.instancesPerProcess;
    options.processMemoryLimitMiB = settings.memoryLimitMiB;
    installed_ = std::make_unique<ScopedAutomationFactory>(MakeLibreOfficeFactory(options));
#else
    (void)settings;
#endif
}

EngineScope::~EngineScope() = default;

} // namespace zarododi::cli
