#pragma once

#include <string>

namespace zarododi::lo {

// True when a formula may give a truth value: it holds a comparison or a logical function outside its strings.
bool MayGiveTruthValue(const std::string& formula);

} // namespace zarododi::lo
