#pragma once

// Scripting.FileSystemObject, the part macros use most: path parts, whether files and folders exist, copying and
// deleting files, making folders, and text files read and written through TextStream. Paths are the local file
// system's; a path's parts are split at "\" and "/" alike, and BuildPath joins with the separator the path uses.

#include "automation/libreoffice/windowsobjects/LateBoundObject.h"

namespace zarododi::windowsobjects {

class ScriptingFileSystem : public LateBoundObject
{
public:
    ScriptingFileSystem() : LateBoundObject("FileSystemObject") {}

protected:
    std::vector<const char*> methods() const override;
    std::vector<const char*> properties() const override { return {}; }
    Any call(const rtl::OUString& method, const Arguments& arguments) override;
    Any read(const rtl::OUString& property) override;
    void write(const rtl::OUString& property, const Any& value) override;
};

} // namespace zarododi::windowsobjects
