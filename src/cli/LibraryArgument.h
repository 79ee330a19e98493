#pragma once

#include <string>

namespace zarododi::cli {

// The library a LIBRARY argument names, by the library reference rule; raises ValidationError
// "Library not found" when no file is there.
std::string ExistingLibraryPath(const std::string& reference);

} // namespace zarododi::cli
