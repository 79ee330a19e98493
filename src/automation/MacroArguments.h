#pragma once

#include "automation/Variant.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zarododi {

inline constexpr std::size_t MaxMacroArguments = 10;

// The arguments a macro is called with, in order: numbers, strings and the omitted value of a blank position.
using MacroArguments = std::vector<Variant>;

// Parses a parameter string into its arguments, 1 to 10 of them; arguments past the tenth are left out
// (CheckMacroArgumentCount refuses them when a run is prepared).
MacroArguments ParseMacroArguments(const std::string& parameters);

// The number of arguments the parameter string holds, also past MaxMacroArguments.
std::size_t CountMacroArguments(const std::string& parameters);

// Raises ValidationError (the parameters at fault) naming the count when the string holds more arguments than a
// macro call passes: they would be dropped.
void CheckMacroArgumentCount(const std::string& parameters);

// The text a token passes when it is passed as a string: a quoted token's inner text, any other token that is no
// number as it stands; nothing for a number.
std::optional<std::string> StringArgument(const std::string& token);

// The token's value as an integer or a double; only for tokens that the number syntax accepts.
Variant NumericArgument(const std::string& token);

// True when the whole token follows the number syntax of the parameter string.
bool IsNumberToken(const std::string& token);

} // namespace zarododi
