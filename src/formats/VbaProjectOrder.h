#pragma once

// Putting the modules of a workbook file's VBA project in a chosen order, in the file itself: the office writes
// the modules of a project it saves in an order of its own, and the project's order is the one Excel, the
// catalogue and unqualified macro names go by. Pure C++: .xls (compound file) and .xlsm (zip).

#include <string>
#include <vector>

namespace zarododi::formats {

// The file's bytes with the project's modules of these names in the order given, in the places the project gave
// them (modules not named, such as the workbook's and the sheets' own, keep theirs); the bytes as they are when
// the modules already stand in that order or the file holds no project. Every other stream and zip member keeps
// its bytes. Raises VbaFormatError when the project is damaged.
std::string WithModuleOrder(const std::string& bytes, const std::vector<std::string>& names);

// The same for a file the office has just written and that is not yet in its place (see StoreDocument), rewritten
// in place only when its order changes. Raises Error naming the file.
void PutModulesInOrder(const std::string& path, const std::vector<std::string>& names);

} // namespace zarododi::formats
