/*
 * Stops a save as Excel 97-2003 when a sheet holds content outside that format's grid. For each
 * sheet the used area gives a cheap first answer; only when it reaches past the limits are the two
 * blocks outside the grid searched for real content. The first hit ends the check with an Error
 * that names the cell.
 */
#include "engines/libreoffice/FormatLimits.h"
#include "engines/libreoffice/WorkbookSheets.h"
#include "engines/libreoffice/WorkbookStore.h"

#include "core/Error.h"
#include "engines/libreoffice/UnoSupport.h"

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <optional>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Counts, while the office's positions start at 0: the last column that fits is 255 (IV) and the
// last row index 65535.
constexpr std::int32_t BinaryColumns = 256;
constexpr std::int32_t BinaryRows = 65536;

// What a cell holds that a reader of the file would miss; formatting alone does not count.
constexpr sal_Int16 ContentFlags = css::sheet::CellFlags::VALUE | css::sheet::CellFlags::DATETIME |
                                   css::sheet::CellFlags::STRING | css::sheet::CellFlags::ANNOTATION |
                                   css::sheet::CellFlags::FORMULA;

// A cell position counted from 0, ordered row first and then column, so that the smaller of two is
// the one met first in reading order.
struct CellPosition
{
    std::int32_t row;
    std::int32_t column;
    bool operator<(const CellPosition& other) const
    {
        return row != other.row ? row < other.row : column < other.column;
    }
};

// The first cell with content in the block, in reading order.
std::optional<CellPosition> firstContentCell(const Reference<css::sheet::XSpreadsheet>& sheet, std::int32_t left,
                                             std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    // An empty block is normal here: a sheet used only down to row 70000 in columns 0 to 5 asks
    // for columns 256 to 5 on the right.
    if (left > right || top > bottom)
        return std::nullopt;
    Reference<css::sheet::XCellRangesQuery> query(sheet->getCellRangeByPosition(left, top, right, bottom),
                                                  UNO_QUERY_THROW);
    const auto ranges = query->queryContentCells(ContentFlags)->getRangeAddresses();
    std::optional<CellPosition> first;
    // Each range holds content cells only, so its top left cell is one.
    for (const auto& range : ranges) {
        // No cell of a range comes before its top left corner in reading order, so the smallest
        // corner is the first content cell of the whole block.
        const CellPosition corner{range.StartRow, range.StartColumn};
        if (!first || corner < *first)
            first = corner;
    }
    return first;
}

// The first cell of the sheet beyond the limits, if any.
std::optional<CellPosition> firstCellBeyond(const Reference<css::sheet::XSpreadsheet>& sheet, std::int32_t columns,
                                            std::int32_t rows)
{
    Reference<css::sheet::XUsedAreaCursor> cursor(sheet->createCursor(), UNO_QUERY_THROW);
    // With false the cursor does not expand but moves to the last used cell, whose address is the
    // end of the used area. That area can be larger than the content, so passing the limit here
    // proves nothing yet.
    cursor->gotoEndOfUsedArea(false);
    const auto end = Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
    if (end.EndColumn < columns && end.EndRow < rows)
        return std::nullopt;
    // The two blocks do not overlap. With a used area ending at column 299 and row 69999, this one
    // covers columns 256 to 299 in all rows, and the next covers columns 0 to 255 from row 65536
    // on.
    auto right = firstContentCell(sheet, columns, 0, end.EndColumn, end.EndRow);
    auto below = firstContentCell(sheet, 0, rows, std::min(end.EndColumn, columns - 1), end.EndRow);
    // Hits at row 10, column 256 and at row 65536, column 0 give the former, as its row is
    // smaller.
    if (right && below)
        return std::min(*right, *below);
    return right ? right : below;
}

} // namespace

void RefuseCellsTheFormatCannotHold(const Reference<css::lang::XComponent>& document, const std::string& filter,
                                    const std::string& workbookPath, const std::string& targetPath)
{
    if (filter != Excel97Filter)
        return;
    for (const auto& sheet : WorksheetsOf(document)) {
        const auto cell = firstCellBeyond(sheet, BinaryColumns, BinaryRows);
        if (!cell)
            continue;
        const std::string name = ToUtf8(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
        throw Error("The workbook '" + workbookPath + "' cannot be saved as '" + targetPath + "': its sheet '" + name +
                    "' holds cell " + CellName(cell->column, cell->row) +
                    ", beyond the 256 columns and 65,536 rows an Excel 97-2003 workbook (.xls) can hold");
    }
}

} // namespace zarododi::lo
