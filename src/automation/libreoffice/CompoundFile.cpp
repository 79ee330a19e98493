/*
 * Reads a compound file held in memory and can write it anew with some streams replaced. The
 * constructor loads the tables in the order they depend on each other: header, allocation table,
 * directory, then the small-stream table and the stream that holds the small sectors. Lookups walk
 * the directory from the root entry by index, and the contents are then gathered by following a
 * sector chain. Writing lays all streams out afresh and keeps the directory tree, changing only
 * where each stream starts and how long it is. Damaged structures raise VbaFormatError.
 */
#include "automation/libreoffice/CompoundFile.h"
#include "automation/libreoffice/CodePageText.h"
#include "automation/libreoffice/LittleEndian.h"
#include "core/PathRules.h"

namespace zarododi::lo {

namespace {

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
// Marks a missing link between directory entries; the same bits mean a free sector in the
// allocation table.
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t FatSector = 0xFFFFFFFD;
constexpr std::uint32_t DifatSector = 0xFFFFFFFC;
constexpr std::size_t EntrySize = 128;
constexpr std::size_t HeaderDifatEntries = 109;
constexpr std::uint8_t StorageEntry = 1;
constexpr std::uint8_t StreamEntry = 2;
constexpr std::uint8_t RootEntry = 5;
// The array also holds a terminating zero, so its users give the length 8 themselves.
constexpr const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// "A/B" gives "A" and "B". For the last part the length computed from npos runs past the end, and
// substr cuts it there.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// Sectors of one size laid out one after the other, with the allocation table that chains them.
struct SectorLayout
{
    std::size_t sectorSize;
    std::string data;
    // Entry i names the sector that follows sector i in its chain. While streams are added, the
    // data holds exactly one sector per entry.
    std::vector<std::uint32_t> table;

    // Appends the bytes in whole sectors, chained; returns the first sector, or EndOfChain for no bytes.
    std::uint32_t add(const std::string& bytes)
    {
        if (bytes.empty())
            return EndOfChain;
        // The table's length is the number of the next sector to be laid out.
        const auto first = static_cast<std::uint32_t>(table.size());
        // With 512-byte sectors, 1000 bytes take two sectors, the second padded with 24 zeros. If
        // five sectors exist, the new entries are 6 and EndOfChain, and 5 is returned.
        const std::size_t count = (bytes.size() + sectorSize - 1) / sectorSize;
        for (std::size_t i = 0; i < count; ++i)
            table.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : EndOfChain);
        data += bytes;
        data.append(count * sectorSize - bytes.size(), '\0');
        return first;
    }
};

std::string tableBytes(const std::vector<std::uint32_t>& table)
{
    std::string bytes;
    for (std::uint32_t entry : table)
        AppendLittleEndian(bytes, entry, 4);
    return bytes;
}

} // namespace

bool CompoundFile::HasSignature(const std::string& bytes)
{
    // Input shorter than eight bytes compares unequal, so it needs no check of its own.
    return bytes.compare(0, 8, std::string(Signature, 8)) == 0;
}

CompoundFile::CompoundFile(std::string bytes) : bytes_(std::move(bytes))
{
    if (!HasSignature(bytes_) || bytes_.size() < 512)
        throw VbaFormatError("it is not a complete compound file");
    // Sizes are stored as powers of two: 9 stands for 512 bytes, 12 for 4096, and 6 for the 64
    // bytes of a small sector.
    const unsigned sectorShift = ReadU16(bytes_, 0x1E);
    const unsigned miniShift = ReadU16(bytes_, 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        throw VbaFormatError("its compound file header is damaged");
    sectorSize_ = std::size_t(1) << sectorShift;
    miniSectorSize_ = std::size_t(1) << miniShift;
    miniCutoff_ = ReadU32(bytes_, 0x38);
    const std::uint32_t fatSectors = ReadU32(bytes_, 0x2C);
    const std::uint32_t firstDirectory = ReadU32(bytes_, 0x30);
    const std::uint32_t firstMiniFat = ReadU32(bytes_, 0x3C);
    std::uint32_t difatSector = ReadU32(bytes_, 0x44);
    const std::uint32_t difatSectors = ReadU32(bytes_, 0x48);
    const std::size_t sectorCount = bytes_.size() / sectorSize_; // the header counts as one, so this is an upper bound
    // Each counted sector must fit in the file, which also keeps a damaged count from driving the
    // loops below far beyond it.
    if (fatSectors > sectorCount || difatSectors > sectorCount)
        throw VbaFormatError("its compound file header is damaged");

    // The sectors of the allocation table: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> fatLocations;
    for (std::size_t i = 0; i < HeaderDifatEntries && fatLocations.size() < fatSectors; ++i)
        fatLocations.push_back(ReadU32(bytes_, 0x4C + 4 * i));
    // The last slot of such a sector links to the next one, leaving 127 locations in 512 bytes.
    const std::size_t perDifat = sectorSize_ / 4 - 1;
    for (std::uint32_t n = 0; n < difatSectors && fatLocations.size() < fatSectors; ++n) {
        // The header takes the place of one sector, so sector 0 starts at one sector size.
        // Widening to 64 bits first keeps the addition from wrapping.
        const std::uint64_t base = (std::uint64_t(difatSector) + 1) * sectorSize_;
        for (std::size_t i = 0; i < perDifat && fatLocations.size() < fatSectors; ++i)
            fatLocations.push_back(ReadU32(bytes_, base + 4 * i));
        difatSector = ReadU32(bytes_, base + 4 * perDifat);
    }
    if (fatLocations.size() < fatSectors)
        throw VbaFormatError("its allocation table is incomplete");
    // The pieces are joined in the listed order, so that the entry of sector n is found at
    // fat_[n].
    for (std::uint32_t location : fatLocations) {
        const std::uint64_t base = (std::uint64_t(location) + 1) * sectorSize_;
        for (std::size_t i = 0; i < sectorSize_ / 4; ++i)
            fat_.push_back(ReadU32(bytes_, base + 4 * i));
    }

    // The directory's length is not taken from the header; its chain is followed to the end
    // marker.
    directory_ = readChain(firstDirectory, std::nullopt);
    const std::string& directory = directory_;
    for (std::size_t offset = 0; offset + 128 <= directory.size(); offset += 128) {
        Entry entry;
        // The stored length counts the terminating zero: "Root Entry" has 22 bytes, of which 20
        // are used. A length outside 2 to 64 gives an empty name.
        const std::uint16_t nameBytes = ReadU16(directory, offset + 0x40);
        entry.name = Utf8FromUtf16Le(directory.substr(offset, nameBytes >= 2 && nameBytes <= 64 ? nameBytes - 2 : 0));
        entry.type = static_cast<std::uint8_t>(directory[offset + 0x42]);
        entry.left = ReadU32(directory, offset + 0x44);
        entry.right = ReadU32(directory, offset + 0x48);
        entry.child = ReadU32(directory, offset + 0x4C);
        entry.start = ReadU32(directory, offset + 0x74);
        // With 512-byte sectors only the low half of the size field is used.
        entry.size = sectorShift == 9 ? ReadU32(directory, offset + 0x78) : ReadU64(directory, offset + 0x78);
        // Unused entries are kept too, because the links between entries are positions in this
        // list.
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty() || entries_[0].type != RootEntry)
        throw VbaFormatError("its compound file directory is damaged");
    // The root entry's start and size describe the stream that holds the small sectors, so the
    // directory has to be read first.
    if (firstMiniFat != EndOfChain && firstMiniFat != NoEntry) {
        const std::string table = readChain(firstMiniFat, std::nullopt);
        for (std::size_t i = 0; i + 4 <= table.size(); i += 4)
            miniFat_.push_back(ReadU32(table, i));
        miniStream_ = readChain(entries_[0].start, entries_[0].size);
    }
}

// Both tables are read through this check, so a damaged link raises an error and does not read
// past the end.
std::uint32_t CompoundFile::sectorEntry(const std::vector<std::uint32_t>& table, std::uint32_t index) const
{
    if (index >= table.size())
        throw VbaFormatError("a sector chain leaves its allocation table");
    return table[index];
}

// Without a size the chain is read in whole sectors up to its end marker. With one, reading stops
// as soon as enough bytes are there.
std::string CompoundFile::readChain(std::uint32_t start, std::optional<std::uint64_t> size) const
{
    std::string data;
    std::uint32_t sector = start;
    // A chain visits every sector at most once; a sector seen again means it loops.
    std::vector<bool> seen(fat_.size(), false);
    while (sector != EndOfChain) {
        if (size && data.size() >= *size)
            break;
        if (sector < seen.size()) {
            if (seen[sector])
                throw VbaFormatError("a sector chain loops");
            seen[sector] = true;
        }
        const std::uint64_t offset = (std::uint64_t(sector) + 1) * sectorSize_;
        std::uint64_t count = sectorSize_;
        // A stream of 700 bytes takes 512 from its first sector and 188 from its second.
        if (size)
            count = std::min<std::uint64_t>(count, *size - data.size());
        data += ReadBytes(bytes_, offset, count);
        sector = sectorEntry(fat_, sector);
    }
    // The chain ended before the promised size was reached.
    if (size && data.size() < *size)
        throw VbaFormatError("a stream is shorter than its directory entry says");
    return data;
}

// Small sectors are counted from the start of the small stream, with no header before them: sector
// 3 begins at byte 192. A size of 0 returns at once and leaves the start unused.
std::string CompoundFile::readMiniChain(std::uint32_t start, std::uint64_t size) const
{
    std::string data;
    std::uint32_t sector = start;
    std::vector<bool> seen(miniFat_.size(), false);
    while (data.size() < size) {
        // Bytes are still wanted here, so an end marker is as much an error as a repeated sector.
        if (sector == EndOfChain || sector >= seen.size() || seen[sector])
            throw VbaFormatError("a small stream's sector chain is damaged");
        seen[sector] = true;
        const std::uint64_t count = std::min<std::uint64_t>(miniSectorSize_, size - data.size());
        data += ReadBytes(miniStream_, std::uint64_t(sector) * miniSectorSize_, count);
        sector = sectorEntry(miniFat_, sector);
    }
    return data;
}

// Siblings form a binary tree, with the storage's child as its top. Both branches are searched, so
// the result does not depend on the tree being sorted.
std::optional<std::uint32_t> CompoundFile::childNamed(std::uint32_t storage, const std::string& name) const
{
    std::vector<bool> seen(entries_.size(), false);
    std::vector<std::uint32_t> pending{entries_[storage].child};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (index == NoEntry)
            continue;
        // No entry may be reached twice; this ends the search when damaged links form a circle.
        if (index >= entries_.size() || seen[index])
            throw VbaFormatError("its compound file directory is damaged");
        seen[index] = true;
        const Entry& entry = entries_[index];
        if (SameTextIgnoringCase(entry.name, name))
            return index;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return std::nullopt;
}

// Starts at the root entry and goes down one level per part. Only the root and storages can have
// children, so a path leading through a stream finds nothing.
std::optional<std::uint32_t> CompoundFile::find(const std::string& path) const
{
    std::uint32_t current = 0;
    for (const std::string& part : splitPath(path)) {
        if (entries_[current].type != StorageEntry && entries_[current].type != RootEntry)
            return std::nullopt;
        const auto child = childNamed(current, part);
        if (!child)
            return std::nullopt;
        current = *child;
    }
    return current;
}

bool CompoundFile::contains(const std::string& path) const
{
    return find(path).has_value();
}

// A missing path, or one naming a storage, gives nullopt; a damaged stream raises an error.
std::optional<std::string> CompoundFile::stream(const std::string& path) const
{
    const auto index = find(path);
    if (!index || entries_[*index].type != StreamEntry)
        return std::nullopt;
    const Entry& entry = entries_[*index];
    if (entry.size > bytes_.size())
        throw VbaFormatError("a stream is longer than the file");
    // The size alone decides where a stream lives: with a cutoff of 4096, one of 4095 bytes is in
    // small sectors and one of 4096 in normal ones.
    if (entry.size < miniCutoff_)
        return readMiniChain(entry.start, entry.size);
    return readChain(entry.start, entry.size);
}

// The result uses 512-byte sectors whatever the source used. Every stream is read and laid out
// again, not just the replaced ones, since their positions change.
std::string CompoundFile::withStreams(const std::map<std::string, std::string>& replacements) const
{
    constexpr std::size_t SectorSize = 512;
    // Stays without a value for storages, the root and unused entries, whose records are skipped
    // below.
    std::vector<std::optional<std::string>> contents(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.type == StreamEntry)
            contents[i] =
                entry.size < miniCutoff_ ? readMiniChain(entry.start, entry.size) : readChain(entry.start, entry.size);
    }
    for (const auto& [path, content] : replacements) {
        const auto index = find(path);
        // Streams can be replaced but not added, as the directory tree is kept as it is.
        if (!index || entries_[*index].type != StreamEntry)
            throw VbaFormatError("it has no stream " + path);
        contents[*index] = content;
    }

    // Streams below the cutoff go to the small-stream sectors held by the root entry, the others to sectors.
    std::string directory = directory_;
    SectorLayout sectors{SectorSize, {}, {}};
    SectorLayout miniSectors{miniSectorSize_, {}, {}};
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!contents[i])
            continue;
        const std::string& content = *contents[i];
        // The new length decides, so a replaced stream may move from small sectors to normal ones
        // or back.
        const std::uint32_t start = content.size() < miniCutoff_ ? miniSectors.add(content) : sectors.add(content);
        WriteLittleEndian(directory, i * EntrySize + 0x74, start, 4);
        WriteLittleEndian(directory, i * EntrySize + 0x78, content.size(), 8);
    }
    const std::uint64_t miniStreamSize = miniSectors.table.size() * miniSectorSize_;
    // Entry 0 is the root. It can be filled in only now that all small sectors are laid out, and
    // must be before the directory itself is added.
    WriteLittleEndian(directory, 0x74, sectors.add(miniSectors.data), 4);
    WriteLittleEndian(directory, 0x78, miniStreamSize, 8);
    // Counted as a difference, which gives 0 when there are no small streams and add returns
    // EndOfChain.
    const std::size_t beforeMiniFat = sectors.table.size();
    const std::uint32_t firstMiniFat = sectors.add(tableBytes(miniSectors.table));
    const std::size_t miniFatCount = sectors.table.size() - beforeMiniFat;
    std::string emptyEntry(EntrySize, '\0');
    for (std::size_t link : {0x44, 0x48, 0x4C})
        WriteLittleEndian(emptyEntry, link, NoEntry, 4);
    // A sector holds four entries, so the directory is filled up with unused ones whose links lead
    // nowhere.
    while (directory.size() % SectorSize != 0)
        directory += emptyEntry;
    const std::uint32_t firstDirectory = sectors.add(directory);

    // The allocation table's own sectors, and those that list them beyond the header's 109, come last and are
    // counted in the table themselves.
    const std::size_t perSector = SectorSize / 4;
    std::size_t fatCount = 0, difatCount = 0;
    // The table must also cover its own sectors, so the counts are raised until they settle. For
    // 128 sectors one table sector seems enough, but then there are 129 to cover, which takes two;
    // with 130 it is still two.
    for (;;) {
        const std::size_t total = sectors.table.size() + fatCount + difatCount;
        const std::size_t neededFat = (total + perSector - 1) / perSector;
        // Rounds up to 127 locations per sector: 110 table sectors need one extra listing sector,
        // 237 need two.
        const std::size_t neededDifat =
            neededFat > HeaderDifatEntries ? (neededFat - HeaderDifatEntries + perSector - 2) / (perSector - 1) : 0;
        if (neededFat == fatCount && neededDifat == difatCount)
            break;
        fatCount = neededFat;
        difatCount = neededDifat;
    }
    // These numbers hold only if the sectors are written in the same order below: data, allocation
    // table, then the listing sectors.
    const auto firstFat = static_cast<std::uint32_t>(sectors.table.size());
    sectors.table.insert(sectors.table.end(), fatCount, FatSector);
    const auto firstDifat = static_cast<std::uint32_t>(sectors.table.size());
    sectors.table.insert(sectors.table.end(), difatCount, DifatSector);
    std::vector<std::uint32_t> fat = sectors.table;
    // Slots beyond the last sector are marked free, which fills the table's final sector.
    fat.resize(fatCount * perSector, FreeSector);
    std::vector<std::uint32_t> fatLocations;
    for (std::size_t i = 0; i < fatCount; ++i)
        fatLocations.push_back(firstFat + static_cast<std::uint32_t>(i));

    std::string file(Signature, 8);
    file.append(16, '\0');               // class
    AppendLittleEndian(file, 0x003E, 2); // minor version
    AppendLittleEndian(file, 3, 2);      // major version: 512-byte sectors
    AppendLittleEndian(file, 0xFFFE, 2); // byte order
    AppendLittleEndian(file, 9, 2);      // sector shift
    AppendLittleEndian(file, 6, 2);      // mini sector shift
    file.append(6, '\0');
    AppendLittleEndian(file, 0, 4); // directory sectors: always 0 with 512-byte sectors
    AppendLittleEndian(file, fatCount, 4);
    AppendLittleEndian(file, firstDirectory, 4);
    AppendLittleEndian(file, 0, 4); // transaction signature
    // The source's cutoff is carried over, because it decided above where each stream was put.
    AppendLittleEndian(file, miniCutoff_, 4);
    AppendLittleEndian(file, firstMiniFat, 4);
    AppendLittleEndian(file, miniFatCount, 4);
    AppendLittleEndian(file, difatCount > 0 ? firstDifat : EndOfChain, 4);
    AppendLittleEndian(file, difatCount, 4);
    // All 109 slots are written, used or not: with the 76 bytes before them they bring the header
    // to 512, where sector 0 begins.
    for (std::size_t i = 0; i < HeaderDifatEntries; ++i)
        AppendLittleEndian(file, i < fatLocations.size() ? fatLocations[i] : FreeSector, 4);
    file += sectors.data;
    file += tableBytes(fat);
    for (std::size_t d = 0; d < difatCount; ++d) {
        for (std::size_t i = 0; i < perSector - 1; ++i) {
            // Continues after the header's list: slot 0 of the first listing sector holds location
            // 109, and slot 0 of the second holds location 236.
            const std::size_t at = HeaderDifatEntries + d * (perSector - 1) + i;
            AppendLittleEndian(file, at < fatLocations.size() ? fatLocations[at] : FreeSector, 4);
        }
        // The last slot links to the next listing sector, matching how the constructor reads them.
        AppendLittleEndian(file, d + 1 < difatCount ? firstDifat + d + 1 : EndOfChain, 4);
    }
    return file;
}

} // namespace zarododi::lo
