#pragma once

// VBA constructs that the office's Basic parser rejects although they mean the same as a form it accepts, rewritten
// in the loaded copy of a library so that the module compiles and runs as in Excel. Every rewrite keeps the line
// count and the number of every line. No office types here.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <utility>
#include <vector>

namespace zarododi::vba {

struct AdaptedSource
{
    std::string text;
    std::vector<AdaptationNote> notes;
};

// The mark the office's import puts in front of a Sub or End Sub line it cannot pair (a one-line
// "Sub A(): End Sub", the End Sub of a "Public Static Sub", a Sub declared in two conditional branches).
inline constexpr const char* ImportCommentMark = "Rem removed unmatched Sub/End: ";

// The module text with the lines the import commented out with ImportCommentMark given back their code.
std::string RestoreImportCommentedLines(const std::string& officeSource);

// Rewrites, each the same program in a form the office's parser takes:
// - "If condition Then: statement" (a single-line If whose statements start with a colon) loses that colon;
//   lines of a statement continued over several lines are left as they are;
// - a Static procedure ("Public Static Sub", "Static Function", ...) loses the word Static and its Dim statements
//   become Static statements, which keeps its local variables between calls as Excel does;
// - a line number that labels a line ("10 x = 1") becomes a label name (ZzLine10:), and jumps to it (GoTo, GoSub,
//   Resume, On ... GoTo, a line number after Then or Else) jump to that name;
// - an Enum member with a bracketed name ("[_First]") is named without brackets (ZzEnum_First), in its Enum and
//   wherever the module writes it in brackets;
// - a parameter's default vbNullString ("Optional s As String = vbNullString") is written "".
// Raises Error naming the line of what cannot be rewritten so and would run otherwise in the office: a Static
// procedure in a module without Option Explicit, or with ReDim, or with a Dim that does not start its line.
// `module` is the module's name, which tells a class module of `project` its own class and the events a class
// raises need (see ClassEvents.h).
AdaptedSource AdaptToOfficeParser(const std::string& source, const ProjectConstants& project = {},
                                  const std::string& module = {});

} // namespace zarododi::vba
