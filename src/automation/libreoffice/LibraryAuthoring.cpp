/*
 * Creates and reads workbooks through LibreOffice: macro libraries from module sources, plain
 * workbooks from lists of cell values, and cell contents and sheet names read back from a file.
 * Each such operation runs inside withInstance on a fresh instance from one shared pool, so no
 * workbook stays open between calls and results pass through files or plain values. Calls on a
 * document run inside the instance's guard, and cellOf finds the cell for writers and readers
 * alike. Turning exported module files into sources needs no office.
 */
#include "automation/libreoffice/LibraryAuthoring.h"
#include "core/PathRules.h"

#include "automation/VbaSourceText.h"
#include "automation/libreoffice/DocumentBasic.h"
#include "automation/libreoffice/EngineFactory.h"
#include "automation/libreoffice/OfficeInstance.h"
#include "automation/libreoffice/OfficePool.h"
#include "automation/libreoffice/UnoSupport.h"
#include "automation/libreoffice/VbaProjectOrder.h"
#include "automation/libreoffice/WorkbookStore.h"
#include "core/Error.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/script/ModuleInfo.hpp>
#include <com/sun/star/script/ModuleType.hpp>
#include <com/sun/star/script/vba/XVBACompatibility.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>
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

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarododi::lo {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

using Document = OfficeInstance::Document;

// Does work on a document-free instance of the office's pool and quits it, also when the work fails.
template <class F> auto withInstance(const std::shared_ptr<OfficePool>& pool, F&& work)
{
    auto instance = std::make_shared<OfficeInstance>(pool);
    try {
        // Work that returns nothing needs a branch of its own, since a variable cannot hold a void
        // result.
        if constexpr (std::is_void_v<decltype(work(*instance))>) {
            work(*instance);
            instance->quit();
        } else {
            // The result outlives the instance, so work has to return plain values such as
            // strings, never references into the office.
            auto result = work(*instance);
            instance->quit();
            return result;
        }
    } catch (...) {
        // A failure of quit in the block above also lands here, so quit can be called a second
        // time. The bare throw passes the first exception on with its type intact.
        instance->quit();
        throw;
    }
}

Document newSpreadsheet(OfficeInstance& instance)
{
    return instance.guard([&] {
        Reference<css::frame::XComponentLoader> loader(instance.process().desktop(), UNO_QUERY_THROW);
        // Hidden also for new documents: a visible one brings the headless office down.
        return Document(loader->loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                     Properties({Property("Hidden", Any(true))})));
    });
}

// Finds a cell by sheet name and address. An empty sheet name means the first sheet. With create
// set, a missing sheet is added, as a writer needs; without it, a missing sheet is an error, so
// that a reader does not report an empty cell for a mistyped name.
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
            // The position equals the number of sheets, which is one past the last: with two
            // sheets the new one goes in at index 2.
            sheets->insertNewByName(name, static_cast<sal_Int16>(sheets->getElementNames().getLength()));
        }
        range.set(sheets->getByName(name), UNO_QUERY_THROW);
    }
    // The position is relative to the range, so an address such as B2:C5 gives its top left cell,
    // B2.
    return range->getCellRangeByName(ToOUString(cell))->getCellByPosition(0, 0);
}

void setCell(const Document& document, const Reference<css::table::XCell>& cell, const Variant& value)
{
    switch (value.kind()) {
    // Nothing is written, and what the cell holds stays. In createWorkbook the sheet still comes
    // into being, because cellOf has run by then.
    case Variant::Kind::Empty:
    case Variant::Kind::Omitted:
        return;
    case Variant::Kind::String:
        // setString stores the text as it is: "007" stays text and does not become the number 7.
        Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ToOUString(value.toString()));
        return;
    case Variant::Kind::Bool: {
        // A logical value: 1 or 0 in the boolean number format (the .xls export keeps only the number).
        cell->setValue(value.toBool() ? 1.0 : 0.0);
        Reference<css::util::XNumberFormatTypes> types(
            Reference<css::util::XNumberFormatsSupplier>(document, UNO_QUERY_THROW)->getNumberFormats(),
            UNO_QUERY_THROW);
        // The key is valid only within the formats of the document it came from, which is why the
        // document is passed along with the cell.
        Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)
            ->setPropertyValue("NumberFormat",
                               Any(types->getStandardFormat(css::util::NumberFormat::LOGICAL, css::lang::Locale())));
        return;
    }
    default:
        cell->setValue(value.toDouble());
    }
}

// True when the cell shows its number as TRUE or FALSE.
bool isLogical(const Document& document, const Reference<css::table::XCell>& cell)
{
    sal_Int32 key = 0;
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>= key;
    const auto formats = Reference<css::util::XNumberFormatsSupplier>(document, UNO_QUERY_THROW)->getNumberFormats();
    sal_Int16 type = 0;
    // The type is a set of bits. A user-defined logical format also carries the DEFINED bit, so
    // comparing for equality would miss it.
    formats->getByKey(key)->getPropertyValue("Type") >>= type;
    return (type & css::util::NumberFormat::LOGICAL) != 0;
}

std::string readFile(const std::string& path)
{
    // Binary mode leaves the line ends as they are in the file for SplitLines to deal with. An
    // empty file gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("The module file '" + path + "' cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Strips what an export adds around the code. The lines VERSION 1.0 CLASS, BEGIN, MultiUse = -1,
// END, an Attribute line and Dim x come out as Dim x alone. Text without a header loses only its
// attribute lines.
std::string ModuleCodeFromExport(const std::string& exported)
{
    const std::vector<std::string> lines = SplitLines(exported);
    std::size_t i = 0;
    // A class module starts with a header block: VERSION 1.0 CLASS / BEGIN / ... / END.
    if (!lines.empty() && LineStartsWithKeyword(lines[0], "VERSION")) {
        i = 1;
        if (i < lines.size() && LineStartsWithKeyword(lines[i], "BEGIN")) {
            // Stops at the first line starting with END, and the step after it passes that line.
            // If there is none, the rest of the text counts as header and the code comes out
            // empty.
            while (i < lines.size() && !LineStartsWithKeyword(lines[i], "END"))
                ++i;
            if (i < lines.size())
                ++i;
        }
    }
    std::string code;
    // Attribute lines are dropped wherever they stand, since procedures can carry their own in the
    // middle of the code. Each line kept ends in a line feed, the last one too.
    for (; i < lines.size(); ++i) {
        if (IsAttributeLine(lines[i]))
            continue;
        code += lines[i];
        code += '\n';
    }
    return code;
}

VbaModuleSource ReadModuleFile(const std::string& path)
{
    const std::filesystem::path file(path);
    VbaModuleSource module;
    // The name comes from the file, not from a VB_Name attribute in it: Tools.bas gives a standard
    // module Tools. Any extension other than .cls, in whatever letter case, also means a standard
    // module.
    module.name = file.stem().string();
    module.code = ModuleCodeFromExport(readFile(path));
    module.kind = SameTextIgnoringCase(file.extension().string(), ".cls") ? VbaModuleSource::Kind::Class
                                                                          : VbaModuleSource::Kind::Standard;
    return module;
}

AuthoringOffice::AuthoringOffice(LibreOfficeEngineOptions options)
{
    // Set whatever the caller asked for: every operation here makes its own instance, and reuse
    // lets them share an office process.
    options.reuseProcess = true;
    pool_ = std::make_shared<OfficePool>(std::move(options));
}

AuthoringOffice::~AuthoringOffice() = default;

AutomationFactory AuthoringOffice::factory() const
{
    // Engines made by this factory draw on the same pool as the authoring methods.
    return FactoryOnPool(pool_);
}

void AuthoringOffice::createLibrary(const std::string& path, const std::vector<VbaModuleSource>& modules,
                                    LibraryFormat format)
{
    withInstance(pool_, [&](OfficeInstance& instance) {
        const Document document = newSpreadsheet(instance);
        instance.guard([&] {
            const auto libraries = BasicLibrariesOf(document);
            Reference<css::script::vba::XVBACompatibility> vba(libraries, UNO_QUERY_THROW);
            vba->setVBACompatibilityMode(true);
            // Without the project name and the module infos no VBA project is written.
            vba->setProjectName("VBAProject");
            Reference<css::container::XNameContainer> project(libraries->createLibrary("VBAProject"), UNO_QUERY_THROW);
            Reference<css::script::vba::XVBAModuleInfo> infos(project, UNO_QUERY_THROW);
            for (const VbaModuleSource& module : modules) {
                const rtl::OUString name = ToOUString(module.name);
                // A second module of the same name fails here, since insertByName does not replace
                // an existing element. The module info goes in under the same name, which ties the
                // kind to the code.
                project->insertByName(name, Any(ToOUString(module.code)));
                css::script::ModuleInfo info;
                info.ModuleType = module.kind == VbaModuleSource::Kind::Class ? css::script::ModuleType::CLASS
                                                                              : css::script::ModuleType::NORMAL;
                infos->insertModuleInfo(name, info);
            }
            // The format alone picks the filter; the extension of the path is not consulted.
            StoreDocument(document, path, format == LibraryFormat::Xlsm ? "Calc MS Excel 2007 VBA XML" : "MS Excel 97");
        });
    });
    // The office writes the modules in an order of its own (newer versions by their names' hashes).
    std::vector<std::string> names;
    for (const VbaModuleSource& module : modules)
        names.push_back(module.name);
    // Runs after the instance has quit, when the office is done with the file. The order of the
    // modules argument becomes the order in the file.
    PutModulesInOrder(path, names);
}

void AuthoringOffice::createWorkbook(const std::string& path, const std::vector<CellValue>& cells)
{
    withInstance(pool_, [&](OfficeInstance& instance) {
        const Document document = newSpreadsheet(instance);
        instance.guard([&] {
            // The new document's own sheet takes the first sheet name; later names are added behind it.
            for (const CellValue& value : cells) {
                // For cells on the sheets "", "Data" and "More", the first sheet is renamed Data,
                // the cell without a sheet name lands there too, and More is added behind it.
                // Without the renaming, an unused default sheet would stay in front.
                if (value.sheet.empty())
                    continue;
                Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY_THROW);
                Reference<css::container::XIndexAccess> sheets(spreadsheet->getSheets(), UNO_QUERY_THROW);
                Reference<css::container::XNamed>(sheets->getByIndex(0), UNO_QUERY_THROW)
                    ->setName(ToOUString(value.sheet));
                break;
            }
            // Values are written in list order, so a later entry for the same cell replaces an
            // earlier one.
            for (const CellValue& value : cells)
                setCell(document, cellOf(document, value.sheet, value.cell, true), value.value);
            // A new document was not loaded through any filter, so the office's own format, calc8,
            // stands in for the loaded one.
            StoreDocument(document, path, ChooseSaveFilter(path, Variant::omitted(), "calc8"));
        });
    });
}

std::string AuthoringOffice::cellText(const std::string& path, const std::string& sheet, const std::string& cell)
{
    return withInstance(pool_, [&](OfficeInstance& instance) {
        instance.open(path);
        return instance.guard([&] {
            // Gives the text as the cell displays it: 0.5 in the format 0% reads as 50%. The
            // instance is new, so the active workbook is the one just opened.
            return ToUtf8(Reference<css::text::XText>(
                              cellOf(instance.document(instance.activeWorkbook()), sheet, cell, false), UNO_QUERY_THROW)
                              ->getString());
        });
    });
}

Variant AuthoringOffice::cellValue(const std::string& path, const std::string& sheet, const std::string& cell)
{
    return withInstance(pool_, [&](OfficeInstance& instance) {
        instance.open(path);
        return instance.guard([&] {
            const auto c = cellOf(instance.document(instance.activeWorkbook()), sheet, cell, false);
            // Has to come before the switch: a logical value is stored as 1 or 0 and would
            // otherwise be returned as a number. A text cell can have the logical format as well,
            // so it is left to the switch.
            if (isLogical(instance.document(instance.activeWorkbook()), c) &&
                c->getType() != css::table::CellContentType_TEXT)
                return Variant(c->getValue() != 0);
            switch (c->getType()) {
            case css::table::CellContentType_EMPTY:
                return Variant();
            case css::table::CellContentType_TEXT:
                return Variant(ToUtf8(Reference<css::text::XText>(c, UNO_QUERY_THROW)->getString()));
            case css::table::CellContentType_FORMULA: {
                // Stays 0 if the property gives no number, and the formula's result is then read
                // as a number.
                sal_Int32 resultType = 0;
                Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>=
                    resultType;
                // The cell type says only that there is a formula, so the result type decides
                // between text and number. Reading a text result with getValue would lose the
                // text.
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

std::vector<std::string> AuthoringOffice::sheetNames(const std::string& path)
{
    return withInstance(pool_, [&](OfficeInstance& instance) {
        instance.open(path);
        return instance.guard([&] {
            std::vector<std::string> names;
            Reference<css::sheet::XSpreadsheetDocument> spreadsheet(instance.document(instance.activeWorkbook()),
                                                                    UNO_QUERY_THROW);
            const auto elements = spreadsheet->getSheets()->getElementNames();
            // The names are copied into plain strings here, while the workbook is still open,
            // because withInstance quits the instance before it returns them.
            for (sal_Int32 i = 0; i < elements.getLength(); ++i)
                names.push_back(ToUtf8(elements[i]));
            return names;
        });
    });
}

} // namespace zarododi::lo
