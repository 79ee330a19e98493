#pragma once

#include "automation/Variant.h"

#include <array>
#include <string>

namespace zarododi {

inline constexpr int MaxMacroArguments = 10;
using MacroArgumentArray = std::array<Variant, MaxMacroArguments>;

// Parses a parameter string into the caller's argument slots (all empty before the call) and returns the
// count, 1 to 10. Never fails.
int ParseMacroArguments(std::string parameters, MacroArgumentArray& arguments);

// True when the token is passed as a string; a quoted token is replaced by its inner text.
bool IsStringArgument(std::string& token);

// The token's value as an integer or a double; only for tokens that the number syntax accepts.
void ToNumericArgument(const std::string& token, Variant& result);

// True when the whole token follows the number syntax of the parameter string.
bool IsNumberToken(const std::string& token);

} // namespace zarododi
