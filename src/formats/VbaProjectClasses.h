#pragma once

// The class modules of a VBA project, declared in its PROJECT stream as Excel declares them ("Class=Name"). The
// office writes no such line for the class modules of a project it saves, so it reads them back as document
// modules, of which no object can be made (New gives error 420). Pure C++: .xls (compound file) and .xlsm (zip).

#include <string>
#include <vector>

namespace zarododi::formats {

// The file's bytes with a "Class=" line in the project's PROJECT stream for each of these module names that has
// none; the bytes as they are when every one has one or the file holds no project. Every other stream and zip
// member keeps its bytes. Raises VbaFormatError when the project is damaged.
std::string WithClassModulesDeclared(const std::string& bytes, const std::vector<std::string>& classNames);

// The same for a file the office has just written and that is not yet in its place (see StoreDocument). Raises
// Error naming the file.
void DeclareClassModules(const std::string& path, const std::vector<std::string>& classNames);

} // namespace zarododi::formats
