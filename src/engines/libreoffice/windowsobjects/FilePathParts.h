#pragma once

// The parts of a path as Scripting.FileSystemObject takes them apart and puts them together. Macros written for
// Windows give paths with "\" and, on this system, get paths with "/" from the office (ThisWorkbook.Path): both
// separate the parts of a path, as both do on Windows. Texts are UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace zarododi::windowsobjects {

bool IsPathSeparator(char c);

// GetFileName: the last part, trailing separators left out ("" for a root).
std::string FileNamePart(std::string_view path);
// GetParentFolderName: the path without its last part; a root keeps its separator ("C:\", "/").
std::string ParentFolderPart(std::string_view path);
// GetBaseName and GetExtensionName: the last part before and after its last dot.
std::string BaseNamePart(std::string_view path);
std::string ExtensionPart(std::string_view path);

// BuildPath: the name added to the path with one separator between them. The separator is "\" for a path written
// the Windows way (a drive "C:", a share "\\server", or "\" and no "/"), else "/": Excel's result for the paths a
// macro writes for Windows, and a path that names a file here for the office's own paths and plain names.
std::string JoinPath(std::string_view path, std::string_view name);

// A path of a Windows drive or share ("C:\data", "\\server\share"), which names nothing on this system.
bool IsWindowsDrivePath(std::string_view path);

// The local file system's path of a macro's path: "\" taken as "/". A Windows drive or share path fails with error
// 76 (Path not found) naming it.
std::filesystem::path LocalPath(std::string_view path);

// The path as a macro reads it back (File.Path, Folder.Path): absolute, "." and ".." resolved, no trailing "/".
std::string MacroPath(const std::filesystem::path& path);

// Whether the last part holds the wildcards "*" or "?", and whether a name matches such a part as Windows
// matches it: letter case ignored, "*.*" matching every name.
bool HasWildcards(std::string_view path);
bool MatchesWildcards(std::string_view name, std::string_view pattern);

} // namespace zarododi::windowsobjects
