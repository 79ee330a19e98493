/*
 * Finds the sheets of an Excel file that are not worksheets and refuses a save that would turn
 * them into worksheets. RefuseSheetKindLoss asks SpecialSheetsOfFile, which tries facts read
 * ahead, then the file's own bytes, and falls back on the office's zip and OLE services when those
 * give no answer. Zip workbooks are judged by their relationship types, compound files by the
 * globals of their "Workbook" stream. An empty list means that no such sheet was found, while an
 * empty optional means that the format could not be read and the next way is to be tried.
 */
#include "automation/libreoffice/SheetKindCheck.h"

#include "automation/libreoffice/CompoundFile.h"
#include "automation/libreoffice/SourceFacts.h"
#include "automation/libreoffice/UnoSupport.h"
#include "automation/libreoffice/VbaFormatError.h"
#include "automation/libreoffice/ZipArchive.h"
#include "core/Error.h"
#include "core/PathRules.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/embed/OLESimpleStorage.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/ucb/SimpleFileAccess.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace {

std::string readAll(const Reference<css::io::XInputStream>& stream)
{
    std::string text;
    css::uno::Sequence<sal_Int8> chunk;
    // Reads in pieces of up to 65536 bytes; the office sets the chunk's length to what it read,
    // and 0 means the end of the stream.
    while (stream->readBytes(chunk, 65536) > 0)
        text.append(reinterpret_cast<const char*>(chunk.getConstArray()), static_cast<std::size_t>(chunk.getLength()));
    stream->closeInput();
    return text;
}

std::string readPart(const Reference<css::container::XNameAccess>& archive, const char* name)
{
    Reference<css::io::XInputStream> stream;
    // A missing member, or one that is not a stream, gives an empty text, in which the searches
    // later find nothing.
    if (!archive->hasByName(rtl::OUString::createFromAscii(name)) ||
        !(archive->getByName(rtl::OUString::createFromAscii(name)) >>= stream) || !stream.is())
        return {};
    return readAll(stream);
}

std::string attribute(const std::string& element, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(element, match, std::regex(pattern)) ? match[1].str() : std::string();
}

std::string unescapeXml(std::string text)
{
    // "&amp;" must come last: "&amp;lt;" stands for the text "&lt;", and decoding the ampersand
    // first would turn it into "<". The search goes on one past each replacement, so a decoded "&"
    // is not decoded again.
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), character);
    return text;
}

// A member of a zip workbook by name; empty when there is none.
using PartReader = std::function<std::string(const char* name)>;

// Joins two parts by relation id. A Relationship with Id="rId3" and a type ending in "/chartsheet"
// maps rId3 to "chart sheet"; a sheet element with name="Q1 &amp; Q2" and r:id="rId3" then gives
// the entry "Q1 & Q2", "chart sheet".
std::vector<SpecialSheet> specialSheetsOfArchive(const PartReader& readPart)
{
    // The leading slash and the closing quote tie the match to the end of an attribute value, so a
    // target such as "chartsheets/sheet1.xml" does not count.
    static const std::pair<const char*, const char*> kinds[] = {{"/chartsheet\"", "chart sheet"},
                                                                {"/xlMacrosheet\"", "Excel 4 macro sheet"},
                                                                {"/xlIntlMacrosheet\"", "Excel 4 macro sheet"},
                                                                {"/dialogsheet\"", "dialog sheet"}};
    std::map<std::string, std::string> kindOfRelation;
    const std::string relations = readPart("xl/_rels/workbook.xml.rels");
    // The word boundary keeps the enclosing Relationships element out, and the optional group
    // admits a namespace prefix. Text and pattern are named variables because the regex iterators
    // refer to both during the loop.
    const std::regex relationship("<(?:\\w+:)?Relationship\\b[^>]*>");
    for (auto it = std::sregex_iterator(relations.begin(), relations.end(), relationship); it != std::sregex_iterator();
         ++it)
        for (const auto& [type, kind] : kinds)
            if (it->str().find(type) != std::string::npos)
                kindOfRelation[attribute(it->str(), "\\bId=\"([^\"]*)\"")] = kind;
    std::vector<SpecialSheet> sheets;
    // Without a special relation no sheet can match, so the workbook part is not read at all.
    if (kindOfRelation.empty())
        return sheets;
    const std::string workbook = readPart("xl/workbook.xml");
    const std::regex sheet("<(?:\\w+:)?sheet\\b[^>]*>");
    for (auto it = std::sregex_iterator(workbook.begin(), workbook.end(), sheet); it != std::sregex_iterator(); ++it) {
        // The prefix before ":id" may be any, since XML leaves its choice to the writer; "sheetId"
        // has no colon and is not taken for it.
        const auto kind = kindOfRelation.find(attribute(it->str(), "\\b\\w+:id=\"([^\"]*)\""));
        if (kind != kindOfRelation.end())
            sheets.push_back({unescapeXml(attribute(it->str(), "\\bname=\"([^\"]*)\"")), kind->second});
    }
    return sheets;
}

std::vector<SpecialSheet> specialSheetsOfCompoundFile(const Reference<css::uno::XComponentContext>& context,
                                                      const std::string& path)
{
    try {
        const auto file = css::ucb::SimpleFileAccess::create(context)->openFileRead(FileUrl(path));
        const auto storage = css::embed::OLESimpleStorage::createFromInputStream(context, file, true);
        Reference<css::io::XInputStream> stream;
        // A compound file without a "Workbook" stream yields an empty list, like one without
        // special sheets.
        if (!storage->hasByName("Workbook") || !(storage->getByName("Workbook") >>= stream) || !stream.is())
            return {};
        return SpecialSheetsOfBiffGlobals(readAll(stream));
    } catch (const css::uno::Exception&) {
        return {}; // not a compound file: not an Excel 97 workbook
    }
}

// The file's bytes, nothing when they cannot be read.
std::optional<std::string> bytesOf(const std::string& path)
{
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::ostringstream bytes;
    // Copying from an empty file sets the fail bit of the output stream only, so an empty file
    // gives an empty string; a file that did not open shows in the state of the input stream.
    bytes << in.rdbuf();
    if (!in || in.bad())
        return std::nullopt;
    return bytes.str();
}

} // namespace

std::optional<std::vector<SpecialSheet>> SpecialSheetsOfBytes(const std::string& content)
{
    try {
        if (ZipArchive::HasSignature(content)) {
            const ZipArchive archive(content);
            // A missing member becomes an empty text here as well, so both readers look alike to
            // specialSheetsOfArchive.
            return specialSheetsOfArchive([&](const char* name) { return archive.member(name).value_or(""); });
        }
        if (CompoundFile::HasSignature(content)) {
            const auto workbook = CompoundFile(content).stream("Workbook");
            return workbook ? SpecialSheetsOfBiffGlobals(*workbook) : std::vector<SpecialSheet>{};
        }
        return std::vector<SpecialSheet>{}; // neither zip nor compound file: no Excel workbook
    } catch (const VbaFormatError&) {
        return std::nullopt;
    }
}

std::vector<SpecialSheet> SpecialSheetsOfFile(const Reference<css::uno::XComponentContext>& context,
                                              const std::string& path)
{
    std::optional<std::vector<SpecialSheet>> sheets;
    // When facts were read ahead, the bytes are not read here; if no list results, the office
    // services below decide.
    if (const auto facts = SourceFactsReadAhead(path))
        sheets = facts->specialSheets;
    else if (const auto bytes = bytesOf(path))
        sheets = SpecialSheetsOfBytes(*bytes);
    if (sheets)
        return std::move(*sheets);
    Reference<css::container::XNameAccess> archive;
    // Creating the service opens the file, so its exception is what tells a zip archive from other
    // files.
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
    return specialSheetsOfArchive([&](const char* name) { return readPart(archive, name); });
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
    // A document that is no spreadsheet has no sheets to lose and passes.
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    if (!spreadsheet.is())
        return;
    const auto sheets = spreadsheet->getSheets();
    // Only names the document still holds count: a chart sheet "Chart1" that is gone from it does
    // not block the save. The first match throws, so the message names one sheet even when several
    // would be changed.
    for (const auto& special : specials)
        if (sheets->hasByName(ToOUString(special.name)))
            throw Error("'" + sourcePath + "' cannot be saved without loss: its " + special.kind + " '" + special.name +
                        "' would become a worksheet, since LibreOffice has worksheets only");
}

} // namespace zarododi::lo
