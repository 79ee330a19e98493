#pragma once

// Scripting.FileSystemObject: path parts, whether files and folders exist, copying, moving and deleting files and
// folders, File and Folder objects (GetFile, GetFolder) and text files through TextStream. Paths are the local
// file system's, "\" and "/" alike separating their parts (FilePathParts); Windows drives do not exist here.

#include "engines/libreoffice/windowsobjects/LateBoundObject.h"

namespace zarododi::windowsobjects {

class ScriptingFileSystem : public LateBoundObject
{
public:
    ScriptingFileSystem() : LateBoundObject("FileSystemObject") {}

protected:
    std::vector<const char*> methods() const override;
    std::vector<const char*> properties() const override { return {"Drives"}; }
    Any call(const rtl::OUString& method, const Arguments& arguments) override;
    Any read(const rtl::OUString& property) override;
    void write(const rtl::OUString& property, const Any& value) override;
};

} // namespace zarododi::windowsobjects
