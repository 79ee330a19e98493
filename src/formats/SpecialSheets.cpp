#include "formats/SpecialSheets.h"

#include <cstdint>

namespace zarododi::formats {

namespace {

std::uint16_t word(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

std::vector<SpecialSheet> SpecialSheetsOfBiffGlobals(const std::string& stream)
{
    constexpr std::uint16_t Eof = 0x000A;
    constexpr std::uint16_t BoundSheet = 0x0085;
    std::vector<SpecialSheet> sheets;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t id = word(stream, at);
        const std::size_t size = word(stream, at + 2);
        if (at + 4 + size > stream.size() || id == Eof)
            break;
        const std::string data = stream.substr(at + 4, size);
        at += 4 + size;
        if (id != BoundSheet || data.size() < 8)
            continue;
        // Stream position (4 bytes), visibility, kind; the name: length in characters, flags, characters.
        const auto kind = static_cast<unsigned char>(data[5]);
        const std::size_t length = static_cast<unsigned char>(data[6]);
        const bool wide = (static_cast<unsigned char>(data[7]) & 1) != 0;
        std::string name;
        for (std::size_t i = 0; i < length && 8 + (i + 1) * (wide ? 2 : 1) <= data.size(); ++i) {
            const unsigned code = wide ? word(data, 8 + 2 * i) : static_cast<unsigned char>(data[8 + i]);
            if (code < 0x80) {
                name += static_cast<char>(code);
            } else if (code < 0x800) {
                name += static_cast<char>(0xC0 | (code >> 6));
                name += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                name += static_cast<char>(0xE0 | (code >> 12));
                name += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                name += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        if (kind == 0x02)
            sheets.push_back({name, "chart sheet"});
        else if (kind == 0x01)
            sheets.push_back({name, "Excel 4 macro sheet"});
    }
    return sheets;
}

} // namespace zarododi::formats
