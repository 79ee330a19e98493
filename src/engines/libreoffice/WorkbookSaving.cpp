// Saving a workbook of an instance under a path: the checks and refusals before the office writes it, and what
// is done to the written file so that it holds what Excel would have saved.
#include "engines/libreoffice/WorkbookSaving.h"

#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/FormatLimits.h"
#include "engines/libreoffice/ProjectModules.h"
#include "engines/libreoffice/SheetKindCheck.h"
#include "engines/libreoffice/StoreFidelity.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookFunctions.h"
#include "engines/libreoffice/WorkbookStore.h"
#include "formats/DocumentPropertiesFile.h"
#include "formats/VbaFormatError.h"
#include "formats/VbaProjectOrder.h"
#include "formats/VbaProjectTransfer.h"

#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/io/IOException.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

Reference<css::document::XDocumentProperties> DocumentPropertiesOf(const OfficeInstance::Document& document)
{
    return Reference<css::document::XDocumentPropertiesSupplier>(document, UNO_QUERY_THROW)->getDocumentProperties();
}

namespace {

constexpr const char* PlaceholderModule = "ZarododiProjectPlace";

constexpr const char* CodeChangedNote =
    "The macro changed the workbook's VBA code: the result holds the office's text of its modules, which may differ "
    "from Excel's (one-line procedures, Static procedures, attribute lines)";

// A workbook saved over its own file with nothing changed but its document properties: they are written
// into the file, which keeps every other byte (the office would write the whole workbook anew).
void writePropertiesIntoFile(OfficeInstance& instance, WorkbookId workbook, const std::string& path)
{
    const formats::DocumentPropertyValues values = instance.guard([&] {
        const auto properties = DocumentPropertiesOf(instance.document(workbook));
        return formats::DocumentPropertyValues{ToUtf8(properties->getTitle()), ToUtf8(properties->getAuthor()),
                                               ToUtf8(properties->getDescription())};
    });
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        throw Error("'" + path + "' cannot be read: " + error.message());
    std::string written;
    try {
        written = formats::WithDocumentProperties(bytes, values);
    } catch (const formats::VbaFormatError& e) {
        throw Error("The properties of '" + path + "' cannot be written: " + e.what());
    } catch (const Error& e) {
        throw Error("The properties of '" + path + "' cannot be written: " + e.what());
    }
    if (written == bytes)
        return;
    if (const std::error_code error = ReplaceWholeFile(path, written))
        throw Error("'" + path + "' cannot be saved: " +
                    (error == std::errc::permission_denied ? std::string("the file is read-only") : error.message()));
}
} // namespace

std::string SaveWorkbookAs(OfficeInstance& instance, WorkbookId workbook, const std::string& target, SaveFormat format)
{
    if (instance.onlyPropertiesSet(workbook) && PathKey(target) == PathKey(instance.pathOf(workbook))) {
        writePropertiesIntoFile(instance, workbook, target);
        return {};
    }
    return instance.bounded(instance.storeSeconds(), [&] {
        return instance.guard([&] {
            const auto document = instance.document(workbook);
            const std::string filter = ChooseSaveFilter(target, format, [&] { return LoadedFilter(document); });
            const std::string source = instance.pathOf(workbook);
            RefuseSheetKindLoss(instance.process().context(), document, source);
            RefuseCellsTheFormatCannotHold(document, filter, source, target);
            // The office writes the project as its import rewrote it, in an order of its own. Unless a macro
            // changed the workbook's code, the result gets the source file's project as stored there; otherwise
            // the office's project in the workbook's order. The source file is read once, for that and for the
            // cells that call its functions.
            // Code known to be as loaded, and loaded as none, needs no look at the library.
            const bool steady = instance.codeKnownAsLoaded(workbook);
            std::optional<VbaLibrary> library;
            if (!steady || instance.loadedWithCode(workbook))
                library = VbaLibraryOf(document);
            const bool codeChanged = !steady && !instance.codeAsLoaded(workbook, *library);
            const bool loadedWithCode = !source.empty() && instance.loadedWithCode(workbook);
            std::optional<std::string> sourceBytes;
            if (!source.empty() && (loadedWithCode || !codeChanged)) {
                sourceBytes.emplace();
                if (const std::error_code error = ReadWholeFile(source, *sourceBytes))
                    throw Error("The workbook '" + source + "' cannot be read: " + error.message());
            }
            if (loadedWithCode)
                if (const auto project = formats::ParseVbaProject(*sourceBytes, source))
                    RefuseUncomputedWorkbookFunctions(document, WorkbookFunctionNames(*project), source);
            if (codeChanged)
                sourceBytes.reset();
            std::vector<std::string> order;
            if (library)
                for (const ProjectModule& module : ProjectModulesOf(*library, source))
                    order.push_back(module.name);
            PrepareForExcelStore(document, filter, source.empty() ? target : source,
                                 instance.viewNeededForStore(workbook));
            try {
                StoreDocument(document, target, filter, [&](const std::string& written) {
                    if (sourceBytes && FilterKeepsMacros(filter) && !formats::FileHoldsVbaProject(written) &&
                        formats::HoldsVbaProject(*sourceBytes)) {
                        // The office writes no project whose modules hold no code (document modules with nothing
                        // but their attributes). With a module of one comment line it writes one, with everything
                        // a workbook needs to have it; the source's project then takes its place.
                        AddVbaModule(document, PlaceholderModule, "' The workbook's project is written in its place.");
                        instance.noteCodeChanged(workbook);
                        WriteDocumentFile(document, written, filter, target);
                    }
                    if (!sourceBytes || !formats::GiveSourceProject(written, *sourceBytes, source))
                        formats::PutModulesInOrder(written, order);
                });
            } catch (const css::io::IOException& e) {
                throw Error("The result could not be written to '" + target + "': " + ExceptionText(e));
            }
            return codeChanged && FilterKeepsMacros(filter) ? std::string(CodeChangedNote) : std::string();
        });
    });
}

} // namespace zarododi::lo
