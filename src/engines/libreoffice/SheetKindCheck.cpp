/*
 * Finds the sheets of a workbook file that are not worksheets and stops a save that would turn
 * them into worksheets. The list comes from facts read ahead if there are some, else from the
 * file's bytes, and only when neither gives an answer from the office's own zip and compound file
 * services. The check then asks the loaded document whether a sheet of such a name is still there,
 * and throws at the first one found.
 */
#include "engines/libreoffice/SheetKindCheck.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/SourceFacts.h"
#include "engines/libreoffice/UnoSupport.h"
#include "formats/SpecialSheets.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/embed/OLESimpleStorage.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/ucb/SimpleFileAccess.hpp>

#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace {

// readBytes sets the chunk to the length it really read, so the last, shorter chunk is appended
// correctly; a count of 0 is the end of the stream.
std::string readAll(const Reference<css::io::XInputStream>& stream)
{
    std::string text;
    css::uno::Sequence<sal_Int8> chunk;
    while (stream->readBytes(chunk, 65536) > 0)
        text.append(reinterpret_cast<const char*>(chunk.getConstArray()), static_cast<std::size_t>(chunk.getLength()));
    stream->closeInput();
    return text;
}

// A part that is absent or is not a stream gives an empty text, so the caller cannot tell it from
// an empty part.
std::string readPart(const Reference<css::container::XNameAccess>& archive, const char* name)
{
    Reference<css::io::XInputStream> stream;
    if (!archive->hasByName(rtl::OUString::createFromAscii(name)) ||
        !(archive->getByName(rtl::OUString::createFromAscii(name)) >>= stream) || !stream.is())
        return {};
    return readAll(stream);
}

std::vector<formats::SpecialSheet> specialSheetsOfCompoundFile(const Reference<css::uno::XComponentContext>& context,
                                                               const std::string& path)
{
    try {
        const auto file = css::ucb::SimpleFileAccess::create(context)->openFileRead(FileUrl(path));
        const auto storage = css::embed::OLESimpleStorage::createFromInputStream(context, file, true);
        Reference<css::io::XInputStream> stream;
        // A compound file without this stream, such as a text document in the same container
        // format, has no sheets to report.
        if (!storage->hasByName("Workbook") || !(storage->getByName("Workbook") >>= stream) || !stream.is())
            return {};
        return formats::SpecialSheetsOfBiffGlobals(readAll(stream));
    } catch (const css::uno::Exception&) {
        return {}; // not a compound file: not an Excel 97 workbook
    }
}

// The file's bytes, nothing when they cannot be read.
std::optional<std::string> bytesOf(const std::string& path)
{
    std::string content;
    if (ReadWholeFile(path, content))
        return std::nullopt;
    return content;
}

} // namespace

std::vector<formats::SpecialSheet> SpecialSheetsOfFile(const Reference<css::uno::XComponentContext>& context,
                                                       const std::string& path)
{
    // Stays unset while no reader has given an answer. A list that is set but empty is an answer
    // too, and ends the search without a call to the office.
    std::optional<std::vector<formats::SpecialSheet>> sheets;
    if (const auto facts = SourceFactsReadAhead(path))
        sheets = facts->specialSheets;
    else if (const auto bytes = bytesOf(path))
        sheets = formats::SpecialSheetsOfBytes(*bytes);
    if (sheets)
        return std::move(*sheets);
    // The office's services are tried in turn: an exception while the file is opened as a zip
    // archive is what leads on to the compound file reader.
    Reference<css::container::XNameAccess> archive;
    try {
        const css::uno::Any arguments[] = {css::uno::Any(FileUrl(path))};
        archive.set(
            context->getServiceManager()->createInstanceWithArgumentsAndContext(
                "com.sun.star.packages.zip.ZipFileAccess", css::uno::Sequence<css::uno::Any>(arguments, 1), context),
            UNO_QUERY);
    } catch (const css::uno::Exception&) {
        return specialSheetsOfCompoundFile(context, path); // not a zip archive
    }
    if (!archive.is())
        return {};
    // The package reader asks for the parts by name through this callback, so only those it needs
    // are unpacked.
    return formats::SpecialSheetsOfPackage([&](const char* name) { return readPart(archive, name); });
}

void RefuseSheetKindLoss(const Reference<css::uno::XComponentContext>& context,
                         const Reference<css::lang::XComponent>& document, const std::string& sourcePath)
{
    if (sourcePath.empty())
        return;
    // The file is read first: most have no such sheet, and the office is then asked nothing.
    const auto specials = SpecialSheetsOfFile(context, sourcePath);
    if (specials.empty())
        return;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    if (!spreadsheet.is())
        return;
    // The names from the file are looked up in the document as it is now: a chart sheet deleted
    // since loading is not found and does not block the save.
    const auto sheets = spreadsheet->getSheets();
    for (const auto& special : specials)
        if (sheets->hasByName(ToOUString(special.name)))
            throw Error("'" + sourcePath + "' cannot be saved without loss: its " + special.kind + " '" + special.name +
                        "' would become a worksheet, since LibreOffice has worksheets only");
}

} // namespace zarododi::lo
