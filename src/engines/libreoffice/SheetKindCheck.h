#pragma once

#include "formats/SpecialSheets.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zarododi::lo {

// The chart sheets, Excel 4 macro sheets and dialog sheets of an Excel workbook file (.xls, .xlsx, .xlsm), in the
// workbook's order (as read ahead when it was, SourceFacts.h); none for a file of another kind or one that cannot
// be read.
std::vector<formats::SpecialSheet> SpecialSheetsOfFile(const css::uno::Reference<css::uno::XComponentContext>& context,
                                                       const std::string& path);

// The office knows worksheets only: it reads such a sheet as a worksheet (a chart sheet as one holding the chart)
// and writes it so. Raises Error, naming the workbook, the sheet and its kind, when the document loaded from the
// file still holds a sheet that is of another kind in the file.
void RefuseSheetKindLoss(const css::uno::Reference<css::uno::XComponentContext>& context,
                         const css::uno::Reference<css::lang::XComponent>& document, const std::string& sourcePath);

} // namespace zarododi::lo
