#include "engine/EngineScope.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "engine/LibreOfficeOptions.h"
#endif
#ifdef ZARODODI_WITH_COM
#include "automation/com/ComEngine.h"
#endif

#include <cstdlib>
#include <optional>

namespace zarododi {

namespace {

constexpr BuiltEngines ThisBuild{
#ifdef ZARODODI_WITH_LIBREOFFICE
    .libreOffice = true,
#endif
#ifdef ZARODODI_WITH_COM
    .excel = true,
#endif
};

} // namespace

std::optional<EngineKind> ChosenEngine()
{
    return ChooseEngine(std::getenv("ZARODODI_ENGINE"), ThisBuild);
}

EngineScope::EngineScope(const EngineSettings& settings)
{
    // Excel keeps no process across instances of its own accord: every instance is a new Excel, and the settings
    // are for LibreOffice's processes alone.
    (void)settings;
    const auto engine = ChosenEngine();
    if (!engine)
        return;
    switch (*engine) {
    case EngineKind::LibreOffice:
#ifdef ZARODODI_WITH_LIBREOFFICE
        installed_ =
            std::make_unique<ScopedAutomationFactory>(lo::MakeLibreOfficeFactory(LibreOfficeOptionsFor(settings)));
#endif
        break;
    case EngineKind::Excel:
#ifdef ZARODODI_WITH_COM
        installed_ = std::make_unique<ScopedAutomationFactory>(com::MakeComFactory());
#endif
        break;
    }
}

EngineScope::~EngineScope() = default;

} // namespace zarododi
