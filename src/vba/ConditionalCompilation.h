#pragma once

// VBA conditional compilation (#Const, #If, #ElseIf, #Else, #End If) resolved in a module's text, as 64-bit Excel
// on Windows compiles it. The office's Basic ignores these directives and would compile every branch, so the
// loaded copy of a library gets the resolved text before anything compiles. No office types here.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarododi::vba {

// What became of one directive line, e.g. {3, "#If Win64 Then: resolved as true"}. Lines count from 1.
struct DirectiveNote
{
    int line;
    std::string text;
};

// A module text with its directives resolved: every directive line and every line of a branch that is not
// compiled is an empty line, so the text keeps its line count and every kept line its number.
struct ResolvedSource
{
    std::string text;
    std::vector<DirectiveNote> notes;
};

// Project-level conditional compilation arguments (name, value text) as the VBA project stores them.
using CompilationArguments = std::vector<std::pair<std::string, std::string>>;

// Resolves the module's directives with the constants of 64-bit Excel on Windows (VBA6, VBA7, Win32, Win64 true;
// Mac, Win16 false), the project's arguments and the module's own #Const values (each visible from its line on).
// Lines end with LF in the result. Raises Error naming the line for a directive that is out of place (an #Else
// or #End If without its #If, an #If never closed) or whose expression cannot be evaluated.
ResolvedSource ResolveConditionalCompilation(const std::string& moduleSource,
                                             const CompilationArguments& projectArguments);

// The whole number a constant expression gives ("vbObjectError + 512", "&H10 Or 2"), VBA's operators and
// conversions as in directives, with the values `known` gives its names; nullopt when it names anything else or
// cannot be evaluated.
std::optional<long long> EvaluateWholeNumber(const std::string& expression,
                                             const std::vector<std::pair<std::string, long long>>& known);

} // namespace zarododi::vba
