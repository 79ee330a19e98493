/*
 * Builds compound files with a VBA project in memory, byte by byte. HandMadeWorkbookBytes collects
 * the streams: the project text, the dir stream from DirRecords, and each module's cache followed
 * by its text, with the dir records and module texts passed through CompressLiterally.
 * HandMadeCompoundFile then turns the stream paths into a directory tree and lays everything out
 * in 512-byte sectors. The functions share no state; input too large for the simple layout or the
 * literal-only compression throws std::runtime_error.
 */
#include "integration/HandMadeVbaProject.h"

#include "formats/LittleEndian.h"

#include <map>
#include <stdexcept>

namespace zarododi::test {

namespace {

constexpr std::size_t SectorSize = 512;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t FatSector = 0xFFFFFFFD;
// Same value as FreeSector, but used for links between directory entries, not for sectors.
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;

using formats::AppendLittleEndian;

// Overwrites bytes in place, lowest first, and never grows the string: out must already reach
// offset + width.
void poke(std::string& out, std::size_t offset, std::uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void record(std::string& out, std::uint16_t id, const std::string& data)
{
    AppendLittleEndian(out, id, 2);
    AppendLittleEndian(out, data.size(), 4);
    out += data;
}

std::string number(std::uint64_t value, unsigned width)
{
    std::string out;
    AppendLittleEndian(out, value, width);
    return out;
}

// Puts a zero high byte after each character, which is UTF-16 only for ASCII input.
std::string utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// child and right are indexes into the entries vector, start is a sector number. Storages and the
// root keep EndOfChain, as they own no sectors here.
struct Entry
{
    std::string name;
    std::uint8_t type; // 1 storage, 2 stream, 5 root
    std::string content;
    std::uint32_t child = NoEntry, right = NoEntry;
    std::uint32_t start = EndOfChain;
};

} // namespace

// Every stream in ordinary sectors: the small-stream cutoff is 0.
std::string HandMadeCompoundFile(const std::vector<std::pair<std::string, std::string>>& streams)
{
    std::vector<Entry> entries{{"Root Entry", 5, {}}};
    std::map<std::string, std::uint32_t> storages{{"", 0}};
    std::map<std::uint32_t, std::uint32_t> lastChild;
    // Hangs the first child on its parent and each later one on the right link of the sibling
    // before it: for A, B and C in the root, root.child is A, A.right is B and B.right is C.
    // Entries are reached by index because push_back may move them.
    auto addChild = [&](std::uint32_t parent, Entry entry) {
        const auto index = static_cast<std::uint32_t>(entries.size());
        entries.push_back(std::move(entry));
        if (lastChild.count(parent))
            entries[lastChild[parent]].right = index;
        else
            entries[parent].child = index;
        lastChild[parent] = index;
        return index;
    };
    for (const auto& [path, content] : streams) {
        std::uint32_t parent = 0;
        std::string prefix;
        std::size_t start = 0;
        // Storages are keyed by their full prefix, so equal names below different parents stay
        // apart. "_VBA_PROJECT_CUR/VBA/dir" finds or creates "_VBA_PROJECT_CUR/" and
        // "_VBA_PROJECT_CUR/VBA/", which leaves "dir" as the stream's name.
        for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
            const std::string name = path.substr(start, slash - start);
            prefix += name + "/";
            if (!storages.count(prefix))
                storages[prefix] = addChild(parent, {name, 1, {}});
            parent = storages[prefix];
            start = slash + 1;
        }
        addChild(parent, {path.substr(start), 2, content});
    }

    // Sector 0 is the allocation table itself, so the first chain starts at sector 1.
    std::vector<std::uint32_t> fat{FatSector};
    // Reserves consecutive sectors and returns the first. With the table holding one entry, 600
    // bytes take sectors 1 and 2: entry 1 points to 2 and entry 2 ends the chain. Empty content
    // takes no sector.
    auto chain = [&](std::size_t bytes) {
        const std::size_t count = (bytes + SectorSize - 1) / SectorSize;
        if (count == 0)
            return EndOfChain;
        const auto first = static_cast<std::uint32_t>(fat.size());
        for (std::size_t i = 0; i < count; ++i)
            fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : EndOfChain);
        return first;
    };
    // Sector numbers are handed out here, but the bytes are appended further down; both must go
    // directory first, then streams in entry order, or the chains point at the wrong data.
    const std::uint32_t directoryStart = chain(entries.size() * 128);
    for (Entry& entry : entries)
        if (entry.type == 2)
            entry.start = chain(entry.content.size());
    // One table sector holds 512 / 4 = 128 entries, so the table, directory and streams together
    // may take 128 sectors.
    if (fat.size() > SectorSize / 4)
        throw std::runtime_error("the hand-made file needs more than one allocation sector");

    // The header fills one sector's space ahead of sector 0, so sector n begins at byte (n + 1) *
    // 512.
    std::string file(SectorSize, '\0');
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    poke(file, 0x18, 0x3E, 2);
    poke(file, 0x1A, 3, 2);
    poke(file, 0x1C, 0xFFFE, 2);
    // Sector sizes are stored as powers of two: 2^9 = 512, and below it 2^6 = 64 for small
    // sectors.
    poke(file, 0x1E, 9, 2);
    poke(file, 0x20, 6, 2);
    poke(file, 0x2C, 1, 4);
    poke(file, 0x30, directoryStart, 4);
    poke(file, 0x38, 0, 4);
    poke(file, 0x3C, EndOfChain, 4);
    poke(file, 0x44, EndOfChain, 4);
    // The first of the 109 slots names sector 0 as the allocation table; the loop marks the other
    // 108 free, up to the header's last byte.
    poke(file, 0x4C, 0, 4);
    for (std::size_t i = 1; i < 109; ++i)
        poke(file, 0x4C + 4 * i, FreeSector, 4);

    std::string fatSector;
    for (std::size_t i = 0; i < SectorSize / 4; ++i)
        AppendLittleEndian(fatSector, i < fat.size() ? fat[i] : FreeSector, 4);
    file += fatSector;

    std::string directory;
    for (const Entry& entry : entries) {
        std::string raw(128, '\0');
        const std::string name = utf16(entry.name);
        raw.replace(0, name.size(), name);
        // The length counts the two zero bytes that end the name: "Root Entry" gives 22. The field
        // has 64 bytes, so a name may have at most 31 characters.
        poke(raw, 0x40, name.size() + 2, 2);
        raw[0x42] = static_cast<char>(entry.type);
        raw[0x43] = 1; // black
        poke(raw, 0x44, NoEntry, 4);
        poke(raw, 0x48, entry.right, 4);
        poke(raw, 0x4C, entry.child, 4);
        poke(raw, 0x74, entry.start, 4);
        poke(raw, 0x78, entry.content.size(), 4);
        directory += raw;
    }
    // Rounds up to whole sectors just as chain counts them; empty data stays empty.
    auto pad = [](std::string data) {
        data.resize((data.size() + SectorSize - 1) / SectorSize * SectorSize, '\0');
        return data;
    };
    file += pad(directory);
    for (const Entry& entry : entries)
        if (entry.type == 2)
            file += pad(entry.content);
    return file;
}

// After the signature byte, each 4096 bytes of text become one chunk. A shorter last chunk gets a
// zero flag byte before every eight literals: 10 bytes of text become 12 bytes of data under the
// header 0xB00B. Empty text gives the signature alone.
std::string CompressLiterally(const std::string& text)
{
    std::string out(1, '\x01');
    for (std::size_t at = 0; at < text.size(); at += 4096) {
        const std::string chunk = text.substr(at, 4096);
        if (chunk.size() == 4096) { // stored as it is
            AppendLittleEndian(out, 0x3000 | 4095, 2);
            out += chunk;
            continue;
        }
        std::string data;
        for (std::size_t i = 0; i < chunk.size(); i += 8)
            data += '\0' + chunk.substr(i, 8);
        // The flag bytes add an eighth, so a last chunk of 3640 bytes still fits (4095 with flags)
        // and one of 3641 does not (4097).
        if (data.size() > 4096)
            throw std::runtime_error("a last chunk this long cannot be stored with literals only");
        AppendLittleEndian(out, 0xB000 | (data.size() + 2 - 3), 2);
        out += data;
    }
    return out;
}

std::string DirRecords(const HandMadeProject& project)
{
    std::string dir;
    record(dir, 0x0001, number(1, 4));
    record(dir, 0x0002, number(0x409, 4));
    record(dir, 0x0014, number(0x409, 4));
    record(dir, 0x0003, number(project.codePage, 2));
    record(dir, 0x0004, "HandMade");
    record(dir, 0x0005, "");
    record(dir, 0x0040, "");
    record(dir, 0x0006, "");
    record(dir, 0x003D, "");
    record(dir, 0x0007, number(0, 4));
    record(dir, 0x0008, number(0, 4));
    // Written without record(), which would put the true length, 6, in the size field.
    AppendLittleEndian(dir, 0x0009, 2); // the version record: its size field says 4, six bytes follow
    AppendLittleEndian(dir, 4, 4);
    AppendLittleEndian(dir, 1, 4);
    AppendLittleEndian(dir, 2, 2);
    record(dir, 0x000C, project.constants);
    record(dir, 0x003C, "");
    for (const auto& [id, data] : project.unknownRecords)
        record(dir, id, data);
    record(dir, 0x000F, number(project.modules.size(), 2));
    record(dir, 0x0013, number(0xFFFF, 2));
    for (const HandMadeModule& module : project.modules) {
        record(dir, 0x0019, module.name);
        record(dir, 0x001A, module.name);
        // Where the compressed text starts in the module's stream; it must match the cache that
        // HandMadeWorkbookBytes puts before the text.
        record(dir, 0x0031, number(module.cacheBeforeText.size(), 4));
        record(dir, module.procedural ? 0x0021 : 0x0022, "");
        record(dir, 0x002B, "");
    }
    record(dir, 0x0010, "");
    return dir;
}

// dirOverride goes in as given, without compression, so a test can supply a damaged stream.
std::string HandMadeWorkbookBytes(const HandMadeProject& project, const std::string& dirOverride)
{
    std::vector<std::pair<std::string, std::string>> streams;
    streams.emplace_back("_VBA_PROJECT_CUR/PROJECT", project.projectText);
    streams.emplace_back("_VBA_PROJECT_CUR/VBA/dir",
                         dirOverride.empty() ? CompressLiterally(DirRecords(project)) : dirOverride);
    for (const HandMadeModule& module : project.modules)
        streams.emplace_back("_VBA_PROJECT_CUR/VBA/" + module.name,
                             module.cacheBeforeText + CompressLiterally(module.text));
    // Filler that only makes the stream exist; its 600 bytes span two sectors.
    streams.emplace_back("Workbook", std::string(600, 'w'));
    return HandMadeCompoundFile(streams);
}

} // namespace zarododi::test
