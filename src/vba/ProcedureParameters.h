#pragma once

// The parameters of the procedures a module declares, by name and position, which a call that names its arguments
// ("SortArray a, asc:=False") is matched against. No office types here.

#include <string>
#include <vector>

namespace zarododi::vba {

struct ProcedureParameters
{
    std::string module; // the module that declares it (empty when not known)
    std::string name;
    std::vector<std::string> parameters; // in order, a ParamArray's included
    bool paramArray = false;             // the last parameter is a ParamArray
    bool isPrivate = false;
};

// The Subs and Functions the module's text declares (Properties left out), with the module's name given.
std::vector<ProcedureParameters> ProceduresDeclaredIn(const std::vector<std::string>& lines,
                                                      const std::string& module = {});

} // namespace zarododi::vba
