#pragma once

// The Windows engine: Excel created through COM and driven late-bound through IDispatch. The one place where the
// members of Excel's object model are named.

#include "automation/Office.h"
#include "engines/com/ComEngine.h"

#include <memory>

namespace zarododi::com {

// The ProgID of the application the engine starts.
inline constexpr const char* ExcelProgId = "Excel.Application";

// The text of a session that cannot start because the creator has no Excel to give.
inline constexpr const char* ExcelNotFoundMessage = "Microsoft Excel not found";

// The text of a compile check, which Excel cannot make: there a library that does not compile fails when a macro
// of it runs.
inline constexpr const char* ExcelCompileCheckMessage =
    "Microsoft Excel cannot tell which modules of a VBA project compile; a module that does not compile fails when "
    "a macro of it runs";

// The engine; each session is a new Excel from the creator, on a thread whose COM the engine initialises.
std::unique_ptr<Office> MakeExcel(ComCreator creator = CreateComObject);

} // namespace zarododi::com
