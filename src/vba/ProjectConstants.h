#pragma once

// What a project's modules declare for all of them, which the rewrites of one module need. No office types here.

#include "vba/ClassEvents.h"
#include "vba/ProcedureParameters.h"

#include <string>
#include <utility>
#include <vector>

namespace zarododi::vba {

// The constants a project's modules declare for all of them (not Private), which a module's parameter defaults and
// Enum values may name: the Enums' names, the modules' names (which qualify them too), the Enum members' values,
// and the Public Consts set to one literal ("Public Const MaxDate As Date = #12/31/9999#") with that literal's text
// or to a whole-number expression of such constants with its value.
struct ProjectConstants
{
    std::vector<std::string> names;
    std::vector<std::string> modules;
    std::vector<std::pair<std::string, long long>> members;
    std::vector<std::pair<std::string, std::string>> literals;
    // the Subs and Functions of the standard modules that every module may call, with their parameters
    std::vector<ProcedureParameters> procedures;
    ProjectEvents events;
};

// The constants the module source declares for the whole project (its conditional compilation resolved); its values
// may name those of the modules `before` it.
ProjectConstants PublicConstantsOf(const std::string& source, const ProjectConstants& before = {});

} // namespace zarododi::vba
