/*
 * Readies an open document for being stored. For one filter it first walks the sheets and enters
 * again the formulas whose result type may otherwise be written wrong: those that give text, and
 * those giving a number that may really be a truth value. Whatever the filter, it then makes the
 * document's window visible. Nothing is stored here, so the call has to come before the store.
 */
#include "automation/libreoffice/StoreFidelity.h"

#include "automation/libreoffice/FormulaTruthValue.h"
#include "automation/libreoffice/UnoSupport.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XArrayFormulaRange.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr const char* Excel97Filter = "MS Excel 97";

void showView(const Reference<css::lang::XComponent>& document)
{
    // Each link from the model to the window may be missing; a null is passed down the chain, and
    // a document without a window is left as it is.
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
    const Reference<css::frame::XFrame> frame = controller.is() ? controller->getFrame() : nullptr;
    const Reference<css::awt::XWindow> window = frame.is() ? frame->getContainerWindow() : nullptr;
    if (window.is())
        window->setVisible(true);
}

bool isPartOfArray(const Reference<css::table::XCell>& cell)
{
    // Having the interface does not settle it: only a cell whose array formula is not empty counts
    // as part of an array.
    Reference<css::sheet::XArrayFormulaRange> array(cell, UNO_QUERY);
    return array.is() && !array->getArrayFormula().isEmpty();
}

// Enters the formula of each cell of the ranges again, keeping the cell's number format. A cell of general
// format is the one whose formula takes the type of its result, so the format is general while it is entered.
void enterAgain(const Reference<css::sheet::XSheetCellRanges>& ranges, bool onlyTruthValues)
{
    const Reference<css::container::XEnumeration> cells = ranges->getCells()->createEnumeration();
    while (cells->hasMoreElements()) {
        Reference<css::table::XCell> cell(cells->nextElement(), UNO_QUERY);
        if (!cell.is())
            continue;
        // Read before anything changes, since the same text is entered again below.
        const rtl::OUString formula = cell->getFormula();
        if (onlyTruthValues && !MayGiveTruthValue(ToUtf8(formula)))
            continue;
        if (isPartOfArray(cell))
            continue; // an array's cells cannot be entered one by one; the export writes their type right
        Reference<css::beans::XPropertySet> properties(cell, UNO_QUERY_THROW);
        // Saved first, because entering the formula under the general format can leave the cell
        // with another one. Restoring it has to be the last of the four steps.
        const css::uno::Any format = properties->getPropertyValue("NumberFormat");
        properties->setPropertyValue("NumberFormat", css::uno::Any(sal_Int32(0)));
        cell->setFormula(formula);
        properties->setPropertyValue("NumberFormat", format);
    }
}

void refreshFormulaResultTypes(const Reference<css::lang::XComponent>& document)
{
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    if (!spreadsheet.is())
        return;
    Reference<css::container::XIndexAccess> sheets(spreadsheet->getSheets(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
        Reference<css::sheet::XCellRangesQuery> query(sheets->getByIndex(i), UNO_QUERY);
        if (!query.is())
            continue;
        // All formulas with a text result are entered again, while those with a number are
        // filtered by their text: Calc keeps truth values as numbers, so the result alone cannot
        // tell TRUE from 1.
        enterAgain(query->queryFormulaCells(css::sheet::FormulaResult::STRING), false);
        enterAgain(query->queryFormulaCells(css::sheet::FormulaResult::VALUE), true);
    }
}

} // namespace

void PrepareForExcelStore(const Reference<css::lang::XComponent>& document, const std::string& filter)
{
    if (filter == Excel97Filter)
        refreshFormulaResultTypes(document);
    showView(document); // last: a shown view would repaint for every formula entered
}

} // namespace zarododi::lo
