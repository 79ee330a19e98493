/*
 * Unpacks a compressed container in one pass: a signature byte, then chunks, each led by a
 * two-byte header that gives its size and whether it is packed. Packed chunks are expanded by
 * copying from output already produced, raw ones are appended as they are. Any mismatch raises
 * VbaFormatError, so no partial result is returned.
 */
#include "automation/libreoffice/VbaDecompression.h"
#include "automation/libreoffice/LittleEndian.h"

namespace zarododi::lo {

namespace {

constexpr std::size_t ChunkSize = 4096;

// Decompresses one chunk's data (after its header) and appends it to out.
void decompressChunk(const std::string& data, std::string& out)
{
    // Copies may reach back only to here, never into an earlier chunk's output.
    const std::size_t chunkStart = out.size();
    std::size_t pos = 0;
    while (pos < data.size()) {
        const unsigned flags = static_cast<unsigned char>(data[pos++]);
        for (int bit = 0; bit < 8 && pos < data.size(); ++bit) {
            if ((flags & (1u << bit)) == 0) {
                out += data[pos++];
                continue;
            }
            const std::uint16_t token = ReadU16(data, pos);
            pos += 2;
            // The split between offset and length bits grows with the position in the chunk.
            const std::size_t done = out.size() - chunkStart;
            // With 16 bytes done, 4 bits hold the offset; with 17 it takes 5, which leaves 11 for
            // the length, so one copy gives at most 2047 + 3 = 2050 bytes.
            unsigned bitCount = 4;
            while ((std::size_t(1) << bitCount) < done)
                ++bitCount;
            const std::uint16_t lengthMask = static_cast<std::uint16_t>(0xFFFF >> bitCount);
            const std::size_t offset = (token >> (16 - bitCount)) + 1u;
            const std::size_t length = (token & lengthMask) + 3u;
            // Also refuses a copy at the very start of a chunk, where done is 0 and the offset at
            // least 1.
            if (offset > done || done + length > ChunkSize)
                throw VbaFormatError("its compressed data is damaged");
            // One byte at a time, because source and target may overlap: offset 1 with length 5
            // repeats the last byte five times.
            for (std::size_t i = 0; i < length; ++i)
                out += out[out.size() - offset];
        }
    }
}

} // namespace

std::string DecompressVbaContainer(const std::string& container)
{
    if (container.empty() || container[0] != 1)
        throw VbaFormatError("its compressed data is damaged");
    std::string out;
    std::size_t pos = 1;
    while (pos < container.size()) {
        const std::uint16_t header = ReadU16(container, pos);
        pos += 2;
        // For the header 0xB005 this gives 5 + 3 - 2 = 6 bytes of data after the header.
        const std::size_t size = (header & 0x0FFFu) + 3u - 2u; // the stored size counts the header and is less 3
        if (((header >> 12) & 0x7u) != 0x3u)
            throw VbaFormatError("its compressed data is damaged");
        const std::string data = ReadBytes(container, pos, std::min(size, container.size() - pos));
        pos += data.size();
        if (header & 0x8000u) {
            decompressChunk(data, out);
        } else {
            if (data.size() != ChunkSize)
                throw VbaFormatError("its compressed data is damaged");
            out += data;
        }
    }
    return out;
}

} // namespace zarododi::lo
