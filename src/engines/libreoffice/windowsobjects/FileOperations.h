#pragma once

// The file and folder operations of Scripting.FileSystemObject (CopyFile, MoveFile, DeleteFile, CopyFolder,
// MoveFolder, DeleteFolder, CreateFolder) with Windows' rules and Excel's error numbers, on the paths a macro
// gives (FilePathParts: "\" and "/" alike). A last part with "*" or "?" names the matching files or folders, which
// go into the destination folder; so does a destination that ends with a separator. Each stops at its first
// failure, as on Windows, leaving what it did before. Only std::filesystem is used: no path ever reaches a shell.
// Failures throw ScriptingFailure.

#include <string>

namespace zarododi::windowsobjects {

// 53 when no file matches, 58 onto an existing file without overwrite, 70 onto a folder or a read-only file, 76
// when the destination's folder is missing.
void CopyFiles(const std::string& source, const std::string& destination, bool overwrite);
// 53 when no file matches, 58 onto any existing file or folder, 76 when the destination's folder is missing.
void MoveFiles(const std::string& source, const std::string& destination);
// 53 when no file matches, 70 for a read-only file unless forced.
void DeleteFiles(const std::string& source, bool force);
// Copies the folders with all they hold, merging into a folder that exists: 76 when no folder matches or the
// destination's folder is missing, 58 onto an existing file (also inside, without overwrite), 70 into itself.
void CopyFolders(const std::string& source, const std::string& destination, bool overwrite);
// 76 when no folder matches or the destination's folder is missing, 58 onto anything that exists, 70 into itself.
void MoveFolders(const std::string& source, const std::string& destination);
// Deletes the folders with all they hold: 76 when no folder matches, 70 when one holds a read-only file unless
// forced (then nothing of that folder is deleted).
void DeleteFolders(const std::string& source, bool force);
// 58 when the path exists, 76 when its folder is missing.
void MakeFolder(const std::string& path);

} // namespace zarododi::windowsobjects
