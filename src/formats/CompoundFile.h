#pragma once

// Reading streams out of an OLE compound file (the container of .xls workbooks and of vbaProject.bin), and
// writing the file again with some streams replaced. Pure C++; every offset and sector chain is checked, damaged
// data raises VbaFormatError.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarododi::formats {

class CompoundFile
{
public:
    // True when the bytes begin with the compound file signature.
    static bool HasSignature(const std::string& bytes);

    // Takes the file apart (the bytes are copied). Raises VbaFormatError when the header or directory is damaged.
    explicit CompoundFile(std::string bytes);

    // The stream at a path of storage names joined by "/" (names compared ignoring ASCII letter case), or nothing
    // when there is no such stream. Raises VbaFormatError when the stream's sectors are damaged.
    std::optional<std::string> stream(const std::string& path) const;

    // True when a storage or stream exists at the path.
    bool contains(const std::string& path) const;

    // The file again, its streams laid out anew in 512-byte sectors, with the content of the streams at the
    // given paths replaced. A path that names nothing yet is added as a new stream of its storage. Every other
    // directory entry keeps its name, tree, class, state and times; every other stream keeps its bytes. Raises
    // VbaFormatError when a path names a storage, or a storage that does not exist.
    std::string withStreams(const std::map<std::string, std::string>& replacements) const;

    // The file again, laid out as withStreams lays it out, with everything below the storage at storagePath ("" for
    // the root) replaced by a copy of everything below the donor's storage at donorPath: the donor's streams and
    // storages with their names, tree, classes, states, times and bytes. The storage's own entry stays this
    // file's. Raises VbaFormatError when either path names no storage.
    std::string withStorageFrom(const std::string& storagePath, const CompoundFile& donor,
                                const std::string& donorPath) const;

private:
    struct Entry
    {
        std::string name; // UTF-8
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    std::uint32_t sectorEntry(const std::vector<std::uint32_t>& table, std::uint32_t index) const;
    std::string readChain(std::uint32_t start, std::optional<std::uint64_t> size) const;
    std::string readMiniChain(std::uint32_t start, std::uint64_t size) const;
    std::optional<std::uint32_t> childNamed(std::uint32_t storage, const std::string& name) const;
    std::optional<std::uint32_t> find(const std::string& path) const;
    std::uint32_t storageAt(const std::string& path) const;
    std::vector<std::uint32_t> childrenOf(std::uint32_t storage) const;
    std::optional<std::string> contentOf(std::uint32_t index) const;
    // The file written from a directory (128 bytes an entry) and the content of each stream entry.
    std::string layOut(std::string directory, const std::vector<std::optional<std::string>>& contents) const;

    std::string bytes_;
    std::size_t sectorSize_ = 512;
    std::size_t miniSectorSize_ = 64;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<Entry> entries_;
    std::string directory_; // the directory's entries as stored, 128 bytes each
    std::string miniStream_;
};

} // namespace zarododi::formats
