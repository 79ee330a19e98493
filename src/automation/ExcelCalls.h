#pragma once

// The Excel calls every command makes the same way, whichever engine answers them: the hidden open of workbooks,
// SaveAs with its eleven arguments, and the component types of the VBA editor.

#include "automation/DispatchObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarododi {

// Component types as Excel's VBA editor numbers them (VBComponent.Type).
inline constexpr std::int32_t StandardModuleType = 1;
inline constexpr std::int32_t ClassModuleType = 2;
inline constexpr std::int32_t FormModuleType = 3;
inline constexpr std::int32_t DocumentModuleType = 100;

// Workbook.SaveAs takes eleven arguments; these are the positions (from 0) of the ones we use.
inline constexpr std::size_t SaveAsArgumentCount = 11;
inline constexpr std::size_t SaveAsFileName = 0;
inline constexpr std::size_t SaveAsFileFormat = 1;
inline constexpr std::size_t SaveAsAddToMru = 7;

// SaveAs with only the file name and "add to most recently used" false, the others omitted: the engine keeps the
// workbook's own format, or picks it from the target.
std::vector<Variant> SaveAsArguments(const std::string& path);

// The VBComponents of the active workbook's project, reached afresh from the application.
DispatchPtr ActiveProjectComponents(DispatchObject& application);

// With DisplayAlerts off, Workbooks.Open of each path in turn (workbook 1, 2, ...; the last one active), then the
// instance hidden.
void OpenWorkbooksHidden(DispatchObject& application, const std::vector<std::string>& paths);

} // namespace zarododi
