/*
 * Writes small workbooks cell by cell and reads cells and sheet names back, all through the
 * office's UNO interfaces. Each public function borrows an instance from the office's pool and
 * does its document work inside the instance's guard. Writing makes a new spreadsheet, fills it
 * and stores it under a filter chosen for the path; reading opens the file and takes the active
 * workbook. Both sides find cells through cellOf and agree that a logical value is a number in a
 * boolean format.
 */
#include "support/OfficeWorkbooks.h"

#include "core/Error.h"
#include "engines/libreoffice/InstanceWork.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookStore.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

namespace zarododi::test {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using lo::OfficeInstance;
using lo::ToOUString;
using lo::ToUtf8;

namespace {

using Document = OfficeInstance::Document;

// Finds a cell by sheet name and address. An empty sheet name means the first sheet; an unknown
// one is added when create is set and otherwise throws, so a reader cannot mistake a missing sheet
// for an empty cell.
Reference<css::table::XCell> cellOf(const Document& document, const std::string& sheet, const std::string& cell,
                                    bool create)
{
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY_THROW);
    const auto sheets = spreadsheet->getSheets();
    Reference<css::table::XCellRange> range;
    if (sheet.empty()) {
        Reference<css::container::XIndexAccess> byIndex(sheets, UNO_QUERY_THROW);
        range.set(byIndex->getByIndex(0), UNO_QUERY_THROW);
    } else {
        const rtl::OUString name = ToOUString(sheet);
        if (!sheets->hasByName(name)) {
            if (!create)
                throw Error("The workbook has no sheet '" + sheet + "'");
            // The number of sheets is the position behind the last one: with two sheets, at 0 and
            // 1, the new one goes to 2.
            sheets->insertNewByName(name, static_cast<sal_Int16>(sheets->getElementNames().getLength()));
        }
        range.set(sheets->getByName(name), UNO_QUERY_THROW);
    }
    // The position counts from the corner of the range, not of the sheet: "B1" is a range of one
    // cell, whose (0, 0) is B1 itself.
    return range->getCellRangeByName(ToOUString(cell))->getCellByPosition(0, 0);
}

// Writes one value in the form CellContent can read back. The document is needed besides the cell
// because number formats belong to the document and a cell holds only a key to one.
void setCell(const Document& document, const Reference<css::table::XCell>& cell, const Variant& value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Omitted:
        // A new cell is empty already, but the caller has looked it up by now, so a value of this
        // kind still creates its sheet.
        return;
    case Variant::Kind::String:
        // Set as text, the string is not parsed: "12" stays text and "=A1" does not become a
        // formula.
        Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ToOUString(value.toString()));
        return;
    case Variant::Kind::Bool: {
        // A logical value: 1 or 0 in the boolean number format (the .xls export keeps only the number).
        cell->setValue(value.toBool() ? 1.0 : 0.0);
        // The default locale asks for the document's standard logical format, whose key is then
        // put on the cell.
        Reference<css::util::XNumberFormatTypes> types(
            Reference<css::util::XNumberFormatsSupplier>(document, UNO_QUERY_THROW)->getNumberFormats(),
            UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)
            ->setPropertyValue("NumberFormat",
                               Any(types->getStandardFormat(css::util::NumberFormat::LOGICAL, css::lang::Locale())));
        return;
    }
    default:
        // The remaining kinds are stored as plain numbers, with the cell's format left as it is.
        cell->setValue(value.toDouble());
    }
}

// True when the cell shows its number as TRUE or FALSE.
bool isLogical(const Document& document, const Reference<css::table::XCell>& cell)
{
    // Goes from the key on the cell to the format in the document, and from there to the format's
    // type.
    sal_Int32 key = 0;
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>= key;
    const auto formats = Reference<css::util::XNumberFormatsSupplier>(document, UNO_QUERY_THROW)->getNumberFormats();
    sal_Int16 type = 0;
    formats->getByKey(key)->getPropertyValue("Type") >>= type;
    // The type is a set of bits, and a user-defined format has a further bit set, so the logical
    // bit is masked out rather than compared for equality.
    return (type & css::util::NumberFormat::LOGICAL) != 0;
}

} // namespace

// Creates the file in one go: first the name of the first sheet, then the cells in the order
// given, then the store. A later value for the same cell overwrites an earlier one.
void CreateWorkbook(lo::AuthoringOffice& office, const std::string& path, const std::vector<CellValue>& cells)
{
    lo::WithInstance(office.pool(), [&](OfficeInstance& instance) {
        const Document document = lo::NewSpreadsheet(instance);
        instance.guard([&] {
            // The new document's own sheet takes the first sheet name; later names are added behind it.
            for (const CellValue& value : cells) {
                if (value.sheet.empty())
                    continue;
                Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY_THROW);
                Reference<css::container::XIndexAccess> sheets(spreadsheet->getSheets(), UNO_QUERY_THROW);
                // Renaming must come before the cells are written, or cellOf would add a second
                // sheet and leave the default one in front. For cells on "" and then "Data", the
                // first sheet becomes "Data" and takes both; a later "More" is added behind it.
                Reference<css::container::XNamed>(sheets->getByIndex(0), UNO_QUERY_THROW)
                    ->setName(ToOUString(value.sheet));
                break;
            }
            for (const CellValue& value : cells)
                setCell(document, cellOf(document, value.sheet, value.cell, true), value.value);
            lo::StoreDocument(document, path, lo::ChooseSaveFilter(path, SaveFormat::Own, "calc8"));
        });
    });
}

// Gives the text the cell displays, so a number comes back as its format shows it: 0.5 formatted
// as a percentage reads as "50%". CellContent gives the value itself.
std::string CellText(lo::AuthoringOffice& office, const std::string& path, const std::string& sheet,
                     const std::string& cell)
{
    return lo::WithInstance(office.pool(), [&](OfficeInstance& instance) {
        // Opening comes first, since the document is then reached as the active workbook.
        instance.open(path);
        return instance.guard([&] {
            return ToUtf8(Reference<css::text::XText>(
                              cellOf(instance.document(instance.activeWorkbook()), sheet, cell, false), UNO_QUERY_THROW)
                              ->getString());
        });
    });
}

// Gives the cell's value with its kind: empty, text, logical or number. A formula counts as its
// result, not as its source text.
Variant CellContent(lo::AuthoringOffice& office, const std::string& path, const std::string& sheet,
                    const std::string& cell)
{
    return lo::WithInstance(office.pool(), [&](OfficeInstance& instance) {
        instance.open(path);
        return instance.guard([&] {
            const auto c = cellOf(instance.document(instance.activeWorkbook()), sheet, cell, false);
            // Asked before the switch, because the office has no cell type for logical values:
            // TRUE is the number 1 and would come back as 1.0. Text is left out, as a number
            // format does not change what a text cell holds.
            if (isLogical(instance.document(instance.activeWorkbook()), c) &&
                c->getType() != css::table::CellContentType_TEXT)
                return Variant(c->getValue() != 0);
            switch (c->getType()) {
            case css::table::CellContentType_EMPTY:
                return Variant();
            case css::table::CellContentType_TEXT:
                return Variant(ToUtf8(Reference<css::text::XText>(c, UNO_QUERY_THROW)->getString()));
            case css::table::CellContentType_FORMULA: {
                // A formula's cell type does not tell what it yields, so the result type is asked
                // for separately. =A1&"x" gives a string and is read as text; other results are
                // read as numbers. Without an answer the 0 stays and the number is taken.
                sal_Int32 resultType = 0;
                Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>=
                    resultType;
                if (resultType == css::sheet::FormulaResult::STRING)
                    return Variant(ToUtf8(Reference<css::text::XText>(c, UNO_QUERY_THROW)->getString()));
                return Variant(c->getValue());
            }
            default:
                return Variant(c->getValue());
            }
        });
    });
}

// Gives the names in the order of the sheets, so the first is the sheet that an empty sheet name
// means to the other functions.
std::vector<std::string> SheetNames(lo::AuthoringOffice& office, const std::string& path)
{
    return lo::WithInstance(office.pool(), [&](OfficeInstance& instance) {
        instance.open(path);
        return instance.guard([&] {
            std::vector<std::string> names;
            Reference<css::sheet::XSpreadsheetDocument> spreadsheet(instance.document(instance.activeWorkbook()),
                                                                    UNO_QUERY_THROW);
            // UNO sequences count with a signed 32-bit length, hence the index type. The names are
            // copied into UTF-8 strings while still inside the guard.
            const auto elements = spreadsheet->getSheets()->getElementNames();
            for (sal_Int32 i = 0; i < elements.getLength(); ++i)
                names.push_back(ToUtf8(elements[i]));
            return names;
        });
    });
}

} // namespace zarododi::test
