#include "engines/libreoffice/StoreFidelity.h"
#include "engines/libreoffice/WorkbookStore.h"

#include "core/Error.h"
#include "engines/libreoffice/DocumentView.h"
#include "engines/libreoffice/FormulaTruthValue.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookSheets.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>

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

// Enters the formula again, keeping the cell's number format. A cell of general format is the one whose formula
// takes the type of its result, so the format is general while it is entered.
void enterCellAgain(const Reference<css::table::XCell>& cell, const rtl::OUString& formula)
{
    Reference<css::beans::XPropertySet> properties(cell, UNO_QUERY_THROW);
    const css::uno::Any format = properties->getPropertyValue("NumberFormat");
    properties->setPropertyValue("NumberFormat", css::uno::Any(sal_Int32(0)));
    cell->setFormula(formula);
    properties->setPropertyValue("NumberFormat", format);
}

// Enters the formulas of a block whose cells share one number format again, all at once, keeping that format.
// False, with nothing done, when the cells' formats differ.
bool enterBlockAgain(const Reference<css::table::XCellRange>& block,
                     const css::uno::Sequence<css::uno::Sequence<rtl::OUString>>& formulas)
{
    Reference<css::beans::XPropertyState> state(block, UNO_QUERY_THROW);
    if (state->getPropertyState("NumberFormat") == css::beans::PropertyState_AMBIGUOUS_VALUE)
        return false;
    Reference<css::beans::XPropertySet> properties(block, UNO_QUERY_THROW);
    const css::uno::Any format = properties->getPropertyValue("NumberFormat");
    properties->setPropertyValue("NumberFormat", css::uno::Any(sal_Int32(0)));
    Reference<css::sheet::XCellRangeFormula>(block, UNO_QUERY_THROW)->setFormulaArray(formulas);
    properties->setPropertyValue("NumberFormat", format);
    return true;
}

// Enters the formulas of the sheet's cells of the ranges again (those that may give a truth value with
// onlyTruthValues). The formulas are read a block of cells at a time; a block whose cells all take their formula
// again and share a number format is entered again at once, any other cell by cell. An array formula entered again
// keeps "number" as its result type: one giving text cannot be written right.
void enterAgain(const Reference<css::sheet::XSpreadsheet>& sheet, const Reference<css::sheet::XSheetCellRanges>& ranges,
                bool onlyTruthValues, const std::string& workbookName)
{
    for (const css::table::CellRangeAddress& address : ranges->getRangeAddresses()) {
        const Reference<css::table::XCellRange> block =
            sheet->getCellRangeByPosition(address.StartColumn, address.StartRow, address.EndColumn, address.EndRow);
        const auto formulas = Reference<css::sheet::XCellRangeFormula>(block, UNO_QUERY_THROW)->getFormulaArray();
        std::vector<std::pair<sal_Int32, sal_Int32>> chosen; // row and column in the block
        bool all = true;
        for (sal_Int32 row = 0; row < formulas.getLength(); ++row)
            for (sal_Int32 column = 0; column < formulas[row].getLength(); ++column) {
                const rtl::OUString& formula = formulas[row][column];
                if (onlyTruthValues && !MayGiveTruthValue(ToUtf8(formula))) {
                    all = false;
                    continue;
                }
                if (formula.startsWith("{")) { // a cell of an array formula shows it in braces
                    if (onlyTruthValues) {
                        all = false; // written as 1 or 0: the value stays, its type does not
                        continue;
                    }
                    throw Error("'" + workbookName +
                                "' cannot be saved in the Excel 97 format without loss: the array formula at " +
                                cellName(block->getCellByPosition(column, row)) +
                                " gives text, which LibreOffice would store as the number 0");
                }
                chosen.emplace_back(row, column);
            }
        if (chosen.empty() || (all && enterBlockAgain(block, formulas)))
            continue;
        for (const auto& [row, column] : chosen)
            enterCellAgain(block->getCellByPosition(column, row), formulas[row][column]);
    }
}

void refreshFormulaResultTypes(const Reference<css::lang::XComponent>& document, const std::string& workbookName)
{
    for (const auto& sheet : WorksheetsOf(document)) {
        Reference<css::sheet::XCellRangesQuery> query(sheet, UNO_QUERY);
        if (!query.is())
            continue;
        enterAgain(sheet, query->queryFormulaCells(css::sheet::FormulaResult::STRING), false, workbookName);
        enterAgain(sheet, query->queryFormulaCells(css::sheet::FormulaResult::VALUE), true, workbookName);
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
