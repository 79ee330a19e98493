#include "automation/MacroArguments.h"

#include "core/ValidationError.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zarododi {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string::size_type skipLeadingSpaces(const std::string& token)
{
    std::string::size_type i = 0;
    while (i < token.size() && token[i] == ' ')
        ++i;
    return i;
}

std::string::size_type skipDigits(const std::string& token, std::string::size_type i)
{
    while (i < token.size() && isDigit(token[i]))
        ++i;
    return i;
}

// Every "" becomes ", scanning from the left without overlap.
std::string collapseDoubledQuotes(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
            ++i;
    }
    return result;
}

// The position of the character that ends the token at the start of rest; that character belongs to neither
// the token nor the remaining text.
std::string::size_type tokenCut(const std::string& rest)
{
    if (!rest.empty() && rest.front() == '"') {
        auto quoteComma = rest.find("\",");
        return quoteComma == std::string::npos ? 0 : quoteComma + 1;
    }
    return rest.find(',');
}

// The token as a 32-bit integer when it is spaces, an optional sign and decimal digits only, within range.
std::optional<std::int32_t> integerValue(const std::string& token)
{
    auto i = skipLeadingSpaces(token);
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    auto digitsBegin = i;
    if (skipDigits(token, i) != token.size() || digitsBegin == token.size())
        return std::nullopt;
    // Accumulate the magnitude; stop as soon as it leaves the range of the type.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (auto k = digitsBegin; k < token.size(); ++k) {
        magnitude = magnitude * 10 + (token[k] - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// The decimal value of a token of the number syntax. Missing digits count as 0 ("." is 0, "e5" is 0); a value
// beyond the range of a double becomes an infinity, one too small for it becomes 0.
double toDouble(const std::string& token)
{
    auto i = skipLeadingSpaces(token);
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    auto intBegin = i;
    i = skipDigits(token, i);
    std::string intDigits = token.substr(intBegin, i - intBegin);
    std::string fracDigits;
    if (i < token.size() && token[i] == '.') {
        auto fracBegin = ++i;
        i = skipDigits(token, i);
        fracDigits = token.substr(fracBegin, i - fracBegin);
    }
    std::string exponent;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E'))
        exponent = token.substr(i + 1);

    const double sign = negative ? -1.0 : 1.0;
    std::string normal =
        (intDigits.empty() ? std::string("0") : intDigits) + "." + (fracDigits.empty() ? std::string("0") : fracDigits);
    if (!exponent.empty())
        normal += "e" + exponent;
    double value = 0;
    auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (result.ec == std::errc())
        return sign * value;

    // Out of range: decide between overflow and underflow by the decimal order of the first significant digit.
    auto firstNonZero = intDigits.find_first_not_of('0');
    long long order = 0;
    if (firstNonZero != std::string::npos) {
        order = static_cast<long long>(intDigits.size() - firstNonZero);
    } else {
        auto fracNonZero = fracDigits.find_first_not_of('0');
        if (fracNonZero == std::string::npos)
            return sign * 0.0;
        order = -static_cast<long long>(fracNonZero);
    }
    long long exponentValue = 0;
    std::string::size_type e = 0;
    bool exponentNegative = false;
    if (e < exponent.size() && (exponent[e] == '+' || exponent[e] == '-'))
        exponentNegative = exponent[e++] == '-';
    for (; e < exponent.size(); ++e) {
        if (exponentValue < 1000000000LL)
            exponentValue = exponentValue * 10 + (exponent[e] - '0');
    }
    order += exponentNegative ? -exponentValue : exponentValue;
    return order > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
}

} // namespace

namespace {

// The parameter string cut into its tokens, at most `limit` of them.
std::vector<std::string> splitArguments(const std::string& parameters, std::size_t limit)
{
    std::string rest = collapseDoubledQuotes(parameters + ",");
    std::vector<std::string> tokens;
    do {
        auto cut = tokenCut(rest);
        tokens.push_back(rest.substr(0, cut));
        rest.erase(0, cut + 1);
    } while (!rest.empty() && tokens.size() < limit);
    return tokens;
}

} // namespace

MacroArguments ParseMacroArguments(const std::string& parameters)
{
    MacroArguments arguments;
    for (std::string& token : splitArguments(parameters, MaxMacroArguments)) {
        if (token.empty())
            arguments.push_back(Variant::omitted());
        else if (auto text = StringArgument(token))
            arguments.emplace_back(std::move(*text));
        else
            arguments.push_back(NumericArgument(token));
    }
    return arguments;
}

std::size_t CountMacroArguments(const std::string& parameters)
{
    return splitArguments(parameters, std::string::npos).size();
}

void CheckMacroArgumentCount(const std::string& parameters)
{
    const std::size_t count = CountMacroArguments(parameters);
    if (count > MaxMacroArguments)
        throw ValidationError("The parameter string holds " + std::to_string(count) +
                                  " arguments; a macro takes at most " + std::to_string(MaxMacroArguments),
                              RunField::Parameters);
}

std::optional<std::string> StringArgument(const std::string& token)
{
    if (token.size() > 1 && token.front() == '"' && token.back() == '"')
        return token.substr(1, token.size() - 2);
    if (IsNumberToken(token))
        return std::nullopt;
    return token;
}

Variant NumericArgument(const std::string& token)
{
    if (const auto integer = integerValue(token))
        return Variant(*integer);
    return Variant(toDouble(token));
}

bool IsNumberToken(const std::string& token)
{
    auto i = skipLeadingSpaces(token);
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    if (i == token.size())
        return false;
    i = skipDigits(token, i);
    if (i < token.size() && token[i] == '.')
        i = skipDigits(token, i + 1);
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        auto exponentBegin = i;
        i = skipDigits(token, i);
        if (i == exponentBegin)
            return false;
    }
    return i == token.size();
}

} // namespace zarododi
