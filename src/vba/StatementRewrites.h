#pragma once

// Statements Excel compiles whose form the office's Basic parser rejects, each rewritten in a module's text as the
// same statement in a form the parser takes. Every rewrite keeps the line count and the number of every line. No
// office types here; AdaptToOfficeParser (SourceAdaptation.h) applies them with the others.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "Debug.Print a; b;": the office's parser takes no ";" in Debug.Print, and the office stops every Debug.Print with
// "Object variable not set" when it runs. Excel writes the text to the Immediate window, which a run never shows, so
// the same program evaluates the expressions ("Call Array(a, b)"), with whatever they do, and prints nothing; a
// Debug.Print without expressions goes.
void EvaluateDebugPrintArguments(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// "c.Add New Collection, key": a call statement whose first argument starts with New does not compile in the
// office; the same call is written "Call c.Add(New Collection, key)", which passes the same arguments the same way.
void CallWithParenthesesWhereNewStartsTheArguments(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// "If x Then Err.Raise 5 Else GoTo Done": the office's parser takes no call statement with arguments right before the
// Else of a single-line If (it reads Else as one of them); the same call is written "Call Err.Raise(5)".
void CallWithParenthesesBeforeElse(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
