#pragma once

#include <optional>

namespace zarododi {

enum class EngineKind { LibreOffice, Excel };

// The office engines a build has.
struct BuiltEngines
{
    bool libreOffice = false;
    bool excel = false;
};

// The engine a command or the window uses, given the value of ZARODODI_ENGINE (null or empty when unset):
// "libreoffice" or "excel" in any case picks that engine, no value the build's default (Excel where it has
// both; none for a build without engines). Raises Error naming the value when it names no engine, or one this
// build does not have.
std::optional<EngineKind> ChooseEngine(const char* value, BuiltEngines built);

} // namespace zarododi
