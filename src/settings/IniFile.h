#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace zarododi {

// An INI file read and written the way the Windows private-profile functions do it: sections and keys
// without regard to letter case; a write changes one key and keeps every other section, key, comment and
// the order of lines (a new key goes to the end of its section, a new section to the end of the file); a read
// trims the blanks around keys and values, drops one pair of quotes around a whole value and returns at most
// 2047 characters. Only the first section of a name counts. Lines end in CR LF (LF alone is read too). Every
// call reads the file afresh; a missing or unreadable file reads as empty.
class IniFile
{
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
    // A whole number (leading spaces and a sign allowed; decimal, or hexadecimal after "$", "0x" or "0X") is
    // true when not 0; anything else, trailing characters included, gives def.
    bool readBool(const std::string& section, const std::string& key, bool def) const;
    bool hasKey(const std::string& section, const std::string& key) const;

    // Raises Error("Unable to write to <path>") when the file cannot be written, and refuses a section, key or
    // value that cannot stand on one line (see IsSingleLineIniText) before the file is touched. The file is replaced
    // whole through a temporary file in the same folder, so a failed write leaves the old one intact.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeBool(const std::string& section, const std::string& key, bool value); // "1" / "0"

private:
    std::string path_;
};

// True when a text holds no line break (CR or LF) and no NUL, so that it can be written as one line.
bool IsSingleLineIniText(const std::string& text);

// The longest value a read returns, in characters.
inline constexpr std::size_t MaxIniValueLength = 2047;

} // namespace zarododi
