/*
 * Decides from a workbook's bytes whether its views differ from the plain view of a new sheet. The
 * signature selects the reader: Open XML parts have the attributes of their view elements compared
 * with tables of plain values, while an Excel 97 stream is walked record by record and its fields
 * compared with fixed values. Both stop at the first difference. Whatever is damaged, unknown or
 * absent where it is needed counts as a setting, so doubt ends in true.
 */
#include "engines/libreoffice/SheetViewSettings.h"

#include "formats/CompoundFile.h"
#include "formats/VbaFormatError.h"
#include "formats/XmlMarkup.h"
#include "formats/ZipArchive.h"

#include <cstdint>
#include <map>
#include <set>
#include <string_view>

namespace zarododi::lo {

namespace {

// An attribute's values that are the plain view; an empty set: any value is.
using PlainValues = std::map<std::string, std::set<std::string>>;

const std::set<std::string> Any;
// XML booleans have two spellings each, and files use both.
const std::set<std::string> True = {"1", "true"};
const std::set<std::string> False = {"0", "false"};

// The attributes of a workbook's window: its place and size on the screen and the tab that opens first do not
// reach a sheet's view.
const PlainValues WorkbookViewPlain = {{"xWindow", Any},
                                       {"yWindow", Any},
                                       {"windowWidth", Any},
                                       {"windowHeight", Any},
                                       {"tabRatio", Any},
                                       {"activeTab", {"0"}},
                                       {"firstSheet", {"0"}},
                                       {"visibility", {"visible"}},
                                       {"minimized", False},
                                       {"showHorizontalScroll", True},
                                       {"showVerticalScroll", True},
                                       {"showSheetTabs", True},
                                       {"autoFilterDateGrouping", True}};

// The zooms kept for the separate views may also be 0, which stands for no zoom of their own;
// zoomScale is the zoom in use and must be 100.
const PlainValues SheetViewPlain = {{"workbookViewId", Any},
                                    {"tabSelected", Any},
                                    {"view", {"normal"}},
                                    {"zoomScale", {"100"}},
                                    {"zoomScaleNormal", {"0", "100"}},
                                    {"zoomScalePageLayoutView", {"0", "100"}},
                                    {"zoomScaleSheetLayoutView", {"0", "100"}},
                                    {"showGridLines", True},
                                    {"showRowColHeaders", True},
                                    {"showZeros", True},
                                    {"showFormulas", False},
                                    {"rightToLeft", False},
                                    {"showOutlineSymbols", True},
                                    {"showRuler", True},
                                    {"showWhiteSpace", True},
                                    {"defaultGridColor", True},
                                    {"colorId", {"64"}},
                                    {"windowProtection", False},
                                    {"topLeftCell", {"A1"}}};

// The selection of a plain view: the first cell, in the one pane there is.
const PlainValues SelectionPlain = {{"activeCell", {"A1"}}, {"sqref", {"A1"}}, {"activeCellId", {"0"}}};

// An attribute that is left out has its default and passes, so a tag without attributes is plain.
// One that the table does not list fails, whatever its value: zoomScale="85" fails by value, an
// unknown name by its absence from the table.
bool isPlain(const formats::XmlTag& tag, const PlainValues& plain)
{
    for (const auto& [name, value] : tag.attributes) {
        // Namespace declarations and markup compatibility attributes say nothing about the view.
        if (formats::XmlPrefix(name) == "xmlns" || name == "xmlns" || formats::XmlPrefix(name) == "mc")
            continue;
        const auto allowed = plain.find(formats::XmlLocalName(name));
        if (allowed == plain.end() || (!allowed->second.empty() && !allowed->second.count(value)))
            return false;
    }
    return true;
}

// The child elements of an element, found by scanning its content.
std::vector<formats::XmlTag> tagsWithin(const std::string& xml, std::size_t begin, std::size_t end)
{
    // The scan does not track depth, so nested elements are returned in the same flat list: this
    // is how a selection inside a sheetView reaches the caller.
    std::vector<formats::XmlTag> tags;
    const std::string part = xml.substr(begin, end - begin);
    // Each start tag is outlined alone: wrapped as a document of its own.
    for (std::size_t at = part.find('<'); at != std::string::npos; at = part.find('<', at + 1)) {
        if (at + 1 >= part.size() || part[at + 1] == '/' || part[at + 1] == '!' || part[at + 1] == '?')
            continue;
        const std::size_t close = part.find('>', at);
        if (close == std::string::npos)
            throw formats::VbaFormatError("markup is cut short");
        // The text is taken without its ">" and closed in itself, since a start tag alone is not
        // well-formed: <sheetView workbookViewId="0"> becomes <sheetView workbookViewId="0"/>. A
        // tag that already ends in "/" only gets its ">" back.
        std::string tag = part.substr(at, close - at);
        if (tag.back() != '/')
            tag += '/';
        tags.push_back(formats::OutlineXml(tag + '>').root.start);
    }
    return tags;
}

// The element of the document element's children named `local` (any prefix), if there is one.
const formats::XmlElement* childNamed(const formats::XmlOutline& outline, std::string_view local)
{
    for (const auto& child : outline.children)
        if (formats::XmlLocalName(child.start.name) == local)
            return &child;
    return nullptr;
}

// A workbook without bookViews has the default window and is plain. With several windows each one
// must be plain, and an element of any other name inside bookViews is not.
bool workbookViewPlain(const std::string& workbook)
{
    const formats::XmlOutline outline = formats::OutlineXml(workbook);
    const formats::XmlElement* views = childNamed(outline, "bookViews");
    if (!views)
        return true;
    for (const formats::XmlTag& tag : tagsWithin(workbook, views->contentBegin, views->contentEnd))
        if (formats::XmlLocalName(tag.name) != "workbookView" || !isPlain(tag, WorkbookViewPlain))
            return false;
    return true;
}

bool sheetViewsPlain(const std::string& sheet)
{
    const formats::XmlOutline outline = formats::OutlineXml(sheet);
    const formats::XmlElement* views = childNamed(outline, "sheetViews");
    if (!views)
        return true;
    for (const formats::XmlTag& tag : tagsWithin(sheet, views->contentBegin, views->contentEnd)) {
        const std::string local = formats::XmlLocalName(tag.name);
        // A sheetView is held against its own table; anything else must be a plain selection. A
        // selection that names a pane fails as well, because "pane" is not in its table.
        if (local == "sheetView" ? !isPlain(tag, SheetViewPlain)
                                 : local != "selection" || !isPlain(tag, SelectionPlain))
            return false; // panes, pivot selections, extensions: settings of their own
    }
    return true;
}

bool openXmlHoldsSettings(const std::string& bytes)
{
    const formats::ZipArchive archive(bytes);
    const auto workbook = archive.member("xl/workbook.xml");
    // A package without this part, such as a binary workbook with its workbook.bin, cannot be
    // judged and counts as holding settings.
    if (!workbook || !workbookViewPlain(*workbook))
        return true;
    for (const std::string& name : archive.names()) {
        // The prefix is 14 characters long, so the search from 14 rejects deeper folders such as
        // _rels, and a length above 18 leaves at least one character before ".xml".
        // "xl/worksheets/sheet1.xml" passes.
        const bool sheetPart = name.rfind("xl/worksheets/", 0) == 0 && name.find('/', 14) == std::string::npos &&
                               name.size() > 18 && name.compare(name.size() - 4, 4, ".xml") == 0;
        if (!sheetPart)
            continue;
        const auto sheet = archive.member(name);
        if (!sheet || !sheetViewsPlain(*sheet))
            return true;
    }
    return false;
}

// Little-endian, as the stream stores its numbers: the bytes 3D 00 give 0x003D. The caller must
// make sure that at + 1 lies within the bytes.
std::uint16_t word(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// The records of an Excel 97 workbook stream that carry view settings, each against the plain view.
bool excel97HoldsSettings(const std::string& stream)
{
    constexpr std::uint16_t Window1 = 0x003D, Window2 = 0x023E, Pane = 0x0041, Scl = 0x00A0, Selection = 0x001D,
                            PageLayoutView = 0x088B, FilePass = 0x002F;
    // WINDOW2 flags: formulas shown, grid lines, headers, frozen, zeros, default header colour, right to left,
    // outline symbols, frozen without split, sheet selected, sheet shown, page break preview.
    constexpr std::uint16_t Window2Required = 0x0002 | 0x0004 | 0x0010 | 0x0020;
    // Bits that may have either value. Flags of 0x06B6 without these (0x0680) leave 0x0036, the
    // required set, and are plain; with the frozen bit 0x0008 added, 0x003E is left and they are
    // not.
    constexpr std::uint16_t Window2Free = 0x0080 | 0x0200 | 0x0400;
    // WINDOW1 flags: hidden, minimised, horizontal and vertical scroll bars, sheet tabs.
    constexpr std::uint16_t Window1Required = 0x0008 | 0x0010 | 0x0020;
    // Each record is an id and a size of two bytes each, then the data. Fewer than 4 bytes at the
    // end hold no further header and end the walk.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t id = word(stream, at);
        const std::size_t size = word(stream, at + 2);
        // A record that claims more bytes than are left means a damaged stream. This test also
        // keeps the reads below in bounds, together with the size test of each case.
        if (at + 4 + size > stream.size())
            return true;
        const std::size_t data = at + 4;
        // The position moves on before the switch, so each case can simply break: a record at 0
        // with 18 bytes of data has its data at 4 and the next record at 22.
        at = data + size;
        switch (id) {
        // The mere presence of these records decides: an encrypted stream cannot be read further,
        // and a pane or page layout record is a setting in itself.
        case FilePass:
        case Pane:
        case PageLayoutView:
            return true;
        case Window1:
            // Only the low six flag bits count. The words at 10 and 12 are the active sheet and
            // the first tab shown, and both must be the first sheet.
            if (size < 18 || (word(stream, data + 8) & 0x3F) != Window1Required || word(stream, data + 10) != 0 ||
                word(stream, data + 12) != 0)
                return true;
            break;
        case Window2: {
            if (size < 10)
                return true;
            const std::uint16_t flags = word(stream, data);
            // The words at 2 and 4 are the first row and column shown; anything but 0 means a
            // scrolled sheet.
            if ((flags & ~Window2Free) != Window2Required || word(stream, data + 2) != 0 || word(stream, data + 4) != 0)
                return true;
            // Shorter records have no zoom field. A stored 0 means the default zoom and is as
            // plain as 100.
            if (size >= 14 && word(stream, data + 12) != 0 && word(stream, data + 12) != 100)
                return true; // the zoom of the normal view
            break;
        }
        // The zoom is a fraction, so equal parts are 100 percent whatever their size: 1/1 and
        // 100/100 are plain, 3/4 is not.
        case Scl:
            if (size < 4 || word(stream, data) != word(stream, data + 2))
                return true;
            break;
        // The first byte is the pane; the row and column of the active cell follow unaligned at 1
        // and 3, and must both be 0, which is A1.
        case Selection:
            if (size < 5 || word(stream, data + 1) != 0 || word(stream, data + 3) != 0)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Parsing errors from either container reader end up in the one catch below, so the helpers can
// throw at any depth without handling damage themselves.
bool HoldsSheetViewSettings(const std::string& bytes)
{
    try {
        if (formats::ZipArchive::HasSignature(bytes))
            return openXmlHoldsSettings(bytes);
        if (formats::CompoundFile::HasSignature(bytes)) {
            const auto workbook = formats::CompoundFile(bytes).stream("Workbook");
            return !workbook || excel97HoldsSettings(*workbook);
        }
    } catch (const formats::VbaFormatError&) {
        return true;
    }
    return true;
}

} // namespace zarododi::lo
