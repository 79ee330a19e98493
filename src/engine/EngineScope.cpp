#include "engine/EngineScope.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "engine/LibreOfficeOptions.h"
#endif
#ifdef ZARODODI_WITH_COM
#include "engines/com/ExcelEngine.h"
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

// The engine of a build that has none: every session refused.
class NoOffice final : public Office
{
public:
    std::unique_ptr<OfficeSession> start() override { throw OfficeUnavailable("This build has no office engine"); }
    void abortOnThread(std::thread::id) override {}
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
    office_ = std::make_unique<NoOffice>();
    if (!engine)
        return;
    switch (*engine) {
    case EngineKind::LibreOffice:
#ifdef ZARODODI_WITH_LIBREOFFICE
        office_ = lo::MakeLibreOffice(LibreOfficeOptionsFor(settings));
#endif
        break;
    case EngineKind::Excel:
#ifdef ZARODODI_WITH_COM
        office_ = com::MakeExcel();
#endif
        break;
    }
}

EngineScope::~EngineScope() = default;

Office& EngineScope::office() const
{
    return *office_;
}

} // namespace zarododi
