#pragma once

// The sign in front of a power: VBA raises to the power before it takes the sign (-2 ^ 2 is -4), the office's Basic
// takes the sign first (4). No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "x = -2 ^ 2", "y = -a.b(1) ^ n ^ 2": a minus sign before an operand raised to a power gets the power in
// parentheses, "-(2 ^ 2)", which the office reads as VBA reads the original. A minus between two operands
// ("x - 2 ^ 2") is no sign and stays.
void BindPowersBeforeSigns(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
