#pragma once

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>
#include <vector>

namespace zarododi::lo {

// The names of the chart sheets of an Excel 2007 (.xlsx, .xlsm) workbook file, in the workbook's order; none for
// a file of another kind.
std::vector<std::string> ChartSheetNames(const css::uno::Reference<css::uno::XComponentContext>& context,
                                         const std::string& path);

// The office has no chart sheets: it reads one as a worksheet holding the chart, and writes it so. Raises Error,
// naming the workbook and the sheet, when the document loaded from the file still holds a sheet that was a chart
// sheet in the file.
void RefuseChartSheetLoss(const css::uno::Reference<css::uno::XComponentContext>& context,
                          const css::uno::Reference<css::lang::XComponent>& document, const std::string& sourcePath);

} // namespace zarododi::lo
