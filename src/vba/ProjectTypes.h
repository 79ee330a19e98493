#pragma once

// The user-defined types a project's standard modules declare for all of them ("Public Type RegexTy" or "Type
// RegexTy"). VBA lets every module declare variables, parameters and members of such a type, also qualified by the
// module that declares it ("As StaticRegex.RegexTy"); the office's Basic knows a Type only in its own module and
// makes a variable of another module's Type an object that is never set. No office types here.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// The Types the module source declares for the whole project, each with the lines of its declaration (its
// conditional compilation resolved), for a module named `module`.
std::vector<ProjectType> PublicTypesOf(const std::string& module, const std::string& source);

// Every Type the module source declares, its private ones marked: another module copies those it reaches through
// the members of the module's public Types.
std::vector<ProjectType> TypesOf(const std::string& module, const std::string& source);

// Gives the module a private copy of each Type of another module it names (and of the Types those name), added
// after its last line so that every line keeps its number, and writes "As Module.Type" of those as "As Type". A copy
// keeps the Type's name, which the office needs to assign arrays of it; where the module already has a Type of that
// name (its own, which it names without a module as in VBA, or another module's) the copy is named ZzModule_Type.
void CopyTypesOfOtherModules(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                             const ProjectConstants& project);

} // namespace zarododi::vba
