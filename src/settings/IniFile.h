#pragma once

#include <string>

namespace zarododi {

// An INI file read and written the way the Windows private-profile functions do it: sections and keys
// without regard to letter case; a write changes one key and keeps every other section, key, comment and
// the order of lines; a read drops one pair of quotes around a whole value and returns at most 2047
// characters. Every call reads the file afresh; a missing file reads as empty.
class IniFile
{
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
    // A whole number (decimal, or hexadecimal after "$", "0x" or "0X") is true when not 0; anything else
    // gives def.
    bool readBool(const std::string& section, const std::string& key, bool def) const;
    bool hasKey(const std::string& section, const std::string& key) const;

    // Raises Error("Unable to write to <path>") when the file cannot be written. The file is replaced
    // whole through a temporary file in the same folder, so a failed write leaves the old one intact.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeBool(const std::string& section, const std::string& key, bool value); // "1" / "0"

private:
    std::string path_;
};

// The longest value a read returns.
inline constexpr std::size_t MaxIniValueLength = 2047;

} // namespace zarododi
