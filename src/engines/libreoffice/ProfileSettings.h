#pragma once

#include <string>

namespace zarododi::lo {

// Writes the settings a private profile needs before the first start: no lock files beside documents, VBA
// code loaded as executable, no recovery or auto-save, and no start-up self tests of a new version.
void PrepareProfileFolder(const std::string& folder);

} // namespace zarododi::lo
