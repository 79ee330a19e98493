#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zarododi {

// Path separator of this platform: "/" on Linux, "\" on Windows.
#ifdef _WIN32
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// True for a character that ends a directory part: "/" on Linux; "\" or ":" on Windows.
bool IsDirectoryDelimiter(char c);

// Everything up to and including the last directory delimiter; empty when there is none.
std::string DirectoryPart(const std::string& path);

// The text after the last directory delimiter.
std::string FileNamePart(const std::string& path);

// Library reference rule: a text without a directory part names a file in the library folder
// (libraryFolder, which ends with a delimiter, + text); any other text is used unchanged.
std::string ResolveLibraryReference(const std::string& text, const std::string& libraryFolder);

// Appends the path delimiter unless the text already ends with "/" (or "\" on Windows).
std::string WithTrailingDelimiter(const std::string& folder);

// True only for an existing regular file (a folder does not count).
bool FileExists(const std::string& path);

// True only for an existing folder.
bool FolderExists(const std::string& path);

// A path text (UTF-8, as every path of ours is held) as a file system path, and a file system path as such a text.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8FromPath(const std::filesystem::path& path);

// The key under which two path texts are compared: the file's absolute path in one spelling ("." and ".."
// resolved, symbolic links followed as far as they exist), letter case folded where the file system ignores it.
std::string PathKey(const std::string& path);

// Where the folder lies inside the other folder, as a path relative to it ending with a delimiter ("out/"): both
// compared by their PathKey. Nothing when it lies elsewhere or is the same folder. (A file counts as a folder.)
std::optional<std::string> FolderInside(const std::string& outer, const std::string& folder);

// Case-insensitive equality (ASCII letters; UTF-8 bytes above 127 compare as they are).
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// The text with its letters A to Z made lower case (the case SameTextIgnoringCase ignores).
std::string AsciiLowerCase(std::string text);

} // namespace zarododi
