/*
 * Converts text between UTF-8 and Windows code pages, and from UTF-16 to UTF-8. Code pages go
 * through iconv, with a Converter made for each call. UTF-16 is decoded by hand, so that damaged
 * input yields replacement characters where the iconv route would reject the whole text. An
 * unknown code page throws in both directions, but text that cannot be converted throws only on
 * the way to UTF-8; the other way returns nothing.
 */
#include "formats/CodePageText.h"
#include "formats/VbaFormatError.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <utility>

namespace zarododi::formats {

namespace {

// The name iconv knows a Windows code page by.
std::string iconvName(unsigned codePage)
{
    // Only pages whose iconv name is not "CP" plus the number need a case; 1252 becomes "CP1252"
    // by default.
    switch (codePage) {
    case 1200:
        return "UTF-16LE";
    case 65001:
        return "UTF-8";
    case 10000:
        return "MACINTOSH";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        return "CP" + std::to_string(codePage);
    }
}

// Owns one iconv handle. Copying is ruled out because two owners would close the same handle.
class Converter
{
public:
    Converter(const std::string& to, const std::string& from, unsigned codePage)
        : handle_(iconv_open(to.c_str(), from.c_str()))
    {
        // Throwing from the constructor means the destructor does not run, so iconv_close never
        // gets the failure value.
        if (handle_ == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
            throw VbaFormatError("its code page " + std::to_string(codePage) + " is not known to this system");
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The bytes converted, or nothing when some of them cannot be.
    std::optional<std::string> convert(const std::string& bytes)
    {
        std::string out;
        char buffer[4096];
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        // The last round, without input, ends a code page with shift states in its initial one.
        for (bool last = false; !last;) {
            // Short input takes two rounds: the first consumes it, the second finds nothing left
            // and flushes. Empty input goes straight to the flush.
            last = inLeft == 0;
            char* next = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, last ? nullptr : &in, &inLeft, &next, &outLeft);
            out.append(buffer, static_cast<std::size_t>(next - buffer));
            // E2BIG only means that the buffer is full, so the loop goes on with the rest. Other
            // errors, such as an invalid or cut-off sequence, give up the whole text.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return std::nullopt;
            // A flush that did not fit must be repeated, so the loop may not end here.
            if (result == static_cast<std::size_t>(-1))
                last = false;
        }
        return out;
    }

private:
    iconv_t handle_;
};

} // namespace

// Writes one code point in one to four bytes: U+20AC becomes E2 82 AC. Nothing is checked, so the
// caller must keep out surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8FromUtf16Le(const std::string& bytes)
{
    std::string out;
    // Reads two bytes, so i + 1 must be in range. The unsigned casts stop bytes from 0x80 up from
    // turning negative.
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // The length is tested before the second unit is read. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200, which is U+1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner becomes the replacement character, and the unit
            // after it is still read on its own.
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8FromCodePage(const std::string& bytes, unsigned codePage)
{
    auto text = Converter("UTF-8", iconvName(codePage), codePage).convert(bytes);
    if (!text)
        throw VbaFormatError("it holds text that is not valid in its code page " + std::to_string(codePage));
    return std::move(*text);
}

// An empty result means that iconv could not convert some of the text to this code page; the
// caller must test for it.
std::optional<std::string> CodePageFromUtf8(const std::string& text, unsigned codePage)
{
    return Converter(iconvName(codePage), "UTF-8", codePage).convert(text);
}

} // namespace zarododi::formats
