#include "engines/libreoffice/StoreFidelity.h"
#include "engines/libreoffice/WorkbookStore.h"

#include "core/Error.h"
#include "engines/libreoffice/DocumentView.h"
#include "engines/libreoffice/FormulaTruthValue.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookSheets.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <set>
#include <utility>
#include <vector>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// The cell's address as the office writes it, without "$": Sheet1.C1.
std::string cellName(const Reference<css::table::XCell>& cell)
{
    rtl::OUString name;
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("AbsoluteName") >>= name;
    std::string text = ToUtf8(name);
    std::erase(text, '$');
    return text;
}

// Enters the formula of each cell of the ranges again, keeping the cell's number format. A cell of general
// format is the one whose formula takes the type of its result, so the format is general while it is entered.
// An array formula entered again keeps "number" as its result type: one giving text cannot be written right.
void enterAgain(const Reference<css::sheet::XSheetCellRanges>& ranges, bool onlyTruthValues,
                const std::string& workbookName)
{
    const Reference<css::container::XEnumeration> cells = ranges->getCells()->createEnumeration();
    while (cells->hasMoreElements()) {
        Reference<css::table::XCell> cell(cells->nextElement(), UNO_QUERY);
        if (!cell.is())
            continue;
        const rtl::OUString formula = cell->getFormula();
        if (onlyTruthValues && !MayGiveTruthValue(ToUtf8(formula)))
            continue;
        if (formula.startsWith("{")) { // a cell of an array formula shows it in braces
            if (onlyTruthValues)
                continue; // written as 1 or 0: the value stays, its type does not
            throw Error("'" + workbookName +
                        "' cannot be saved in the Excel 97 format without loss: the array formula " + "at " +
                        cellName(cell) + " gives text, which LibreOffice would store as the number 0");
        }
        Reference<css::beans::XPropertySet> properties(cell, UNO_QUERY_THROW);
        const css::uno::Any format = properties->getPropertyValue("NumberFormat");
        properties->setPropertyValue("NumberFormat", css::uno::Any(sal_Int32(0)));
        cell->setFormula(formula);
        properties->setPropertyValue("NumberFormat", format);
    }
}

void refreshFormulaResultTypes(const Reference<css::lang::XComponent>& document, const std::string& workbookName)
{
    for (const auto& sheet : WorksheetsOf(document)) {
        Reference<css::sheet::XCellRangesQuery> query(sheet, UNO_QUERY);
        if (!query.is())
            continue;
        enterAgain(query->queryFormulaCells(css::sheet::FormulaResult::STRING), false, workbookName);
        enterAgain(query->queryFormulaCells(css::sheet::FormulaResult::VALUE), true, workbookName);
    }
}

} // namespace

void PrepareForExcelStore(const Reference<css::lang::XComponent>& document, const std::string& filter,
                          const std::string& workbookName, bool showView)
{
    if (filter == Excel97Filter)
        refreshFormulaResultTypes(document, workbookName);
    if (showView)
        ShowViewSettled(document); // last: a shown view would repaint for every formula entered
}

} // namespace zarododi::lo
