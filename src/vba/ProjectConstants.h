#pragma once

// What a project's modules declare for all of them, which the rewrites of one module need. No office types here.

#include "vba/ClassEvents.h"
#include "vba/ProcedureParameters.h"
#include "vba/TerminateTiming.h"

#include <string>
#include <utility>
#include <vector>

namespace zarododi::vba {

// A user-defined type a standard module declares for all modules: its name, its module and its declaration's lines.
struct ProjectType
{
    std::string module;
    std::string name;
    std::vector<std::string> lines;
    bool isPrivate = false; // named only in its module and in the module's other Types
};

// A class module of the project as other modules use its objects: the member written with arguments alone
// (Attribute Item.VB_UserMemId = 0), the properties assigned with a key besides the value (Property Let Item(Key,
// Value)), and its Enums, which the office does not show outside the class.
struct ProjectClass
{
    std::string name;
    std::string defaultMember; // empty when the class has none
    std::vector<std::string> keyedLets;
    std::vector<std::string> keyedSets;
    std::vector<std::string> enums;
    std::vector<std::pair<std::string, long long>> enumMembers;
};

// The constants a project's modules declare for all of them (not Private), which a module's parameter defaults and
// Enum values may name: the Enums' names, the modules' names (which qualify them too), the Enum members' values,
// and the Public Consts set to one literal ("Public Const MaxDate As Date = #12/31/9999#") with that literal's text
// or to a whole-number expression of such constants with its value; and the user-defined types they declare.
struct ProjectConstants
{
    std::vector<std::string> names;
    std::vector<std::string> modules;
    std::vector<std::pair<std::string, long long>> members;
    std::vector<std::pair<std::string, std::string>> literals;
    // the Subs and Functions of the standard modules that every module may call, with their parameters
    std::vector<ProcedureParameters> procedures;
    std::vector<ProjectType> types;
    std::vector<ProjectClass> classes;
    ProjectEvents events;
    std::vector<VisibleTerminate> visibleTerminates;
};

// The constants the module source declares for the whole project (its conditional compilation resolved); its values
// may name those of the modules `before` it.
ProjectConstants PublicConstantsOf(const std::string& source, const ProjectConstants& before = {});

} // namespace zarododi::vba
