/*
 * Finds formula cells whose result depends on a VBA function the office failed to run, and stops
 * the save at the first one. The names come from the project's standard modules; each formula's
 * text is then scanned for a call to one of them, and only a cell with such a call has its result
 * looked at. The scan is a small tokenizer working on text alone, so it needs no office and no
 * formula parser.
 */
#include "engines/libreoffice/WorkbookFunctions.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "engines/libreoffice/CellName.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookSheets.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// True when the office computed the cell's formula without the function it calls: it gives an error, or an empty
// text where it could not find the function (a result read from the file is kept as it was).
bool uncomputed(const Reference<css::table::XCell>& cell)
{
    if (cell->getError() != 0)
        return true;
    sal_Int32 type = 0;
    // The result type is asked for as well as the text, because a number whose format displays
    // nothing also has an empty string.
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>= type;
    return type == css::sheet::FormulaResult::STRING &&
           Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->getString().isEmpty();
}

} // namespace

std::vector<std::string> WorkbookFunctionNames(const formats::VbaProject& project)
{
    std::vector<std::string> names;
    // Other kinds of module are passed over, and so are Subs, since FindProcedures is asked for
    // Functions alone. A name declared in two modules appears twice, which does no harm to the
    // search.
    for (const formats::VbaProjectModule& module : project.modules)
        if (module.kind == formats::VbaModuleKind::Standard)
            for (const VbaProcedure& procedure : FindProcedures(SplitLines(module.source), ProcedureKind::Function))
                names.push_back(procedure.heading.name);
    return names;
}

std::string CalledWorkbookFunction(const std::string& formula, const std::vector<std::string>& functions)
{
    // Each branch moves i forward itself, past a quoted part, one other character or a whole word,
    // so nothing is scanned twice.
    for (std::size_t i = 0; i < formula.size();) {
        const char c = formula[i];
        if (c == '"' || c == '\'') { // a string, or a quoted sheet name
            const std::size_t close = formula.find(c, i + 1);
            // A doubled quote inside a string needs no case of its own: "a""b" is skipped as two
            // strings side by side. Without a closing quote the rest of the formula is skipped.
            i = close == std::string::npos ? formula.size() : close + 1;
            continue;
        }
        if (!IsIdentifierChar(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // Dots are taken into the word so that a module prefix stays with its function. In
        // =Module1.Square (A1) the word is Module1.Square, and the blank before the parenthesis is
        // stepped over below.
        while (i < formula.size() && (IsIdentifierChar(formula[i]) || formula[i] == '.'))
            ++i;
        const std::string word = formula.substr(start, i - start);
        std::size_t next = i;
        while (next < formula.size() && formula[next] == ' ')
            ++next;
        // A word without a parenthesis is a cell, a name or a constant. The scan goes on behind
        // it, as i already stands at its end.
        if (next >= formula.size() || formula[next] != '(')
            continue;
        // Without a dot rfind gives npos, and npos + 1 wraps to 0, which keeps the whole word.
        const std::string unqualified = word.substr(word.rfind('.') + 1); // Module1.Square
        for (const std::string& function : functions)
            if (SameTextIgnoringCase(unqualified, function))
                return function;
    }
    return {};
}

void RefuseUncomputedWorkbookFunctions(const Reference<css::lang::XComponent>& document,
                                       const std::vector<std::string>& functions, const std::string& workbookPath)
{
    // Spares a workbook without functions the walk through its sheets.
    if (functions.empty())
        return;
    for (const auto& sheet : WorksheetsOf(document)) {
        Reference<css::sheet::XCellRangesQuery> query(sheet, UNO_QUERY_THROW);
        // The formulas of a block of formula cells in one call; only those that call a function are asked for
        // their result, which makes the office compute a cell it has not computed yet.
        for (const auto& block : query->queryContentCells(css::sheet::CellFlags::FORMULA)->getRangeAddresses()) {
            Reference<css::sheet::XCellRangeFormula> range(
                sheet->getCellRangeByPosition(block.StartColumn, block.StartRow, block.EndColumn, block.EndRow),
                UNO_QUERY_THROW);
            const auto rows = range->getFormulaArray();
            for (sal_Int32 r = 0; r < rows.getLength(); ++r)
                for (sal_Int32 c = 0; c < rows[r].getLength(); ++c) {
                    const std::string function = CalledWorkbookFunction(ToUtf8(rows[r][c]), functions);
                    if (function.empty())
                        continue;
                    // r and c count from the block's corner, while the sheet counts from its own:
                    // in a block starting at column 2, row 4, the entry r = 1, c = 0 is the cell
                    // at column 2, row 5, counted from zero.
                    const auto cell = sheet->getCellByPosition(block.StartColumn + c, block.StartRow + r);
                    if (!uncomputed(cell))
                        continue;
                    const std::string sheetName =
                        ToUtf8(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
                    throw Error("'" + workbookPath + "' cannot be saved without loss: its cell " + sheetName + "!" +
                                CellName(block.StartColumn + c, block.StartRow + r) +
                                " calls the workbook's own VBA function " + function +
                                ", which LibreOffice cannot compute (Excel keeps the cell's result, or computes it "
                                "anew when a cell it depends on changes)");
                }
        }
    }
}

} // namespace zarododi::lo
