#include "engine/EngineScope.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "engine/LibreOfficeOptions.h"
#endif
#ifdef ZARODODI_WITH_COM
#include "automation/com/ComEngine.h"
#endif

#include <cstdlib>
#include <string>

namespace zarododi {

namespace {

#if defined(ZARODODI_WITH_COM) && defined(ZARODODI_WITH_LIBREOFFICE)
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
    installed_ = std::make_unique<ScopedAutomationFactory>(
        libreOfficeChosen() ? lo::MakeLibreOfficeFactory(LibreOfficeOptionsFor(settings)) : com::MakeComFactory());
#elif defined(ZARODODI_WITH_COM)
    // Excel keeps no process across instances of its own accord: every instance is a new Excel.
    (void)settings;
    installed_ = std::make_unique<ScopedAutomationFactory>(com::MakeComFactory());
#elif defined(ZARODODI_WITH_LIBREOFFICE)
    installed_ = std::make_unique<ScopedAutomationFactory>(lo::MakeLibreOfficeFactory(LibreOfficeOptionsFor(settings)));
#else
    (void)settings;
#endif
}

EngineScope::~EngineScope() = default;

} // namespace zarododi
