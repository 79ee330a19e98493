/*
 * Packs bytes into a VBA compressed container and unpacks them again. Both directions work chunk
 * by chunk: a two-byte header gives the chunk's size and says whether it is compressed or raw, and
 * a copy token reaches back only within its own chunk. Writer and reader both split their tokens
 * with offsetBits, so the two must change together or containers written before no longer decode.
 */
#include "formats/VbaDecompression.h"
#include "formats/LittleEndian.h"

namespace zarododi::formats {

namespace {

constexpr std::size_t ChunkSize = 4096;

// The number of bits a copy token gives its offset, once done bytes of the chunk are decompressed.
unsigned offsetBits(std::size_t done)
{
    // Four bits are the least and cover offsets up to 16: done = 16 still gives 4, done = 17 gives
    // 5. A chunk filled to 4096 bytes needs 12.
    unsigned bitCount = 4;
    while ((std::size_t(1) << bitCount) < done)
        ++bitCount;
    return bitCount;
}

// The compressed form of one chunk's bytes (at most ChunkSize): flag bytes, literals and copy tokens.
std::string compressChunk(const std::string& chunk)
{
    std::string data;
    std::size_t pos = 0;
    while (pos < chunk.size()) {
        const std::size_t flagsAt = data.size();
        data += '\0';
        unsigned flags = 0;
        for (int bit = 0; bit < 8 && pos < chunk.size(); ++bit) {
            const unsigned bitCount = offsetBits(pos);
            const std::size_t longest = (0xFFFFu >> bitCount) + 3u;
            std::size_t bestLength = 0, bestOffset = 0;
            // Tries each earlier position of the chunk. A match may run on past pos into bytes it
            // produces itself, which the reader rebuilds by copying byte by byte.
            for (std::size_t candidate = 0; candidate < pos; ++candidate) {
                std::size_t length = 0;
                while (pos + length < chunk.size() && length < longest &&
                       chunk[candidate + length] == chunk[pos + length])
                    ++length;
                if (length >= bestLength) { // the nearest of equal matches
                    bestLength = length;
                    bestOffset = pos - candidate;
                }
            }
            // A token takes two bytes and stores its length less 3, so a shorter match goes out as
            // a literal and its flag bit stays 0.
            if (bestLength < 3) {
                data += chunk[pos++];
                continue;
            }
            flags |= 1u << bit;
            // For "abcabcabc" three literals bring pos to 3, where the offset has 4 bits. The
            // match has offset 3 and length 6, so the token is (2 << 12) | 3 = 0x2003 and the flag
            // byte 0x08.
            AppendLittleEndian(data, ((bestOffset - 1) << (16 - bitCount)) | (bestLength - 3), 2);
            pos += bestLength;
        }
        data[flagsAt] = static_cast<char>(flags);
    }
    return data;
}

// Decompresses one chunk's data (after its header) and appends it to out.
void decompressChunk(const std::string& data, std::string& out)
{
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
            const unsigned bitCount = offsetBits(done);
            const std::uint16_t lengthMask = static_cast<std::uint16_t>(0xFFFF >> bitCount);
            const std::size_t offset = (token >> (16 - bitCount)) + 1u;
            const std::size_t length = (token & lengthMask) + 3u;
            // A larger offset would read from an earlier chunk or from before the start of out.
            if (offset > done || done + length > ChunkSize)
                throw VbaFormatError("its compressed data is damaged");
            // Source and target may overlap, so the bytes must be copied singly: after "abc",
            // offset 3 with length 6 appends "abcabc".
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
        const std::size_t size = (header & 0x0FFFu) + 3u - 2u; // the stored size counts the header and is less 3
        if (((header >> 12) & 0x7u) != 0x3u)
            throw VbaFormatError("its compressed data is damaged");
        // A last chunk cut short is taken as far as it goes; a raw one then fails the size check
        // below.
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

std::string CompressVbaContainer(const std::string& data)
{
    std::string container(1, '\x01');
    for (std::size_t at = 0; at < data.size(); at += ChunkSize) {
        const std::string chunk = data.substr(at, ChunkSize);
        const std::string compressed = compressChunk(chunk);
        // The 12-bit size field holds the data's size less 1, so 4096 (0xFFF) is the largest that
        // fits. Six compressed bytes give the header 0xB005.
        if (compressed.size() <= ChunkSize) {
            AppendLittleEndian(container, 0xB000u | (compressed.size() + 2u - 3u), 2);
            container += compressed;
        } else if (chunk.size() == ChunkSize) { // stored as it is
            AppendLittleEndian(container, 0x3000u | (ChunkSize + 2u - 3u), 2);
            container += chunk;
        } else {
            // DecompressVbaContainer refuses a raw chunk that is not full, so a short last chunk
            // that grows beyond 4096 bytes has no valid form.
            throw VbaFormatError("its data cannot be compressed into a VBA container");
        }
    }
    return container;
}

} // namespace zarododi::formats
