#include "settings/IniFile.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zarododi {

namespace {

const std::string Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The file as lines without their line ends (CR LF or LF); a UTF-8 byte order mark is kept aside.
struct IniText
{
    bool byteOrderMark = false;
    std::vector<std::string> lines;

    static IniText parse(const std::string& contents)
    {
        IniText text;
        std::size_t pos = 0;
        if (contents.compare(0, Utf8ByteOrderMark.size(), Utf8ByteOrderMark) == 0) {
            text.byteOrderMark = true;
            pos = Utf8ByteOrderMark.size();
        }
        while (pos < contents.size()) {
            std::size_t end = contents.find('\n', pos);
            if (end == std::string::npos)
                end = contents.size();
            std::size_t lineEnd = end;
            if (lineEnd > pos && contents[lineEnd - 1] == '\r')
                --lineEnd;
            text.lines.emplace_back(contents, pos, lineEnd - pos);
            pos = end + 1;
        }
        return text;
    }

    std::string serialize() const
    {
        std::string contents = byteOrderMark ? Utf8ByteOrderMark : std::string();
        for (const auto& line : lines) {
            contents += line;
            contents += "\r\n";
        }
        return contents;
    }
};

// "[name]": the text between the bracket and the last closing bracket, blanks trimmed.
std::optional<std::string> sectionName(const std::string& line)
{
    std::string text = trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    std::size_t close = text.rfind(']');
    if (close == 0 || close == std::string::npos)
        return std::nullopt;
    return trimmed(text.substr(1, close - 1));
}

struct KeyLine
{
    std::string key;
    std::string value;
};

// "key=value", both trimmed; comments (";") and lines without "=" hold no key.
std::optional<KeyLine> keyLine(const std::string& line)
{
    std::string text = trimmed(line);
    if (text.empty() || text.front() == ';')
        return std::nullopt;
    std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return KeyLine{trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

// Where a key is, or where it would go. Only the first section of the name counts.
struct Location
{
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    std::size_t endOfSection = 0; // just after the section's last line that is not blank
};

Location locate(const IniText& text, const std::string& section, const std::string& key)
{
    Location where;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const std::string& line = text.lines[i];
        if (auto name = sectionName(line)) {
            if (where.section)
                break;
            if (SameTextIgnoringCase(*name, section)) {
                where.section = i;
                where.endOfSection = i + 1;
            }
            continue;
        }
        if (!where.section)
            continue;
        if (auto entry = keyLine(line); entry && SameTextIgnoringCase(entry->key, key)) {
            where.key = i;
            break;
        }
        if (!trimmed(line).empty())
            where.endOfSection = i + 1;
    }
    return where;
}

IniText readText(const std::string& path)
{
    std::string contents;
    ReadWholeFile(path, contents);
    return IniText::parse(contents);
}

// One pair of matching quotes (double or single) around the whole value is dropped.
std::string withoutQuotes(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The first count characters of a UTF-8 text; a character is never split.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && characters++ == count)
            return text.substr(0, i);
    }
    return text;
}

// The value of a key as a read gives it: quotes dropped, cut to the longest value; nothing when the key is absent.
std::optional<std::string> readValue(const std::string& path, const std::string& section, const std::string& key)
{
    IniText text = readText(path);
    Location where = locate(text, section, key);
    if (!where.key)
        return std::nullopt;
    return firstCharacters(withoutQuotes(keyLine(text.lines[*where.key])->value), MaxIniValueLength);
}

// A whole number as settings files write it: leading spaces, an optional sign, then decimal digits,
// or hexadecimal digits after "$", "0x" or "0X"; nothing may follow. Decimal values must fit 32 bits signed,
// hexadecimal ones 32 bits unsigned.
std::optional<std::int64_t> wholeNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

bool IsSingleLineIniText(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const
{
    return readValue(path_, section, key).value_or(def);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const
{
    auto value = readValue(path_, section, key);
    auto number = value ? wholeNumber(*value) : std::nullopt;
    return number ? *number != 0 : def;
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const
{
    return readValue(path_, section, key).has_value();
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    // A line break would end the line early and turn the rest of the value into lines of their own.
    if (!IsSingleLineIniText(section) || !IsSingleLineIniText(key) || !IsSingleLineIniText(value))
        throw Error("Unable to write to " + path_ + ": the value of \"" + key + "\" holds a line break");

    std::string contents;
    std::error_code error = ReadWholeFile(path_, contents);
    if (error && error != std::errc::no_such_file_or_directory)
        throw Error("Unable to write to " + path_);

    IniText text = IniText::parse(contents);
    Location where = locate(text, section, key);
    if (where.key) {
        text.lines[*where.key] = keyLine(text.lines[*where.key])->key + "=" + value;
    } else if (where.section) {
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(where.endOfSection), key + "=" + value);
    } else {
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(key + "=" + value);
    }

    if (ReplaceWholeFile(path_, text.serialize()))
        throw Error("Unable to write to " + path_);
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

} // namespace zarododi
