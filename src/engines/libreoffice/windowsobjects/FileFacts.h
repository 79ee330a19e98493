#pragma once

// What the File and Folder objects of Scripting.FileSystemObject tell about an entry of the file system, as Windows
// tells it: its files and sub-folders in the order Windows lists them, sizes, dates as VBA Date values in local
// time, attributes, the type's description. Failures throw ScriptingFailure.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zarododi::windowsobjects {

enum class EntryKind { Files, Folders };

// The files (regular files) or the sub-folders of a folder, ordered by name as Windows orders them (letter case
// ignored). 76 when the folder is missing, 70 when it cannot be read.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder, EntryKind kind);

// The file's size in bytes (53 when it is gone), and a folder's: the sizes of all files inside, at any depth (70
// when a folder inside cannot be read, 76 when it is gone).
std::uintmax_t FileSize(const std::filesystem::path& file);
std::uintmax_t FolderSize(const std::filesystem::path& folder);

struct EntryDates
{
    double created; // the birth time where the file system keeps it, else the last modification
    double accessed;
    double modified;
};
// 53 for a file that is gone, 76 for a folder.
EntryDates DatesOf(const std::filesystem::path& path, EntryKind kind);

// The VBA Date (days since 30 December 1899, the time of day as the fraction) of a moment, in local time.
double VbaDateOf(std::time_t moment);

// Attributes as FileAttribute numbers: ReadOnly 1 (the owner may not write), Hidden 2 (a name starting with "."),
// Directory 16, Archive 32 (every file: Windows sets it on each file written).
int AttributesOf(const std::filesystem::path& path, EntryKind kind);

// The description Windows gives for a file's type: that of the program registered for common Office and text
// files, else "EXT File" (Windows' own for an extension no program registered), "File" without an extension;
// "File folder" for a folder.
std::string TypeNameOf(std::string_view name, EntryKind kind);

} // namespace zarododi::windowsobjects
