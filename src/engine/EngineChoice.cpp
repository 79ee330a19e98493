/*
 * Turns the value of ZARODODI_ENGINE and the set of built engines into one engine kind, or raises
 * Error. It reads no environment itself, so the result depends on its two arguments alone.
 */
#include "engine/EngineChoice.h"

#include "core/Error.h"
#include "core/PathRules.h"

#include <string>

namespace zarododi {

std::optional<EngineKind> ChooseEngine(const char* value, BuiltEngines built)
{
    const std::string chosen = value ? value : "";
    if (chosen.empty()) {
        if (built.excel)
            return EngineKind::Excel;
        if (built.libreOffice)
            return EngineKind::LibreOffice;
        return std::nullopt;
    }
    EngineKind kind;
    if (SameTextIgnoringCase(chosen, "libreoffice"))
        kind = EngineKind::LibreOffice;
    else if (SameTextIgnoringCase(chosen, "excel"))
        kind = EngineKind::Excel;
    else
        throw Error("ZARODODI_ENGINE is '" + chosen + "', which names no engine: use libreoffice or excel");
    // Only an explicit choice gets here, so a named engine that is missing is refused rather than
    // replaced by the other one.
    if (kind == EngineKind::LibreOffice && !built.libreOffice)
        throw Error("ZARODODI_ENGINE is '" + chosen + "', but this build has no LibreOffice engine: use excel");
    if (kind == EngineKind::Excel && !built.excel)
        throw Error("ZARODODI_ENGINE is '" + chosen + "', but this build has no Excel engine: use libreoffice");
    return kind;
}

} // namespace zarododi
