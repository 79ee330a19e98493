#pragma once

// The loaded copy of a macro library made ready to compile as Excel compiles it.

#include "vba/ConditionalCompilation.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <string>
#include <utility>
#include <vector>

namespace zarododi::lo {

using vba::CompilationArguments;

// What the preparation did to one line of a module: a directive it resolved, or a construct it rewrote.
struct PreparationNote
{
    std::string module;
    int line; // from 1, as the VBA editor counts
    std::string text;
};

// Replaces, in memory, the text of every module of the document's VBA project with its text as Excel compiles it:
// the lines the office's import commented out given back, conditional compilation resolved with the arguments,
// and the constructs the office's parser rejects rewritten (see SourceAdaptation.h). Line numbers, the lines the
// office put at the top of each module and the module infos stay; the file is not touched. Call it once per
// loaded document, before anything of it compiles. Returns what it resolved and rewrote, module by module. Raises Error
// naming the module and line of a malformed directive, or of a construct that would run otherwise than in Excel and
// cannot be rewritten. `defaultMembers` names the default member of a module (module, member) as the workbook's own
// project declares it (the office drops the attribute that tells).
using DefaultMembers = std::vector<std::pair<std::string, std::string>>;
std::vector<PreparationNote> PrepareLoadedLibrary(const css::uno::Reference<css::lang::XComponent>& document,
                                                  const CompilationArguments& arguments,
                                                  const DefaultMembers& defaultMembers = {});

} // namespace zarododi::lo
