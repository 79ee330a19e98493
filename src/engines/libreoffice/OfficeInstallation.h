#pragma once

#include <string>

namespace zarododi::lo {

// The environment variable that names the program folder of another office installation to start instead of the
// one we were built against. Only the office process comes from there: this program keeps its own UNO libraries,
// which speak to any office version over the pipe.
inline constexpr const char* OfficeVariable = "ZARODODI_OFFICE";

// The program folder of the office installation we were built against.
std::string DefaultOfficeProgramFolder();

// The program folder whose soffice.bin we start: the one ZARODODI_OFFICE names when it is set and not empty, else
// the one we were built against. Raises Error naming the variable and its value when that folder holds no office
// program that can be run.
std::string OfficeProgramFolder();

} // namespace zarododi::lo
