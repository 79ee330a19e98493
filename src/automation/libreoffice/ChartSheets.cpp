/*
 * Finds the chart sheets of a workbook by reading its zip parts directly, and stops a save that
 * would turn them into worksheets. The relations part tells which relation ids lead to chart
 * sheets, and the workbook part tells which sheet names carry those ids. The file has to be
 * consulted because the loaded document shows such a sheet as a worksheet.
 */
#include "automation/libreoffice/ChartSheets.h"

#include "automation/libreoffice/UnoSupport.h"
#include "core/Error.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>

#include <regex>
#include <set>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace {

// A missing part reads as empty text, in which the callers' patterns find nothing, so it leads to
// no names and not to an error.
std::string readPart(const Reference<css::container::XNameAccess>& archive, const char* name)
{
    Reference<css::io::XInputStream> stream;
    if (!archive->hasByName(rtl::OUString::createFromAscii(name)) ||
        !(archive->getByName(rtl::OUString::createFromAscii(name)) >>= stream) || !stream.is())
        return {};
    std::string text;
    css::uno::Sequence<sal_Int8> chunk;
    // readBytes returns 0 only at the end of the stream; a short chunk is appended with its real
    // length.
    while (stream->readBytes(chunk, 65536) > 0)
        text.append(reinterpret_cast<const char*>(chunk.getConstArray()), static_cast<std::size_t>(chunk.getLength()));
    stream->closeInput();
    return text;
}

// The pattern needs one capture group, which holds the attribute's value; no match gives an empty
// string.
std::string attribute(const std::string& element, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(element, match, std::regex(pattern)) ? match[1].str() : std::string();
}

std::string unescapeXml(std::string text)
{
    // The ampersand comes last: "&amp;lt;" must become "&lt;", and would end as "<" if "&amp;"
    // were replaced first.
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), character);
    return text;
}

} // namespace

std::vector<std::string> ChartSheetNames(const Reference<css::uno::XComponentContext>& context, const std::string& path)
{
    Reference<css::container::XNameAccess> archive;
    try {
        const css::uno::Any arguments[] = {css::uno::Any(FileUrl(path))};
        archive.set(
            context->getServiceManager()->createInstanceWithArgumentsAndContext(
                "com.sun.star.packages.zip.ZipFileAccess", css::uno::Sequence<css::uno::Any>(arguments, 1), context),
            UNO_QUERY);
    } catch (const css::uno::Exception&) {
        return {}; // not a zip archive: not an Excel 2007 workbook
    }
    if (!archive.is())
        return {};
    std::set<std::string> chartRelations;
    const std::string relations = readPart(archive, "xl/_rels/workbook.xml.rels");
    // The word boundary keeps the enclosing Relationships element from matching; the optional
    // prefix allows for a namespace.
    const std::regex relationship("<(?:\\w+:)?Relationship\\b[^>]*>");
    // The quote in the searched text ties "/chartsheet" to the end of an attribute value. The ids
    // found, such as rId3, link to the workbook part.
    for (auto it = std::sregex_iterator(relations.begin(), relations.end(), relationship); it != std::sregex_iterator();
         ++it)
        if (it->str().find("/chartsheet\"") != std::string::npos)
            chartRelations.insert(attribute(it->str(), "\\bId=\"([^\"]*)\""));
    std::vector<std::string> names;
    if (chartRelations.empty())
        return names;
    const std::string workbook = readPart(archive, "xl/workbook.xml");
    const std::regex sheet("<(?:\\w+:)?sheet\\b[^>]*>");
    // The id is accepted under any namespace prefix, as in r:id="rId3"; sheetId does not match,
    // since it has no colon. Walking the elements in turn keeps the workbook's order.
    for (auto it = std::sregex_iterator(workbook.begin(), workbook.end(), sheet); it != std::sregex_iterator(); ++it)
        if (chartRelations.count(attribute(it->str(), "\\b\\w+:id=\"([^\"]*)\"")))
            names.push_back(unescapeXml(attribute(it->str(), "\\bname=\"([^\"]*)\"")));
    return names;
}

void RefuseChartSheetLoss(const Reference<css::uno::XComponentContext>& context,
                          const Reference<css::lang::XComponent>& document, const std::string& sourcePath)
{
    // A document without a source file has no chart sheets to lose.
    if (sourcePath.empty())
        return;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    if (!spreadsheet.is())
        return;
    const auto sheets = spreadsheet->getSheets();
    // The file must still be as it was loaded, so this has to run before the save overwrites it. A
    // chart sheet deleted from the document since then does not block the save.
    for (const std::string& name : ChartSheetNames(context, sourcePath))
        if (sheets->hasByName(ToOUString(name)))
            throw Error("'" + sourcePath + "' cannot be saved without loss: its chart sheet '" + name +
                        "' would become a worksheet, since LibreOffice has no chart sheets");
}

} // namespace zarododi::lo
