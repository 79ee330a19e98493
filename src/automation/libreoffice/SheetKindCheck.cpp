#include "automation/libreoffice/SheetKindCheck.h"

#include "automation/libreoffice/UnoSupport.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "formats/CompoundFile.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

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

std::string readAll(const Reference<css::io::XInputStream>& stream)
{
    std::string text;
    css::uno::Sequence<sal_Int8> chunk;
    while (stream->readBytes(chunk, 65536) > 0)
        text.append(reinterpret_cast<const char*>(chunk.getConstArray()), static_cast<std::size_t>(chunk.getLength()));
    stream->closeInput();
    return text;
}

std::string readPart(const Reference<css::container::XNameAccess>& archive, const char* name)
{
    Reference<css::io::XInputStream> stream;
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
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), character);
    return text;
}

// A member of a zip workbook by name; empty when there is none.
using PartReader = std::function<std::string(const char* name)>;

std::vector<formats::SpecialSheet> specialSheetsOfArchive(const PartReader& readPart)
{
    static const std::pair<const char*, const char*> kinds[] = {{"/chartsheet\"", "chart sheet"},
                                                                {"/xlMacrosheet\"", "Excel 4 macro sheet"},
                                                                {"/xlIntlMacrosheet\"", "Excel 4 macro sheet"},
                                                                {"/dialogsheet\"", "dialog sheet"}};
    std::map<std::string, std::string> kindOfRelation;
    const std::string relations = readPart("xl/_rels/workbook.xml.rels");
    const std::regex relationship("<(?:\\w+:)?Relationship\\b[^>]*>");
    for (auto it = std::sregex_iterator(relations.begin(), relations.end(), relationship); it != std::sregex_iterator();
         ++it)
        for (const auto& [type, kind] : kinds)
            if (it->str().find(type) != std::string::npos)
                kindOfRelation[attribute(it->str(), "\\bId=\"([^\"]*)\"")] = kind;
    std::vector<formats::SpecialSheet> sheets;
    if (kindOfRelation.empty())
        return sheets;
    const std::string workbook = readPart("xl/workbook.xml");
    const std::regex sheet("<(?:\\w+:)?sheet\\b[^>]*>");
    for (auto it = std::sregex_iterator(workbook.begin(), workbook.end(), sheet); it != std::sregex_iterator(); ++it) {
        const auto kind = kindOfRelation.find(attribute(it->str(), "\\b\\w+:id=\"([^\"]*)\""));
        if (kind != kindOfRelation.end())
            sheets.push_back({unescapeXml(attribute(it->str(), "\\bname=\"([^\"]*)\"")), kind->second});
    }
    return sheets;
}

std::vector<formats::SpecialSheet> specialSheetsOfCompoundFile(const Reference<css::uno::XComponentContext>& context,
                                                               const std::string& path)
{
    try {
        const auto file = css::ucb::SimpleFileAccess::create(context)->openFileRead(FileUrl(path));
        const auto storage = css::embed::OLESimpleStorage::createFromInputStream(context, file, true);
        Reference<css::io::XInputStream> stream;
        if (!storage->hasByName("Workbook") || !(storage->getByName("Workbook") >>= stream) || !stream.is())
            return {};
        return formats::SpecialSheetsOfBiffGlobals(readAll(stream));
    } catch (const css::uno::Exception&) {
        return {}; // not a compound file: not an Excel 97 workbook
    }
}

// The special sheets read here from the file's bytes, without a round trip to the office per read; nothing when
// the file cannot be read or is laid out in a way our readers do not know (the office's readers then look).
std::optional<std::vector<formats::SpecialSheet>> specialSheetsReadHere(const std::string& path)
{
    std::string content;
    if (ReadWholeFile(path, content))
        return std::nullopt;
    try {
        if (formats::ZipArchive::HasSignature(content)) {
            const formats::ZipArchive archive(std::move(content));
            return specialSheetsOfArchive([&](const char* name) { return archive.member(name).value_or(""); });
        }
        if (formats::CompoundFile::HasSignature(content)) {
            const auto workbook = formats::CompoundFile(std::move(content)).stream("Workbook");
            return workbook ? formats::SpecialSheetsOfBiffGlobals(*workbook) : std::vector<formats::SpecialSheet>{};
        }
        return std::vector<formats::SpecialSheet>{}; // neither zip nor compound file: no Excel workbook
    } catch (const formats::VbaFormatError&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<formats::SpecialSheet> SpecialSheetsOfFile(const Reference<css::uno::XComponentContext>& context,
                                                       const std::string& path)
{
    if (auto sheets = specialSheetsReadHere(path))
        return std::move(*sheets);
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
    return specialSheetsOfArchive([&](const char* name) { return readPart(archive, name); });
}

void RefuseSheetKindLoss(const Reference<css::uno::XComponentContext>& context,
                         const Reference<css::lang::XComponent>& document, const std::string& sourcePath)
{
    if (sourcePath.empty())
        return;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    if (!spreadsheet.is())
        return;
    const auto sheets = spreadsheet->getSheets();
    for (const auto& special : SpecialSheetsOfFile(context, sourcePath))
        if (sheets->hasByName(ToOUString(special.name)))
            throw Error("'" + sourcePath + "' cannot be saved without loss: its " + special.kind + " '" + special.name +
                        "' would become a worksheet, since LibreOffice has worksheets only");
}

} // namespace zarododi::lo
