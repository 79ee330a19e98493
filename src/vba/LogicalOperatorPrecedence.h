#pragma once

// VBA binds its logical operators in the order Not, And, Or, Xor, Eqv, Imp ("a Or b And c" is "a Or (b And c)");
// the office's Basic gives And, Or, Xor, Eqv and Imp the same precedence and takes them from left to right
// ("(a Or b) And c"), a silent difference in results. The prepared copy writes the parentheses VBA implies. No office
// types here; AdaptToOfficeParser (SourceAdaptation.h) applies it with the other rewrites.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// Puts parentheses around each operand of a logical operator that is itself an expression of an operator VBA binds
// more tightly, where it stands on the right ("a Or b And c" becomes "a Or (b And c)"); a left operand needs none,
// as the office already evaluates it first. Strings, comments and every line's number are kept.
void ParenthesizeLogicalOperators(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
