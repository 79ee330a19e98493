/*
 * Reads and rewrites string properties in the binary property set of a SummaryInformation stream.
 * The stream is a header listing sets by format id and offset, and a set is its size, a count, a
 * list of ids and offsets, and the values. Parsing checks the ranges and cuts the set into
 * properties with their raw bytes; writing changes the three wanted ones, lays the set out again
 * and shifts the sets behind it. Text is converted through the code page the set itself declares,
 * so that property is looked up before the others. A new stream is made as a minimal one and
 * passed through the same rewriting.
 */
#include "formats/SummaryInformation.h"
#include "core/Error.h"
#include "formats/CodePageText.h"
#include "formats/LittleEndian.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zarododi::formats {

namespace {

// Read as a little-endian number; in the stream the bytes are FE FF.
constexpr std::uint16_t ByteOrderMark = 0xFFFE;
constexpr std::size_t StreamHeaderSize = 28; // byte order, version, system, class, number of sets
constexpr std::size_t SetEntrySize = 20;     // format id and offset of one set
constexpr std::uint32_t CodePageId = 1;
// A property starts with its type in two bytes and two more of padding; its value, or the length
// of its string, follows at byte 4.
constexpr std::uint16_t TypeI2 = 0x0002;
constexpr std::uint16_t TypeLpstr = 0x001E;
constexpr std::uint16_t TypeLpwstr = 0x001F;
constexpr unsigned AnsiLatin = 1252;
constexpr unsigned Utf16 = 1200;
// F29F85E0-4FF9-1068-AB91-08002B27B3D9 as stored.
const std::string SummaryFormat("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16);

// Ties a property id to the member holding its value, so that reading and writing go through one
// table.
struct SummaryProperty
{
    std::uint32_t id;
    const char* name; // as Excel shows it
    std::string DocumentPropertyValues::*value;
};

constexpr SummaryProperty Properties[] = {{2, "Title", &DocumentPropertyValues::title},
                                          {4, "Author", &DocumentPropertyValues::author},
                                          {6, "Comments", &DocumentPropertyValues::comments}};

[[noreturn]] void damaged()
{
    throw VbaFormatError("its SummaryInformation property set is damaged");
}

// A property of the set: its id, and its bytes from its offset to the next property's (or to the set's end),
// padding included.
struct Property
{
    std::uint32_t id = 0;
    // Counted from the start of the set, not of the stream.
    std::uint32_t offset = 0;
    std::string bytes;
};

struct PropertySet
{
    // 0 also means not found yet, which cannot clash with a real entry since those start at byte
    // 28.
    std::size_t entry = 0; // where the stream header gives the set's format id and offset
    std::uint32_t offset = 0, size = 0;
    std::vector<Property> properties; // in the order the set lists them
};

PropertySet summarySet(const std::string& stream)
{
    if (stream.size() < StreamHeaderSize || ReadU16(stream, 0) != ByteOrderMark)
        damaged();
    const std::uint32_t sets = ReadU32(stream, 24);
    // Worked out in 64 bits so that a huge count cannot wrap past the check. Two sets give 28 + 40
    // = 68.
    const std::uint64_t headerEnd = StreamHeaderSize + std::uint64_t(sets) * SetEntrySize;
    if (sets == 0 || headerEnd > stream.size())
        damaged();
    PropertySet set;
    for (std::uint32_t i = 0; i < sets && set.entry == 0; ++i)
        if (stream.compare(StreamHeaderSize + i * SetEntrySize, 16, SummaryFormat) == 0)
            set.entry = StreamHeaderSize + i * SetEntrySize;
    // A stream whose sets all have other format ids is treated as damaged.
    if (set.entry == 0)
        damaged();
    set.offset = ReadU32(stream, set.entry + 16);
    // The set has to lie behind the header and have room for its size and count. Writing relies on
    // this too: the header entries keep their places when the set grows.
    if (set.offset < headerEnd || !InRange(stream.size(), set.offset, 8))
        damaged();
    set.size = ReadU32(stream, set.offset);
    if (set.size < 8 || !InRange(stream.size(), set.offset, set.size))
        damaged();
    const std::string bytes = stream.substr(set.offset, set.size);
    const std::uint32_t count = ReadU32(bytes, 4);
    const std::uint64_t listEnd = 8 + std::uint64_t(count) * 8;
    if (listEnd > bytes.size())
        damaged();
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        Property property;
        property.id = ReadU32(bytes, 8 + 8 * i);
        property.offset = ReadU32(bytes, 12 + 8 * i);
        // Offsets into the list itself are refused, and four bytes must be left for the type and
        // its padding.
        if (property.offset < listEnd || !InRange(bytes.size(), property.offset, 4))
            damaged();
        offsets.push_back(property.offset);
        set.properties.push_back(property);
    }
    std::sort(offsets.begin(), offsets.end());
    for (Property& property : set.properties) {
        // Values need not lie in list order, so the end is the next greater offset among the
        // sorted ones. In a set of 60 bytes with offsets 40 and 24, the first gets 20 bytes and
        // the second 16. Properties sharing an offset get the same bytes.
        const auto next = std::upper_bound(offsets.begin(), offsets.end(), property.offset);
        const std::uint32_t end = next == offsets.end() ? set.size : *next;
        property.bytes = bytes.substr(property.offset, end - property.offset);
    }
    return set;
}

// Returns the first of several with the same id. The pointer leads into the set and is good only
// as long as the set's list is.
const Property* find(const PropertySet& set, std::uint32_t id)
{
    for (const Property& property : set.properties)
        if (property.id == id)
            return &property;
    return nullptr;
}

unsigned codePage(const PropertySet& set)
{
    const Property* property = find(set, CodePageId);
    if (!property) // a set without one is not what the format allows; Windows would read it in its own code page
        return AnsiLatin;
    if (property->bytes.size() < 6 || ReadU16(property->bytes, 0) != TypeI2)
        damaged();
    // Read unsigned although the type is a signed 16-bit number, so that 65001 is not taken for a
    // negative value.
    return ReadU16(property->bytes, 4);
}

// The characters of a string of the code page, up to its terminator.
std::string codePageCharacters(const std::string& bytes, unsigned codePage)
{
    if (bytes.size() < 8)
        damaged();
    // The size is in bytes, for UTF-16 as well, and counts from byte 8.
    const std::uint32_t size = ReadU32(bytes, 4);
    if (!InRange(bytes.size(), 8, size))
        damaged();
    std::string characters = bytes.substr(8, size);
    if (codePage == Utf16) {
        // Looks for the zero pair at even positions only: "A" followed by U+0100 is 41 00 00 01,
        // whose two zeros belong to different characters.
        for (std::size_t i = 0; i + 1 < characters.size(); i += 2)
            if (characters[i] == '\0' && characters[i + 1] == '\0')
                return characters.substr(0, i);
        return characters;
    }
    return characters.substr(0, characters.find('\0'));
}

std::string valueText(const Property& property, unsigned codePage)
{
    const std::uint16_t type = ReadU16(property.bytes, 0);
    if (type == TypeLpstr)
        return Utf8FromCodePage(codePageCharacters(property.bytes, codePage), codePage);
    if (type == TypeLpwstr) {
        if (property.bytes.size() < 8)
            damaged();
        // Here the length counts 16-bit units, not bytes; the 64-bit type keeps the doubling from
        // overflowing.
        const std::uint64_t length = ReadU32(property.bytes, 4);
        if (!InRange(property.bytes.size(), 8, length * 2))
            damaged();
        std::string text = Utf8FromUtf16Le(property.bytes.substr(8, length * 2));
        return text.substr(0, text.find('\0'));
    }
    return {}; // another type: no text
}

// A string property of the code page: its type, the size of its characters with their terminator, the
// characters, and zeros to the next multiple of 4.
std::string stringProperty(const std::string& characters, unsigned codePage)
{
    // For "Hello" in a one-byte code page the stored size is 6, the bytes come to 4 + 4 + 6 = 14,
    // and two zeros fill them up to 16. The outer remainder makes the padding 0 when the length
    // already fits.
    const std::string terminator(codePage == Utf16 ? 2 : 1, '\0');
    std::string bytes;
    AppendLittleEndian(bytes, TypeLpstr, 2);
    AppendLittleEndian(bytes, 0, 2);
    AppendLittleEndian(bytes, characters.size() + terminator.size(), 4);
    bytes += characters + terminator;
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
    return bytes;
}

// The set with the properties of the list, whose values lie in the order of their old offsets, and those added
// after them.
std::string setBytes(const std::vector<Property>& properties, const std::vector<Property>& added)
{
    const std::size_t count = properties.size() + added.size();
    // Known before any value is placed, since it depends on the number of entries alone: three
    // properties put the first value at 8 + 24 = 32.
    const std::size_t listEnd = 8 + 8 * count;
    // Indexes are sorted instead of the properties, so the list keeps its order while the values
    // keep theirs; offsets[i] belongs to properties[i].
    std::vector<std::size_t> byOffset(properties.size());
    for (std::size_t i = 0; i < byOffset.size(); ++i)
        byOffset[i] = i;
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [&](std::size_t a, std::size_t b) { return properties[a].offset < properties[b].offset; });
    std::string values;
    std::vector<std::uint64_t> offsets(properties.size());
    for (std::size_t i : byOffset) {
        offsets[i] = listEnd + values.size();
        values += properties[i].bytes;
    }
    std::string list;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        AppendLittleEndian(list, properties[i].id, 4);
        AppendLittleEndian(list, offsets[i], 4);
    }
    for (const Property& property : added) {
        // The last old value may end at any length, so the gap is filled before an added value to
        // start it on a multiple of 4.
        values.append((4 - values.size() % 4) % 4, '\0');
        AppendLittleEndian(list, property.id, 4);
        AppendLittleEndian(list, listEnd + values.size(), 4);
        values += property.bytes;
    }
    std::string set;
    // The size counts the whole set, these two fields included.
    AppendLittleEndian(set, listEnd + values.size(), 4);
    AppendLittleEndian(set, count, 4);
    return set + list + values;
}

} // namespace

DocumentPropertyValues ReadSummaryInformation(const std::string& stream)
{
    const PropertySet set = summarySet(stream);
    const unsigned page = codePage(set);
    DocumentPropertyValues values;
    for (const SummaryProperty& summary : Properties)
        if (const Property* property = find(set, summary.id))
            values.*summary.value = valueText(*property, page);
    return values;
}

std::string WithSummaryInformation(const std::string& stream, const DocumentPropertyValues& values)
{
    const PropertySet set = summarySet(stream);
    const unsigned page = codePage(set);
    std::vector<Property> properties = set.properties;
    std::vector<Property> added;
    for (const SummaryProperty& summary : Properties) {
        const std::string& value = values.*summary.value;
        // Converted even when the set lacks the property, and before the stream is rebuilt, so a
        // failure leaves no partial result.
        const auto characters = CodePageFromUtf8(value, page);
        if (!characters)
            throw Error("The document property " + std::string(summary.name) + " cannot be stored in the code page " +
                        std::to_string(page) + " of the workbook's properties: it holds a character that code " +
                        "page does not have");
        bool found = false;
        // Goes on after a match, so that a repeated id gets the value in each place.
        for (Property& property : properties) {
            if (property.id != summary.id)
                continue;
            found = true;
            // A value that already matches keeps its bytes, with its padding and whatever follows
            // the terminator. One of another type, wide strings included, is written anew as a
            // code page string.
            if (ReadU16(property.bytes, 0) != TypeLpstr || codePageCharacters(property.bytes, page) != *characters)
                property.bytes = stringProperty(*characters, page);
        }
        // The offset 0 is a filler; setBytes works out where an added property goes.
        if (!found && !value.empty())
            added.push_back({summary.id, 0, stringProperty(*characters, page)});
    }
    const std::string rewritten = setBytes(properties, added);
    // Gives back the same stream when the new layout matches the old, which lets the caller see
    // that nothing changed.
    if (rewritten.compare(0, std::string::npos, stream, set.offset, set.size) == 0)
        return stream;

    // The sets after this one move by the change of its size.
    std::string out = stream.substr(0, set.offset) + rewritten + stream.substr(set.offset + set.size);
    const std::uint64_t oldEnd = std::uint64_t(set.offset) + set.size;
    for (std::uint32_t i = 0; i < ReadU32(stream, 24); ++i) {
        const std::size_t entry = StreamHeaderSize + i * SetEntrySize;
        // Read from the old stream while the new value goes to out; the entry lies at the same
        // place in both, as the header comes before the set.
        const std::uint32_t offset = ReadU32(stream, entry + 16);
        if (entry == set.entry || offset < set.offset)
            continue;
        // A set starting inside this one would have had its bytes replaced, so there is no right
        // place to move it to.
        if (offset < oldEnd)
            damaged();
        // With this set at 68 and 100 bytes long, the next one at 168 and a new size of 112, the
        // next moves to 168 - 168 + 68 + 112 = 180.
        WriteLittleEndian(out, entry + 16, offset - oldEnd + set.offset + rewritten.size(), 4);
    }
    return out;
}

// Builds a valid stream with just the code page property and lets WithSummaryInformation add the
// values not empty. The code page is 1252, so a character outside it raises Error.
std::string NewSummaryInformation(const DocumentPropertyValues& values)
{
    std::string stream;
    AppendLittleEndian(stream, ByteOrderMark, 2);
    AppendLittleEndian(stream, 0, 2);          // version
    AppendLittleEndian(stream, 0x00020006, 4); // written on Windows 6.0
    stream.append(16, '\0');                   // class
    AppendLittleEndian(stream, 1, 4);
    stream += SummaryFormat;
    // The set starts right after this field: 28 bytes of header, 16 of format id and these 4 give
    // 48.
    AppendLittleEndian(stream, stream.size() + 4, 4);
    // The set: its size, one property (the code page), where that lies, and its value.
    AppendLittleEndian(stream, 24, 4);
    AppendLittleEndian(stream, 1, 4);
    AppendLittleEndian(stream, CodePageId, 4);
    // The value follows the size and count (8 bytes) and the one list entry (8 bytes); its own 8
    // bytes make up the set's size of 24.
    AppendLittleEndian(stream, 16, 4);
    AppendLittleEndian(stream, TypeI2, 2);
    AppendLittleEndian(stream, 0, 2);
    AppendLittleEndian(stream, AnsiLatin, 2);
    AppendLittleEndian(stream, 0, 2);
    return WithSummaryInformation(stream, values);
}

} // namespace zarododi::formats
