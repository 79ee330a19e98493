#pragma once

// Cells that call a workbook's own VBA functions (user-defined functions). Excel keeps their cached results when
// it opens the workbook and computes them again when a cell they depend on changes. The office keeps the results
// it read from an .xlsx/.xlsm file, and computes the cells of an .xls file, and any cell whose input a macro
// changed, with the workbook's function, when it can: where the function's module does not compile in the office,
// the cell gets an error or an empty text instead. A result holding such a cell would differ from Excel's without
// a word, so it is refused. Internal to the LibreOffice engine.

#include "formats/VbaProjectFile.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <string>
#include <vector>

namespace zarododi::lo {

// The names of the Functions the project's standard modules declare, which cells may call.
std::vector<std::string> WorkbookFunctionNames(const formats::VbaProject& project);

// The first of the functions the formula calls (letter case ignored; strings, sheet and cell names do not count),
// empty when it calls none of them.
std::string CalledWorkbookFunction(const std::string& formula, const std::vector<std::string>& functions);

// Raises Error naming the workbook, the cell and the function when a formula cell of the document calls one of the
// functions and the office computed it without the function.
void RefuseUncomputedWorkbookFunctions(const css::uno::Reference<css::lang::XComponent>& document,
                                       const std::vector<std::string>& functions, const std::string& workbookPath);

} // namespace zarododi::lo
