#include "automation/libreoffice/CompoundFile.h"
#include "automation/libreoffice/CodePageText.h"
#include "automation/libreoffice/LittleEndian.h"
#include "core/PathRules.h"

namespace zarododi::lo {

namespace {

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
constexpr std::size_t HeaderDifatEntries = 109;
constexpr std::uint8_t StorageEntry = 1;
constexpr std::uint8_t StreamEntry = 2;
constexpr std::uint8_t RootEntry = 5;
constexpr const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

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

} // namespace

bool CompoundFile::HasSignature(const std::string& bytes)
{
    return bytes.compare(0, 8, std::string(Signature, 8)) == 0;
}

CompoundFile::CompoundFile(std::string bytes) : bytes_(std::move(bytes))
{
    if (!HasSignature(bytes_) || bytes_.size() < 512)
        throw VbaFormatError("it is not a complete compound file");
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
    if (fatSectors > sectorCount || difatSectors > sectorCount)
        throw VbaFormatError("its compound file header is damaged");

    // The sectors of the allocation table: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> fatLocations;
    for (std::size_t i = 0; i < HeaderDifatEntries && fatLocations.size() < fatSectors; ++i)
        fatLocations.push_back(ReadU32(bytes_, 0x4C + 4 * i));
    const std::size_t perDifat = sectorSize_ / 4 - 1;
    for (std::uint32_t n = 0; n < difatSectors && fatLocations.size() < fatSectors; ++n) {
        const std::uint64_t base = (std::uint64_t(difatSector) + 1) * sectorSize_;
        for (std::size_t i = 0; i < perDifat && fatLocations.size() < fatSectors; ++i)
            fatLocations.push_back(ReadU32(bytes_, base + 4 * i));
        difatSector = ReadU32(bytes_, base + 4 * perDifat);
    }
    if (fatLocations.size() < fatSectors)
        throw VbaFormatError("its allocation table is incomplete");
    for (std::uint32_t location : fatLocations) {
        const std::uint64_t base = (std::uint64_t(location) + 1) * sectorSize_;
        for (std::size_t i = 0; i < sectorSize_ / 4; ++i)
            fat_.push_back(ReadU32(bytes_, base + 4 * i));
    }

    const std::string directory = readChain(firstDirectory, std::nullopt);
    for (std::size_t offset = 0; offset + 128 <= directory.size(); offset += 128) {
        Entry entry;
        const std::uint16_t nameBytes = ReadU16(directory, offset + 0x40);
        entry.name = Utf8FromUtf16Le(directory.substr(offset, nameBytes >= 2 && nameBytes <= 64 ? nameBytes - 2 : 0));
        entry.type = static_cast<std::uint8_t>(directory[offset + 0x42]);
        entry.left = ReadU32(directory, offset + 0x44);
        entry.right = ReadU32(directory, offset + 0x48);
        entry.child = ReadU32(directory, offset + 0x4C);
        entry.start = ReadU32(directory, offset + 0x74);
        entry.size = sectorShift == 9 ? ReadU32(directory, offset + 0x78) : ReadU64(directory, offset + 0x78);
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty() || entries_[0].type != RootEntry)
        throw VbaFormatError("its compound file directory is damaged");
    if (firstMiniFat != EndOfChain && firstMiniFat != NoEntry) {
        const std::string table = readChain(firstMiniFat, std::nullopt);
        for (std::size_t i = 0; i + 4 <= table.size(); i += 4)
            miniFat_.push_back(ReadU32(table, i));
        miniStream_ = readChain(entries_[0].start, entries_[0].size);
    }
}

std::uint32_t CompoundFile::sectorEntry(const std::vector<std::uint32_t>& table, std::uint32_t index) const
{
    if (index >= table.size())
        throw VbaFormatError("a sector chain leaves its allocation table");
    return table[index];
}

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
        if (size)
            count = std::min<std::uint64_t>(count, *size - data.size());
        data += ReadBytes(bytes_, offset, count);
        sector = sectorEntry(fat_, sector);
    }
    if (size && data.size() < *size)
        throw VbaFormatError("a stream is shorter than its directory entry says");
    return data;
}

std::string CompoundFile::readMiniChain(std::uint32_t start, std::uint64_t size) const
{
    std::string data;
    std::uint32_t sector = start;
    std::vector<bool> seen(miniFat_.size(), false);
    while (data.size() < size) {
        if (sector == EndOfChain || sector >= seen.size() || seen[sector])
            throw VbaFormatError("a small stream's sector chain is damaged");
        seen[sector] = true;
        const std::uint64_t count = std::min<std::uint64_t>(miniSectorSize_, size - data.size());
        data += ReadBytes(miniStream_, std::uint64_t(sector) * miniSectorSize_, count);
        sector = sectorEntry(miniFat_, sector);
    }
    return data;
}

std::optional<std::uint32_t> CompoundFile::childNamed(std::uint32_t storage, const std::string& name) const
{
    std::vector<bool> seen(entries_.size(), false);
    std::vector<std::uint32_t> pending{entries_[storage].child};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (index == NoEntry)
            continue;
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

std::optional<std::string> CompoundFile::stream(const std::string& path) const
{
    const auto index = find(path);
    if (!index || entries_[*index].type != StreamEntry)
        return std::nullopt;
    const Entry& entry = entries_[*index];
    if (entry.size > bytes_.size())
        throw VbaFormatError("a stream is longer than the file");
    if (entry.size < miniCutoff_)
        return readMiniChain(entry.start, entry.size);
    return readChain(entry.start, entry.size);
}

} // namespace zarododi::lo
