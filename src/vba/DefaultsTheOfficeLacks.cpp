/*
 * Rewrites optional parameters' defaults in procedure headings. A default that can be expressed as
 * another constant is replaced where it stands; one on a Variant is removed, and a statement after
 * the heading assigns it when the argument is missing. Edits are collected by line with positions
 * from the unchanged text and applied together at the end, so finding one cannot shift another.
 * IsoTextOfDate also serves callers outside as the writer of dates in year-month-day form.
 */
#include "vba/DefaultsTheOfficeLacks.h"

#include "vba/DateLiteral.h"
#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>

namespace zarododi::vba {

namespace {

// True when the statement declares a procedure; `open` is then its parameter list's "(".
bool declaresProcedure(const Statement& statement, std::size_t& open)
{
    std::size_t t = 0;
    while (t < statement.size() && IsAnyWord(statement[t], {"Public", "Private", "Friend", "Static"}))
        ++t;
    if (t >= statement.size() || !IsAnyWord(statement[t], {"Sub", "Function", "Property"}))
        return false;
    ++t;
    // Get, Let or Set is skipped when another word follows, as in "Property Get Total("; in "Sub
    // Get(" it is the procedure's own name.
    if (t < statement.size() && IsAnyWord(statement[t], {"Get", "Let", "Set"}) && t + 1 < statement.size() &&
        statement[t + 1].kind == TokenKind::Word)
        ++t;
    open = t + 1;
    return open < statement.size() && IsSymbol(statement[open], "(");
}

// The empty value of a plain type, which Excel gives a parameter of it whose default is Empty.
std::optional<std::string> emptyValueOf(const Token& type)
{
    // Types not listed give nullopt, and the caller then leaves their default as it is.
    if (IsWord(type, "String"))
        return std::string("\"\"");
    if (IsAnyWord(type, {"Byte", "Integer", "Long", "LongLong", "LongPtr", "Single", "Double", "Currency"}))
        return std::string("0");
    if (IsWord(type, "Boolean"))
        return std::string("False");
    return std::nullopt;
}

std::string numberText(double value)
{
    char buffer[64];
    // std::to_chars writes the shortest text that reads back as the same double, with a point in
    // any locale. It adds no terminating zero, so the string is built from the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string IsoTextOfDate(double value, bool withTime)
{
    using namespace std::chrono;
    // Truncating toward zero makes the fraction's size the time of day on either side of day 0:
    // -1.25 is day -1 at 21600 seconds, 06:00:00 on 29 December 1899.
    const double day = std::trunc(value);
    long long seconds = std::llround(std::fabs(value - day) * 86400.0);
    long long days = static_cast<long long>(day);
    // Rounding to whole seconds can reach a full day: 0.999999 gives 86400, which would otherwise
    // be written as 24:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += value < 0 ? -1 : 1;
    }
    // Counting goes through sys_days so the calendar settles month lengths and leap years; 45322
    // days give 2024-01-31.
    const year_month_day date{sys_days{year{1899} / December / 30} + std::chrono::days{days}};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    std::string iso = text;
    if (withTime) {
        std::snprintf(text, sizeof text, " %02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        iso += text;
    }
    return iso;
}

void WriteDefaultsTheOfficeLacks(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : LogicalStatements(lines)) {
        std::size_t open = 0;
        if (!declaresProcedure(statement, open))
            continue;
        // Collects the assignments of all the heading's parameters, in their order, to be added in
        // one edit.
        std::string assignments;
        int depth = 0;
        std::size_t parameter = open + 1;
        for (std::size_t t = open; t < statement.size(); ++t) {
            depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
            // A parameter ends at a comma of the outer list or at its closing ")". Tokens after
            // that also pass this test, but their range is empty, so the check for "=" skips them.
            const bool ends = (depth == 1 && IsSymbol(statement[t], ",")) || (depth == 0 && t > open);
            if (!ends)
                continue;
            // the parameter's tokens [parameter, t): ... name [()] [As Type] = default
            const auto equals = std::find_if(statement.begin() + static_cast<std::ptrdiff_t>(parameter),
                                             statement.begin() + static_cast<std::ptrdiff_t>(t),
                                             [](const Token& k) { return IsSymbol(k, "="); });
            // The next parameter's start is set before any of the skips below, so a parameter left
            // alone does not run into the one after it.
            const std::size_t first = parameter;
            parameter = t + 1;
            // Goes on when there is a default of exactly one token; "= -1" or "= a + b" stays as
            // written.
            if (equals == statement.begin() + static_cast<std::ptrdiff_t>(t) ||
                equals + 2 != statement.begin() + static_cast<std::ptrdiff_t>(t))
                continue;
            const std::size_t e = static_cast<std::size_t>(equals - statement.begin());
            const Token& value = statement[e + 1];
            std::size_t name = first;
            while (name < e && IsAnyWord(statement[name], {"Optional", "ByVal", "ByRef"}))
                ++name;
            const auto as = std::find_if(statement.begin() + static_cast<std::ptrdiff_t>(name),
                                         statement.begin() + static_cast<std::ptrdiff_t>(e),
                                         [](const Token& k) { return IsWord(k, "As"); });
            // Null when there is no As clause, which the next line counts as Variant.
            const Token* type = as + 1 < statement.begin() + static_cast<std::ptrdiff_t>(e) ? &*(as + 1) : nullptr;
            const bool variant = !type || IsWord(*type, "Variant");
            const std::optional<DateLiteralValue> date =
                value.kind == TokenKind::Date ? ValueOfDateLiteral(value.text) : std::nullopt;
            const bool emptyOrNull = IsAnyWord(value, {"Empty", "Null"});
            // A Date parameter takes quoted text: #1/31/2024 4:05 PM# becomes "2024-01-31
            // 16:05:00", and a literal without a time gets the date alone.
            if (type && IsWord(*type, "Date") && date) {
                edits[value.line].push_back(
                    {value.position, value.length, "\"" + IsoTextOfDate(date->value, date->hasTime) + "\""});
            } else if (type && !variant && IsWord(value, "Empty") && emptyValueOf(*type)) {
                // "n As Long = Empty" becomes "n As Long = 0".
                edits[value.line].push_back({value.position, value.length, *emptyValueOf(*type)});
            } else if (variant && (emptyOrNull || date) && statement[name].kind == TokenKind::Word) {
                // the default goes, from the end of what stands before "=" to the end of the value
                const Token& before = statement[e - 1];
                // An edit covers one line, so a default continued onto the next line is left
                // whole, with no assignment added for it.
                if (before.line != value.line)
                    continue;
                // Starting at the end of the token before "=" takes the spaces along: "v As
                // Variant = Null" becomes "v As Variant".
                edits[value.line].push_back({before.end(), value.end() - before.end(), ""});
                const std::string given = date ? "CDate(" + numberText(date->value) + ")" : value.text;
                // For that v this adds ": Do While IsMissing(v): v = Null: Loop". The loop acts as
                // a condition that closes itself, so several can follow each other on one line,
                // where a single-line If would take in those after it.
                assignments += ": Do While IsMissing(" + statement[name].text + "): " + statement[name].text + " = " +
                               given + ": Loop";
            }
        }
        // The assignments go in as an insertion of length 0 after the heading's last token, past
        // any result type. They run before the rest of the body, and the text keeps its line
        // count.
        if (!assignments.empty())
            edits[statement.back().line].push_back({statement.back().end(), 0, assignments});
    }
    ApplyEdits(lines, std::move(edits), notes, "a parameter's default written as the office takes it");
}

} // namespace zarododi::vba
