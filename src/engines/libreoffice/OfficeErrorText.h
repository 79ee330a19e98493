#pragma once

#include <string>

namespace zarododi::lo {

// The text of an office error as users read it: the office's places in its own sources (" at ./path.cxx:123")
// are taken out, wherever they stand, and messages that only name office internals are put in words. Empty
// when nothing is left to say.
std::string OfficeErrorText(const std::string& text);

// What a macro's failure says when the office refused one of its calls and gave no reason for it.
inline constexpr const char* OfficeExceptionWithoutReasonMessage =
    "The office refused an operation of the macro and gave no reason (LibreOffice error 1)";

} // namespace zarododi::lo
