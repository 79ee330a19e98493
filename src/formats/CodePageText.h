#pragma once

// Conversions of the texts a VBA project or a property set stores (in a Windows code page, or UTF-16) to UTF-8,
// and of UTF-8 text to a code page.

#include <cstdint>
#include <optional>
#include <string>

namespace zarododi::formats {

// UTF-16 little-endian bytes as UTF-8; an odd last byte is ignored, a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16Le(const std::string& bytes);

// Appends a Unicode code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Text in a Windows code page (1252, 1251, 932, 65001, ...) as UTF-8. Raises VbaFormatError for a code page
// the system cannot convert and for bytes that are not text of that code page.
std::string Utf8FromCodePage(const std::string& bytes, unsigned codePage);

// UTF-8 text in a Windows code page (1200 is UTF-16 little-endian), or nothing when the text holds a character
// the code page lacks (or is no UTF-8). Raises VbaFormatError for a code page the system cannot convert.
std::optional<std::string> CodePageFromUtf8(const std::string& text, unsigned codePage);

} // namespace zarododi::formats
