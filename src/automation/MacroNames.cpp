/*
 * Checks macro names character by character, splits them at the dot and builds the texts that
 * refer to a macro. ASCII bytes are judged directly, while a longer UTF-8 sequence is decoded
 * first and its code point then tested against excluded ranges. Parsing runs the validity check
 * before it splits, so it can rely on at most one dot with an identifier on each side.
 */
#include "automation/MacroNames.h"

#include "core/PathRules.h"

#include <cstddef>

namespace zarododi {

namespace {

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Works by exclusion: a code point that falls in none of the ranges below counts as a letter.
// ASCII letters fail here too, so the caller must test them first.
bool isLetterCodePoint(char32_t c)
{
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xE000 && c <= 0xF8FF))
        return false;
    if ((c >= 0xFE00 && c <= 0xFE6F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF) || c >= 0xF0000)
        return false;
    return true;
}

// Decodes one well-formed UTF-8 sequence of two to four bytes at pos; returns its length, or 0 when the
// bytes there are no such sequence (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
std::size_t decodeMultiByte(const std::string& text, std::size_t pos, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop so that a sequence cut off by the end of the text is not read past
    // it.
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 89 gives 3, then 3 * 64 + 9 = 0xC9.
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by the sequence length. E0 80 80 decodes to 0, below the 0x800 that three bytes must
    // reach, and is refused as overlong.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

// The length of the identifier that begins at pos, or 0 when none begins there.
std::size_t identifierLength(const std::string& text, std::size_t pos)
{
    std::size_t i = pos;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isAsciiLetter(c) || (i > pos && (isAsciiDigit(c) || c == '_'))) {
            ++i;
            continue;
        }
        if (c < 0x80)
            break;
        char32_t codePoint = 0;
        const std::size_t length = decodeMultiByte(text, i, codePoint);
        // A bad character voids the whole identifier, even after valid letters, whereas an ASCII
        // sign merely ends it and leaves the caller to judge what follows.
        if (length == 0 || !isLetterCodePoint(codePoint))
            return 0;
        i += length;
    }
    return i - pos;
}

} // namespace

bool IsValidMacroName(const std::string& name)
{
    const std::size_t first = identifierLength(name, 0);
    if (first == 0)
        return false;
    if (first == name.size())
        return true;
    if (name[first] != '.')
        return false;
    // For "Module1.Fix" first is 7 and second is 3, and 7 + 1 + 3 is the full length. "A." yields
    // 0 here, and "A.B.C" stops at its second dot, short of the end.
    const std::size_t second = identifierLength(name, first + 1);
    return second != 0 && first + 1 + second == name.size();
}

std::optional<MacroName> ParseMacroName(const std::string& name)
{
    if (!IsValidMacroName(name))
        return std::nullopt;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos)
        return MacroName{"", name};
    return MacroName{name.substr(0, dot), name.substr(dot + 1)};
}

std::string MacroReference(const std::string& libraryPath, const std::string& macroName)
{
    return FileNamePart(libraryPath) + "!" + macroName;
}

std::string MacroNotFoundMessage(const std::string& reference)
{
    return "Cannot run the macro '" + reference +
           "'. The macro may not be available in this workbook or all macros may be disabled";
}

} // namespace zarododi
