#pragma once

// The File and Folder objects of Scripting.FileSystemObject (GetFile, GetFolder, ParentFolder...) and their Files
// and SubFolders collections, with Excel's members, results and error numbers.

#include <com/sun/star/uno/Any.hxx>

#include <filesystem>

namespace zarododi::windowsobjects {

// The File of a file (53 when there is none), the Folder of a folder (76 when there is none).
css::uno::Any FileObject(const std::filesystem::path& path);
css::uno::Any FolderObject(const std::filesystem::path& path);

} // namespace zarododi::windowsobjects
