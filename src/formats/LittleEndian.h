#pragma once

// Bounds-checked little-endian reads from a byte string, and appends to one, for the VBA project files.

#include "formats/VbaFormatError.h"

#include <cstdint>
#include <string>

namespace zarododi::formats {

// True when the range [offset, offset + count) lies inside a text of that size, without overflow.
inline bool InRange(std::size_t size, std::uint64_t offset, std::uint64_t count)
{
    return offset <= size && count <= size - offset;
}

inline std::uint64_t ReadLittleEndian(const std::string& bytes, std::uint64_t offset, unsigned width)
{
    if (!InRange(bytes.size(), offset, width))
        throw VbaFormatError("data ends early");
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

inline std::uint16_t ReadU16(const std::string& bytes, std::uint64_t offset)
{
    return static_cast<std::uint16_t>(ReadLittleEndian(bytes, offset, 2));
}

inline std::uint32_t ReadU32(const std::string& bytes, std::uint64_t offset)
{
    return static_cast<std::uint32_t>(ReadLittleEndian(bytes, offset, 4));
}

inline std::uint64_t ReadU64(const std::string& bytes, std::uint64_t offset)
{
    return ReadLittleEndian(bytes, offset, 8);
}

// count bytes from offset; VbaFormatError when they are not all there.
inline std::string ReadBytes(const std::string& bytes, std::uint64_t offset, std::uint64_t count)
{
    if (!InRange(bytes.size(), offset, count))
        throw VbaFormatError("data ends early");
    return bytes.substr(offset, count);
}

// Appends the low width bytes of value, least significant first.
inline void AppendLittleEndian(std::string& bytes, std::uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Overwrites width bytes at offset (which must lie inside the text) with value, least significant first.
inline void WriteLittleEndian(std::string& bytes, std::uint64_t offset, std::uint64_t value, unsigned width)
{
    if (!InRange(bytes.size(), offset, width))
        throw VbaFormatError("data ends early");
    for (unsigned i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace zarododi::formats
