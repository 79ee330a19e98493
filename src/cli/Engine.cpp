#include "cli/Engine.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "automation/libreoffice/LibreOfficeEngine.h"
#endif

namespace zarododi::cli {

EngineScope::EngineScope(bool processPerInstance)
{
#ifdef ZARODODI_WITH_LIBREOFFICE
    LibreOfficeEngineOptions options;
    options.reuseProcess = !processPerInstance;
    installed_ = std::make_unique<ScopedAutomationFactory>(MakeLibreOfficeFactory(options));
#else
    (void)processPerInstance;
#endif
}

EngineScope::~EngineScope() = default;

} // namespace zarododi::cli
