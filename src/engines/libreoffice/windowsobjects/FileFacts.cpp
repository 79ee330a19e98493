/*
 * Reads facts about files and folders from the file system and shapes them as VBA expects. Each
 * public function checks its path anew and turns a failure into a ScriptingFailure, so nothing is
 * cached between calls. FolderEntries and TypeNameOf share upperAscii to ignore letter case, while
 * DatesOf passes its times through VbaDateOf, which counts days with daysFromVbaEpoch.
 */
#include "engines/libreoffice/windowsobjects/FileFacts.h"

#include "engines/libreoffice/windowsobjects/FilePathParts.h"
#include "engines/libreoffice/windowsobjects/ScriptingErrors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace zarododi::windowsobjects {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: a byte above 127 may be negative as a char, and toupper is
// undefined for such values.
std::string upperAscii(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A missing file and a missing folder have different error numbers, so callers pass the kind they
// looked for.
VbaError goneError(EntryKind kind)
{
    return kind == EntryKind::Files ? FileNotFound : PathNotFound;
}

// Days from 30 December 1899 to a civil date (proleptic Gregorian calendar).
long daysFromVbaEpoch(long year, unsigned month, unsigned day)
{
    // days from 1 January 1970, after Howard Hinnant's days_from_civil
    year -= month <= 2;
    // Rounds down for negative years too, since plain integer division would round towards zero.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    // Months count from March, which puts the leap day at the year's end. 1 January 1970 is taken
    // as year 1969, month 10: day 306 of that year, and the result is 25569.
    const long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr long UnixEpochFromVbaEpoch = 25569;
    return era * 146097 + doe - 719468 + UnixEpochFromVbaEpoch;
}

} // namespace

std::vector<fs::path> FolderEntries(const fs::path& folder, EntryKind kind)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw ScriptingFailure(PathNotFound);
    std::vector<std::pair<std::string, fs::path>> found;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        // An entry whose kind cannot be told is skipped. Its error stays in kindError, because one
        // in ec would end the whole listing.
        const bool wanted = kind == EntryKind::Files ? it->is_regular_file(kindError) : it->is_directory(kindError);
        if (wanted)
            found.emplace_back(upperAscii(it->path().filename().string()), it->path());
    }
    if (ec)
        throw ScriptingFailure(PermissionDenied);
    // Pairs compare by upper-case name first and by path on a tie, so "A.txt" and "a.txt" keep a
    // fixed order.
    std::sort(found.begin(), found.end());
    std::vector<fs::path> result;
    result.reserve(found.size());
    for (auto& [key, path] : found)
        result.push_back(std::move(path));
    return result;
}

std::uintmax_t FileSize(const fs::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        throw ScriptingFailure(FileNotFound);
    return size;
}

std::uintmax_t FolderSize(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw ScriptingFailure(PathNotFound);
    std::uintmax_t total = 0;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A link to a file is not counted, and the iterator does not descend through links to
        // folders by default.
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            total += it->file_size(ec);
        // Tested before the loop goes on, because increment would overwrite an error left by the
        // size or kind query.
        if (ec)
            break;
    }
    if (ec)
        throw ScriptingFailure(PermissionDenied);
    return total;
}

double VbaDateOf(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    // tm_year counts from 1900 and tm_mon from 0. The sign of days then decides how the time
    // joins: 06:00 on 29 December 1899 is day -1 with 0.25, written -1.25.
    const long days = daysFromVbaEpoch(local.tm_year + 1900L, static_cast<unsigned>(local.tm_mon + 1),
                                       static_cast<unsigned>(local.tm_mday));
    const double fraction = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
    // VBA writes a time before 1899-12-30 as a negative day count with a positive fraction
    return days >= 0 ? days + fraction : days - fraction;
}

EntryDates DatesOf(const fs::path& path, EntryKind kind)
{
    struct statx facts
    {
    };
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &facts) != 0)
        throw ScriptingFailure(goneError(kind));
    const bool folder = S_ISDIR(facts.stx_mode);
    // A folder now standing where a file was expected, or the reverse, counts as gone.
    if (folder != (kind == EntryKind::Folders))
        throw ScriptingFailure(goneError(kind));
    const std::time_t modified = static_cast<std::time_t>(facts.stx_mtime.tv_sec);
    // stx_mask tells which fields were filled in; the birth time may be missing even though it was
    // requested.
    const std::time_t born =
        (facts.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(facts.stx_btime.tv_sec) : modified;
    return {VbaDateOf(born), VbaDateOf(static_cast<std::time_t>(facts.stx_atime.tv_sec)), VbaDateOf(modified)};
}

int AttributesOf(const fs::path& path, EntryKind kind)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw ScriptingFailure(goneError(kind));
    // The values are bits added together: a folder named ".cache" that its owner may not write
    // gives 16 + 1 + 2 = 19.
    int attributes = kind == EntryKind::Folders ? 16 : 32;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        attributes |= 1;
    const std::string name = path.filename().string();
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attributes |= 2;
    return attributes;
}

std::string TypeNameOf(std::string_view name, EntryKind kind)
{
    if (kind == EntryKind::Folders)
        return "File folder";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> registered{{
        {"BAT", "Windows Batch File"},
        {"CSV", "Microsoft Excel Comma Separated Values File"},
        {"DOC", "Microsoft Word 97 - 2003 Document"},
        {"DOCM", "Microsoft Word Macro-Enabled Document"},
        {"DOCX", "Microsoft Word Document"},
        {"EXE", "Application"},
        {"INI", "Configuration settings"},
        {"PPTX", "Microsoft PowerPoint Presentation"},
        {"TXT", "Text Document"},
        {"XLS", "Microsoft Excel 97-2003 Worksheet"},
        {"XLSB", "Microsoft Excel Binary Worksheet"},
        {"XLSM", "Microsoft Excel Macro-Enabled Worksheet"},
        {"XLSX", "Microsoft Excel Worksheet"},
        {"ZIP", "Compressed (zipped) Folder"},
    }};
    // The table's keys are upper case, so the extension must be too before it is compared. One not
    // in the table becomes its own description, as in "XYZ File".
    const std::string extension = upperAscii(ExtensionPart(name));
    if (extension.empty())
        return "File";
    for (const auto& [known, description] : registered)
        if (known == extension)
            return std::string(description);
    return extension + " File";
}

} // namespace zarododi::windowsobjects
