/*
 * Finds the sheets of a workbook that are not worksheets, in two formats. For a compound file it
 * walks the binary records of the Workbook stream and takes kind and name from each sheet record.
 * For a zip it first maps relationship ids to sheet kinds, then goes through the sheet elements of
 * the workbook part and keeps those whose id is in the map. The entry point for raw bytes picks
 * the way by signature and turns a format error into an empty optional.
 */
#include "formats/SpecialSheets.h"

#include "formats/CompoundFile.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

#include <cstdint>
#include <map>
#include <regex>

namespace zarododi::formats {

namespace {

// The casts keep bytes from 0x80 up from being sign-extended; 85 00 gives 0x0085. The caller makes
// sure that at + 1 lies inside the bytes.
std::uint16_t word(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

std::vector<SpecialSheet> SpecialSheetsOfBiffGlobals(const std::string& stream)
{
    constexpr std::uint16_t Eof = 0x000A;
    constexpr std::uint16_t BoundSheet = 0x0085;
    std::vector<SpecialSheet> sheets;
    // Each record is an id and a data size, two bytes each, followed by the data.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t id = word(stream, at);
        const std::size_t size = word(stream, at + 2);
        // A record that runs past the end stops the walk like the EOF record does; the sheets
        // found so far are kept.
        if (at + 4 + size > stream.size() || id == Eof)
            break;
        const std::string data = stream.substr(at + 4, size);
        // Moves on before the tests below, so that a skipped record cannot stall the loop.
        at += 4 + size;
        if (id != BoundSheet || data.size() < 8)
            continue;
        // Stream position (4 bytes), visibility, kind; the name: length in characters, flags, characters.
        const auto kind = static_cast<unsigned char>(data[5]);
        const std::size_t length = static_cast<unsigned char>(data[6]);
        // Bit 0 of the flags tells two bytes a character from one.
        const bool wide = (static_cast<unsigned char>(data[7]) & 1) != 0;
        std::string name;
        // Stops at the end of the data even when the length claims more: three wide characters
        // need 8 + 6 = 14 bytes.
        for (std::size_t i = 0; i < length && 8 + (i + 1) * (wide ? 2 : 1) <= data.size(); ++i) {
            // A one-byte character is its own code, 0 to 0xFF, so both widths share the UTF-8
            // encoding below: 0xE9 becomes C3 A9.
            const unsigned code = wide ? word(data, 8 + 2 * i) : static_cast<unsigned char>(data[8 + i]);
            if (code < 0x80) {
                name += static_cast<char>(code);
            } else if (code < 0x800) {
                name += static_cast<char>(0xC0 | (code >> 6));
                name += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                name += static_cast<char>(0xE0 | (code >> 12));
                name += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                name += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        // Sheets of other kinds, worksheets (0) among them, are passed over.
        if (kind == 0x02)
            sheets.push_back({name, "chart sheet"});
        else if (kind == 0x01)
            sheets.push_back({name, "Excel 4 macro sheet"});
    }
    return sheets;
}

namespace {

std::string attribute(const std::string& element, const std::string& pattern)
{
    std::smatch match;
    // The pattern must have one group, whose text in the first match is returned; no match gives
    // an empty string.
    return std::regex_search(element, match, std::regex(pattern)) ? match[1].str() : std::string();
}

std::string unescapeXml(std::string text)
{
    // The ampersand comes last, so that "&amp;lt;" ends as "&lt;" and is not unescaped a second
    // time to "<".
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), character);
    return text;
}

} // namespace

std::vector<SpecialSheet> SpecialSheetsOfPackage(const PartReader& readPart)
{
    // Matched against the end of the Type value: the closing quote keeps a longer type name from
    // matching.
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
    std::vector<SpecialSheet> sheets;
    // Without a special relationship no sheet can match, so the workbook part is not read.
    if (kindOfRelation.empty())
        return sheets;
    const std::string workbook = readPart("xl/workbook.xml");
    // The word boundary keeps the enclosing "sheets" element from matching.
    const std::regex sheet("<(?:\\w+:)?sheet\\b[^>]*>");
    for (auto it = std::sregex_iterator(workbook.begin(), workbook.end(), sheet); it != std::sregex_iterator(); ++it) {
        // Requires a prefix before "id", as in r:id, so the sheetId attribute is not taken for it.
        const auto kind = kindOfRelation.find(attribute(it->str(), "\\b\\w+:id=\"([^\"]*)\""));
        if (kind != kindOfRelation.end())
            sheets.push_back({unescapeXml(attribute(it->str(), "\\bname=\"([^\"]*)\"")), kind->second});
    }
    return sheets;
}

std::optional<std::vector<SpecialSheet>> SpecialSheetsOfBytes(const std::string& content)
{
    try {
        if (ZipArchive::HasSignature(content)) {
            const ZipArchive archive(content);
            return SpecialSheetsOfPackage([&](const char* name) { return archive.member(name).value_or(""); });
        }
        if (CompoundFile::HasSignature(content)) {
            const auto workbook = CompoundFile(content).stream("Workbook");
            // A compound file without this stream gives an empty list, not a failure.
            return workbook ? SpecialSheetsOfBiffGlobals(*workbook) : std::vector<SpecialSheet>{};
        }
        return std::vector<SpecialSheet>{}; // neither zip nor compound file: no Excel workbook
    } catch (const VbaFormatError&) {
        // Tells the caller that the sheets are unknown, as opposed to an empty list, which says
        // there are none.
        return std::nullopt;
    }
}

} // namespace zarododi::formats
