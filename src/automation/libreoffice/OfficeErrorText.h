#pragma once

#include <string>

namespace zarododi::lo {

// The text of an office error as users read it: the office's places in its own sources (" at ./path.cxx:123")
// are taken out, wherever they stand, and messages that only name office internals are put in words. Empty
// when nothing is left to say.
std::string OfficeErrorText(const std::string& text);

} // namespace zarododi::lo
