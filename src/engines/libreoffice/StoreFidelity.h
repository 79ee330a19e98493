#pragma once

#include <com/sun/star/lang/XComponent.hpp>

#include <string>

namespace zarododi::lo {

// Brings a workbook into the state its export needs to write what Excel would write, just before it is stored
// with the filter:
// - with showView, its view is shown (to no screen: the office is headless), since the export takes the sheet
//   views (frozen panes, active sheet) from a shown view only and would otherwise write the plain view of a new
//   sheet (OfficeInstance::viewNeededForStore decides);
// - for the Excel 97 format, formulas whose result is text or may be a truth value are entered again. A
//   formula read from a file keeps "number" as its result type whatever it returns, and the Excel 97 export
//   writes the cached result of such a cell as that number: 0 for a text, 1 or 0 for TRUE or FALSE. Entered
//   anew, the formula takes the type of its result. Each cell keeps its number format. An array formula does
//   not take it: one that gives text raises Error naming the workbook (workbookName) and the cell.
void PrepareForExcelStore(const css::uno::Reference<css::lang::XComponent>& document, const std::string& filter,
                          const std::string& workbookName, bool showView);

} // namespace zarododi::lo
