/*
 * Takes a compound file apart in the constructor and builds new files from the parts. The
 * constructor reads in a fixed order because later steps need earlier ones: header, allocation
 * table, directory, tree check, small-stream data. Lookups start at entry 0, the root, walk the
 * sibling trees below it by name, and then follow a sector chain to the bytes. The two writing
 * methods edit a copy of the directory next to a list of contents that uses the same indexes, and
 * hand both to layOut, which assigns every sector afresh. The object itself does not change after
 * construction.
 */
#include "formats/CompoundFile.h"
#include "core/PathRules.h"
#include "formats/CodePageText.h"
#include "formats/LittleEndian.h"

#include <algorithm>
#include <functional>

namespace zarododi::formats {

namespace {

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
// The same value as FreeSector, but used for a directory link that leads nowhere, while FreeSector
// marks a slot of an allocation table.
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t FatSector = 0xFFFFFFFD;
constexpr std::uint32_t DifatSector = 0xFFFFFFFC;
constexpr std::size_t EntrySize = 128;
// The list of these 4-byte locations starts at 0x4C, so 76 + 109 * 4 = 512 bytes: it ends exactly
// where the header does.
constexpr std::size_t HeaderDifatEntries = 109;
constexpr std::uint8_t StorageEntry = 1;
constexpr std::uint8_t StreamEntry = 2;
constexpr std::uint8_t RootEntry = 5;
constexpr const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Empty parts are kept: "a//b" gives "a", "" and "b", and an empty path gives one empty part, not
// none. That is why storageAt handles the empty path itself.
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
    // One entry for each sector, so an entry's index is the sector's number. This holds only while
    // data grows by whole sectors together with the table.
    std::vector<std::uint32_t> table;

    // Appends the bytes in whole sectors, chained; returns the first sector, or EndOfChain for no bytes.
    std::uint32_t add(const std::string& bytes)
    {
        if (bytes.empty())
            return EndOfChain;
        // The new sectors are numbered from the current end of the table. With 5 sectors of 512
        // bytes present, adding 1000 bytes takes (1000 + 511) / 512 = 2 sectors: the table gains 6
        // and EndOfChain, 24 zero bytes pad the data, and 5 is returned.
        const auto first = static_cast<std::uint32_t>(table.size());
        const std::size_t count = (bytes.size() + sectorSize - 1) / sectorSize;
        for (std::size_t i = 0; i < count; ++i)
            table.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : EndOfChain);
        data += bytes;
        data.append(count * sectorSize - bytes.size(), '\0');
        return first;
    }
};

// A directory entry that holds nothing.
std::string UnusedDirectoryEntry()
{
    std::string entry(EntrySize, '\0');
    // The left, right and child links. Left at zero they would point to entry 0, the root, instead
    // of nowhere.
    for (std::size_t link : {0x44, 0x48, 0x4C})
        WriteLittleEndian(entry, link, NoEntry, 4);
    return entry;
}

// A new stream's directory entry, black, without links, content and times.
std::string StreamDirectoryEntry(const std::string& name)
{
    const std::optional<std::string> units = CodePageFromUtf8(name, 1200); // UTF-16LE
    // The limit is in bytes: 62 bytes are 31 UTF-16 units, which leaves room for the terminating
    // zero in the 64-byte name field. A character outside the basic plane uses two of those units.
    if (!units || units->empty() || units->size() > 62)
        throw VbaFormatError("a stream name must have 1 to 31 characters: " + name);
    std::string entry = UnusedDirectoryEntry();
    entry.replace(0, units->size(), *units);
    // The stored length counts the two bytes of the terminating zero, which the zero-filled entry
    // already holds: "dir" is stored with length 8.
    WriteLittleEndian(entry, 0x40, units->size() + 2, 2);
    entry[0x42] = static_cast<char>(StreamEntry);
    entry[0x43] = 1; // black
    return entry;
}

// The order of the names of one storage's children: shorter names first, then by their upper-case UTF-16 units.
std::u16string DirectoryKey(const std::string& directory, std::uint32_t index)
{
    const std::size_t offset = index * EntrySize;
    // The length field comes from the file, so it is capped at the 32 units the name field can
    // hold.
    const std::size_t units = std::min<std::size_t>(ReadU16(directory, offset + 0x40) / 2, 32);
    std::u16string key;
    // Stops before the terminating zero. Writing the test as i + 1 < units also keeps a length of
    // 0 from wrapping around, as units - 1 would.
    for (std::size_t i = 0; i + 1 < units; ++i) {
        auto unit = static_cast<char16_t>(ReadU16(directory, offset + 2 * i));
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - u'a' + u'A');
        key += unit;
    }
    return key;
}

// Links the storage's children anew as a balanced search tree, every node black (the form every reader accepts;
// a balanced tree needs no red nodes to be found in logarithmic time).
void RebuildChildTree(std::string& directory, std::uint32_t storage, std::vector<std::uint32_t> children)
{
    // The keys are read from the directory bytes, not from entries_, because streams just added
    // exist only in those bytes.
    std::sort(children.begin(), children.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::u16string ka = DirectoryKey(directory, a), kb = DirectoryKey(directory, b);
        return ka.size() != kb.size() ? ka.size() < kb.size() : ka < kb;
    });
    // After sorting, equal names are neighbours, so one pass finds them. Names that differ only in
    // ASCII case, such as "Dir" and "dir", have the same key and are refused.
    for (std::size_t i = 1; i < children.size(); ++i)
        if (DirectoryKey(directory, children[i - 1]) == DirectoryKey(directory, children[i]))
            throw VbaFormatError("a storage would hold two entries of one name");
    // Takes the middle child of a sorted range as the node and builds its two halves the same way,
    // returning the index of the node or NoEntry for an empty range. For four children the top is
    // number 2, with 1 on its left (and 0 below that) and 3 on its right.
    std::function<std::uint32_t(std::size_t, std::size_t)> link = [&](std::size_t begin, std::size_t end) {
        if (begin >= end)
            return NoEntry;
        const std::size_t middle = begin + (end - begin) / 2;
        const std::uint32_t node = children[middle];
        WriteLittleEndian(directory, node * EntrySize + 0x44, link(begin, middle), 4);
        WriteLittleEndian(directory, node * EntrySize + 0x48, link(middle + 1, end), 4);
        directory[node * EntrySize + 0x43] = 1;
        return node;
    };
    // The top of the tree becomes the storage's child link, the one place from which its children
    // are reached.
    WriteLittleEndian(directory, storage * EntrySize + 0x4C, link(0, children.size()), 4);
}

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
    // The length 8 is given explicitly so that the array's closing zero is not compared. Input
    // shorter than 8 bytes compares unequal and gives false.
    return bytes.compare(0, 8, std::string(Signature, 8)) == 0;
}

CompoundFile::CompoundFile(std::string bytes) : bytes_(std::move(bytes))
{
    // The header takes 512 bytes, so the fixed header offsets read below lie inside the file once
    // this test has passed.
    if (!HasSignature(bytes_) || bytes_.size() < 512)
        throw VbaFormatError("it is not a complete compound file");
    const unsigned sectorShift = ReadU16(bytes_, 0x1E);
    const unsigned miniShift = ReadU16(bytes_, 0x20);
    // Shifts 9 and 12 mean sectors of 512 and 4096 bytes, and shift 6 means small sectors of 64
    // bytes. Other values are refused before they are used as shift counts.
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
    // A file cannot hold more table sectors than sectors, so this stops a damaged count from
    // driving the loops and the memory they use far beyond the size of the file.
    if (fatSectors > sectorCount || difatSectors > sectorCount)
        throw VbaFormatError("its compound file header is damaged");

    // The sectors of the allocation table: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> fatLocations;
    for (std::size_t i = 0; i < HeaderDifatEntries && fatLocations.size() < fatSectors; ++i)
        fatLocations.push_back(ReadU32(bytes_, 0x4C + 4 * i));
    // The last 4 bytes of a DIFAT sector name the next one, so a 512-byte sector lists 127
    // locations, not 128.
    const std::size_t perDifat = sectorSize_ / 4 - 1;
    // The loop is bounded by the count from the header rather than by an end mark, so a chain that
    // leads back to itself still ends.
    for (std::uint32_t n = 0; n < difatSectors && fatLocations.size() < fatSectors; ++n) {
        // The header occupies the place of one sector, so sector 0 starts at byte sectorSize_. The
        // sum is made in 64 bits because a large sector number would overflow 32.
        const std::uint64_t base = (std::uint64_t(difatSector) + 1) * sectorSize_;
        for (std::size_t i = 0; i < perDifat && fatLocations.size() < fatSectors; ++i)
            fatLocations.push_back(ReadU32(bytes_, base + 4 * i));
        difatSector = ReadU32(bytes_, base + 4 * perDifat);
    }
    if (fatLocations.size() < fatSectors)
        throw VbaFormatError("its allocation table is incomplete");
    // The table sectors must be joined in the listed order, since an entry's position in fat_ is
    // the number of the sector it describes.
    for (std::uint32_t location : fatLocations) {
        const std::uint64_t base = (std::uint64_t(location) + 1) * sectorSize_;
        for (std::size_t i = 0; i < sectorSize_ / 4; ++i)
            fat_.push_back(ReadU32(bytes_, base + 4 * i));
    }

    // The directory is read without a known size, so its chain is followed to the end mark. This
    // needs fat_ to be complete.
    directory_ = readChain(firstDirectory, std::nullopt);
    const std::string& directory = directory_;
    for (std::size_t offset = 0; offset + 128 <= directory.size(); offset += 128) {
        Entry entry;
        const std::uint16_t nameBytes = ReadU16(directory, offset + 0x40);
        // The stored length includes the terminating zero, hence the - 2. A length outside 2 to 64
        // gives an empty name instead of reading past the name field.
        entry.name = Utf8FromUtf16Le(directory.substr(offset, nameBytes >= 2 && nameBytes <= 64 ? nameBytes - 2 : 0));
        entry.type = static_cast<std::uint8_t>(directory[offset + 0x42]);
        entry.left = ReadU32(directory, offset + 0x44);
        entry.right = ReadU32(directory, offset + 0x48);
        entry.child = ReadU32(directory, offset + 0x4C);
        entry.start = ReadU32(directory, offset + 0x74);
        // With 512-byte sectors only the low four bytes of the size field count, and the upper
        // four are ignored.
        entry.size = sectorShift == 9 ? ReadU32(directory, offset + 0x78) : ReadU64(directory, offset + 0x78);
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty() || entries_[0].type != RootEntry)
        throw VbaFormatError("its compound file directory is damaged");
    // Each entry belongs to one storage at most: in a tree that shares an entry between storages (or leads back to
    // one), rebuilding one storage's tree on a write would cut the other's off.
    std::vector<bool> placed(entries_.size(), false);
    // The root counts as placed from the start, so a storage that lists the root among its
    // children is refused.
    placed[0] = true;
    for (std::vector<std::uint32_t> storages{0}; !storages.empty();) {
        const std::uint32_t storage = storages.back();
        storages.pop_back();
        // childrenOf finds an entry repeated within one sibling tree; placed finds one repeated
        // across storages. If storages 2 and 3 both lead to entry 5, the second visit raises the
        // error.
        for (const std::uint32_t child : childrenOf(storage)) {
            if (placed[child])
                throw VbaFormatError("its compound file directory is damaged");
            placed[child] = true;
            if (entries_[child].type == StorageEntry)
                storages.push_back(child);
        }
    }
    // Without a small-stream table, miniFat_ and miniStream_ stay empty. A small stream with
    // content then fails in readMiniChain, while an empty one still reads as empty.
    if (firstMiniFat != EndOfChain && firstMiniFat != NoEntry) {
        const std::string table = readChain(firstMiniFat, std::nullopt);
        for (std::size_t i = 0; i + 4 <= table.size(); i += 4)
            miniFat_.push_back(ReadU32(table, i));
        // The small sectors lie together in one ordinary chain that belongs to the root entry, so
        // this reads them through fat_, cut to the root's size.
        miniStream_ = readChain(entries_[0].start, entries_[0].size);
    }
}

std::uint32_t CompoundFile::sectorEntry(const std::vector<std::uint32_t>& table, std::uint32_t index) const
{
    if (index >= table.size())
        throw VbaFormatError("a sector chain leaves its allocation table");
    return table[index];
}

// Follows a chain through fat_ and joins its sectors. With a size it stops as soon as that many
// bytes are read, even if the chain goes on, and a size of 0 reads nothing whatever the start is.
// Without a size it reads whole sectors up to EndOfChain.
std::string CompoundFile::readChain(std::uint32_t start, std::optional<std::uint64_t> size) const
{
    std::string data;
    std::uint32_t sector = start;
    // A chain visits every sector at most once; a sector seen again means it loops.
    std::vector<bool> seen(fat_.size(), false);
    while (sector != EndOfChain) {
        if (size && data.size() >= *size)
            break;
        // A sector number beyond the table cannot be marked here; the sectorEntry call at the end
        // of the round refuses it.
        if (sector < seen.size()) {
            if (seen[sector])
                throw VbaFormatError("a sector chain loops");
            seen[sector] = true;
        }
        const std::uint64_t offset = (std::uint64_t(sector) + 1) * sectorSize_;
        std::uint64_t count = sectorSize_;
        // Cuts the last sector to what is left: a 5000-byte stream in 512-byte sectors takes nine
        // full ones (4608 bytes) and 392 bytes of the tenth.
        if (size)
            count = std::min<std::uint64_t>(count, *size - data.size());
        data += ReadBytes(bytes_, offset, count);
        sector = sectorEntry(fat_, sector);
    }
    if (size && data.size() < *size)
        throw VbaFormatError("a stream is shorter than its directory entry says");
    return data;
}

// Unlike readChain this runs until the size is reached, so an end mark met earlier is an error.
// The three tests come before seen[sector] is set, which keeps the index in range.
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
        // There is no + 1 as in readChain: the small-stream data has no header, so small sector 0
        // starts at byte 0.
        data += ReadBytes(miniStream_, std::uint64_t(sector) * miniSectorSize_, count);
        sector = sectorEntry(miniFat_, sector);
    }
    return data;
}

std::optional<std::uint32_t> CompoundFile::childNamed(std::uint32_t storage, const std::string& name) const
{
    // Looks through the whole sibling tree instead of searching it by order, so a name is found
    // even when the file's tree is sorted in another way.
    for (const std::uint32_t index : childrenOf(storage))
        if (SameTextIgnoringCase(entries_[index].name, name))
            return index;
    return std::nullopt;
}

std::optional<std::uint32_t> CompoundFile::find(const std::string& path) const
{
    std::uint32_t current = 0;
    for (const std::string& part : splitPath(path)) {
        // Tested before each step down, so a path that continues below a stream names nothing and
        // the stream's child link is not followed.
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
    return index ? contentOf(*index) : std::nullopt;
}

std::optional<std::string> CompoundFile::contentOf(std::uint32_t index) const
{
    const Entry& entry = entries_[index];
    if (entry.type != StreamEntry)
        return std::nullopt;
    // Refused before any sector is read, since a stream cannot hold more bytes than the file
    // around it.
    if (entry.size > bytes_.size())
        throw VbaFormatError("a stream is longer than the file");
    // The size alone decides where the bytes lie. With a cutoff of 4096, a stream of 4095 bytes is
    // in small sectors and one of 4096 in ordinary ones.
    return entry.size < miniCutoff_ ? readMiniChain(entry.start, entry.size) : readChain(entry.start, entry.size);
}

std::uint32_t CompoundFile::storageAt(const std::string& path) const
{
    // The empty path means the root here, whereas find would look for a child with an empty name.
    const auto index = path.empty() ? std::optional<std::uint32_t>(0) : find(path);
    if (!index || (entries_[*index].type != StorageEntry && entries_[*index].type != RootEntry))
        throw VbaFormatError("it has no storage " + (path.empty() ? std::string("at its root") : path));
    return *index;
}

// Collects one storage's direct children by following left and right links from its child link,
// using a list instead of recursion so that a lopsided tree cannot exhaust the stack. The result
// is in visiting order, not sorted by name.
std::vector<std::uint32_t> CompoundFile::childrenOf(std::uint32_t storage) const
{
    std::vector<std::uint32_t> children;
    std::vector<bool> seen(entries_.size(), false);
    std::vector<std::uint32_t> pending{entries_[storage].child};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        // Must come before the range test, because NoEntry is larger than any index and would be
        // taken for damage.
        if (index == NoEntry)
            continue;
        if (index >= entries_.size() || seen[index])
            throw VbaFormatError("its compound file directory is damaged");
        seen[index] = true;
        children.push_back(index);
        pending.push_back(entries_[index].left);
        pending.push_back(entries_[index].right);
    }
    return children;
}

std::string CompoundFile::withStreams(const std::map<std::string, std::string>& replacements) const
{
    // Index i here is entry i of the directory, and both must grow together. Every stream is
    // loaded, because layOut moves them all, so a damaged stream raises an error even when it is
    // not being replaced.
    std::vector<std::optional<std::string>> contents(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        contents[i] = contentOf(static_cast<std::uint32_t>(i));
    std::string directory = directory_;
    // New streams, by the storage they join.
    std::map<std::uint32_t, std::vector<std::uint32_t>> added;
    for (const auto& [path, content] : replacements) {
        if (const auto index = find(path)) {
            if (entries_[*index].type != StreamEntry)
                throw VbaFormatError("it has no stream " + path);
            contents[*index] = content;
            continue;
        }
        const auto slash = path.rfind('/');
        // For "VBA/Module1" the storage is "VBA" and the name "Module1". Missing storages are not
        // created; storageAt raises the error.
        const std::uint32_t storage = storageAt(slash == std::string::npos ? "" : path.substr(0, slash));
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The number the new entry is about to get, so it must be taken before the directory
        // grows.
        const auto index = static_cast<std::uint32_t>(directory.size() / EntrySize);
        directory += StreamDirectoryEntry(name);
        contents.push_back(content);
        added[storage].push_back(index);
    }
    for (const auto& [storage, streams] : added) {
        // childrenOf still sees only the entries read from the file, so the new ones are joined to
        // its result. Grouping them by storage means each tree is rebuilt once, and two new names
        // that clash are found there.
        std::vector<std::uint32_t> children = childrenOf(storage);
        children.insert(children.end(), streams.begin(), streams.end());
        RebuildChildTree(directory, storage, children);
    }
    return layOut(std::move(directory), contents);
}

std::string CompoundFile::withStorageFrom(const std::string& storagePath, const CompoundFile& donor,
                                          const std::string& donorPath) const
{
    const std::uint32_t storage = storageAt(storagePath);
    const std::uint32_t donorStorage = donor.storageAt(donorPath);
    std::vector<std::optional<std::string>> contents(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        contents[i] = contentOf(static_cast<std::uint32_t>(i));
    std::string directory = directory_;

    // Everything below the storage leaves the directory; its entries stay as unused ones.
    std::vector<std::uint32_t> pending = childrenOf(storage);
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (entries_[index].type == StorageEntry)
            for (std::uint32_t child : childrenOf(index))
                pending.push_back(child);
        // Blanking the entry rather than removing it keeps the numbers of the entries behind it,
        // and with them the links that name those numbers. The walk can go on because it reads
        // entries_, not this copy.
        directory.replace(index * EntrySize, EntrySize, UnusedDirectoryEntry());
        contents[index].reset();
    }

    // The donor's entries below its storage join at the end, their links numbered anew.
    std::map<std::uint32_t, std::uint32_t> renumbered;
    std::vector<std::uint32_t> copied;
    pending = donor.childrenOf(donorStorage);
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        // The directory does not grow during this loop, so numbers follow from how many entries
        // are already picked: with 12 entries present, the first one copied becomes 12 and the
        // third 14.
        renumbered[index] = static_cast<std::uint32_t>(directory.size() / EntrySize + copied.size());
        copied.push_back(index);
        if (donor.entries_[index].type == StorageEntry)
            for (std::uint32_t child : donor.childrenOf(index))
                pending.push_back(child);
    }
    // Links are translated only after the walk above has numbered everything, since an entry can
    // point to one that was visited later.
    const auto link = [&](std::uint32_t index) { return index == NoEntry ? NoEntry : renumbered.at(index); };
    for (std::uint32_t index : copied) {
        std::string entry = donor.directory_.substr(index * EntrySize, EntrySize);
        const Entry& donorEntry = donor.entries_[index];
        WriteLittleEndian(entry, 0x44, link(donorEntry.left), 4);
        WriteLittleEndian(entry, 0x48, link(donorEntry.right), 4);
        // The walk goes below storages only, so another entry's child link may name something
        // without a new number; it is cleared instead of looked up.
        WriteLittleEndian(entry, 0x4C, donorEntry.type == StorageEntry ? link(donorEntry.child) : NoEntry, 4);
        directory += entry;
        // Pushed in the same order as the entries, which keeps the indexes aligned. The donor
        // reads the bytes by its own sector sizes and cutoff, and layOut then places them by this
        // file's.
        contents.push_back(donor.contentOf(index));
    }
    WriteLittleEndian(directory, storage * EntrySize + 0x4C, link(donor.entries_[donorStorage].child), 4);
    return layOut(std::move(directory), contents);
}

// Places the parts in this order: ordinary streams, small-stream data, small-stream table,
// directory, allocation table, DIFAT sectors. The directory comes after the streams because their
// start sectors and sizes have to be written into it first.
std::string CompoundFile::layOut(std::string directory, const std::vector<std::optional<std::string>>& contents) const
{
    constexpr std::size_t SectorSize = 512;
    // Streams below the cutoff go to the small-stream sectors held by the root entry, the others to sectors.
    SectorLayout sectors{SectorSize, {}, {}};
    SectorLayout miniSectors{miniSectorSize_, {}, {}};
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (!contents[i])
            continue;
        const std::string& content = *contents[i];
        // An empty stream takes no sector, and its start becomes EndOfChain.
        const std::uint32_t start = content.size() < miniCutoff_ ? miniSectors.add(content) : sectors.add(content);
        WriteLittleEndian(directory, i * EntrySize + 0x74, start, 4);
        WriteLittleEndian(directory, i * EntrySize + 0x78, content.size(), 8);
    }
    const std::uint64_t miniStreamSize = miniSectors.table.size() * miniSectorSize_;
    // Offsets 0x74 and 0x78 without an index belong to entry 0, the root. The loop above skips it,
    // since contentOf gives no content for an entry that is not a stream.
    WriteLittleEndian(directory, 0x74, sectors.add(miniSectors.data), 4);
    WriteLittleEndian(directory, 0x78, miniStreamSize, 8);
    const std::size_t beforeMiniFat = sectors.table.size();
    const std::uint32_t firstMiniFat = sectors.add(tableBytes(miniSectors.table));
    const std::size_t miniFatCount = sectors.table.size() - beforeMiniFat;
    // Fills the last sector with proper unused entries; the zero padding in add would leave links
    // that point to the root.
    while (directory.size() % SectorSize != 0)
        directory += UnusedDirectoryEntry();
    const std::uint32_t firstDirectory = sectors.add(directory);

    // The allocation table's own sectors, and those that list them beyond the header's 109, come last and are
    // counted in the table themselves.
    const std::size_t perSector = SectorSize / 4;
    std::size_t fatCount = 0, difatCount = 0;
    // The table must also describe its own sectors, so adding them can call for more; the loop
    // repeats until the counts no longer change. For 128 sectors the first round finds 1 table
    // sector, the next sees 129 and finds 2, and the third sees 130 and stays at 2.
    for (;;) {
        const std::size_t total = sectors.table.size() + fatCount + difatCount;
        const std::size_t neededFat = (total + perSector - 1) / perSector;
        // Rounds up at 127 locations a sector: 110 table sectors need (1 + 126) / 127 = 1 DIFAT
        // sector, and 237 need (128 + 126) / 127 = 2.
        const std::size_t neededDifat =
            neededFat > HeaderDifatEntries ? (neededFat - HeaderDifatEntries + perSector - 2) / (perSector - 1) : 0;
        if (neededFat == fatCount && neededDifat == difatCount)
            break;
        fatCount = neededFat;
        difatCount = neededDifat;
    }
    // These numbers are right only if the file is later written in the same order: the data, then
    // the table, then the DIFAT sectors.
    const auto firstFat = static_cast<std::uint32_t>(sectors.table.size());
    sectors.table.insert(sectors.table.end(), fatCount, FatSector);
    const auto firstDifat = static_cast<std::uint32_t>(sectors.table.size());
    sectors.table.insert(sectors.table.end(), difatCount, DifatSector);
    std::vector<std::uint32_t> fat = sectors.table;
    // Slots behind the last real sector in the final table sector are marked free.
    fat.resize(fatCount * perSector, FreeSector);
    std::vector<std::uint32_t> fatLocations;
    for (std::size_t i = 0; i < fatCount; ++i)
        fatLocations.push_back(firstFat + static_cast<std::uint32_t>(i));

    // The fields up to the location list must add up to 76 bytes, so that the list starts at 0x4C
    // where the constructor reads it, and the whole header to 512, so that sector 0 follows
    // directly.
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
    // This has to be the cutoff that sorted the streams above, as a reader decides by it which
    // table a stream's start refers to.
    AppendLittleEndian(file, miniCutoff_, 4);
    AppendLittleEndian(file, firstMiniFat, 4);
    AppendLittleEndian(file, miniFatCount, 4);
    AppendLittleEndian(file, difatCount > 0 ? firstDifat : EndOfChain, 4);
    AppendLittleEndian(file, difatCount, 4);
    for (std::size_t i = 0; i < HeaderDifatEntries; ++i)
        AppendLittleEndian(file, i < fatLocations.size() ? fatLocations[i] : FreeSector, 4);
    file += sectors.data;
    file += tableBytes(fat);
    for (std::size_t d = 0; d < difatCount; ++d) {
        for (std::size_t i = 0; i < perSector - 1; ++i) {
            // Continues where the header's list ends: the first DIFAT sector holds locations 109
            // to 235, and the second starts at 109 + 127 = 236.
            const std::size_t at = HeaderDifatEntries + d * (perSector - 1) + i;
            AppendLittleEndian(file, at < fatLocations.size() ? fatLocations[at] : FreeSector, 4);
        }
        AppendLittleEndian(file, d + 1 < difatCount ? firstDifat + d + 1 : EndOfChain, 4);
    }
    return file;
}

} // namespace zarododi::formats
