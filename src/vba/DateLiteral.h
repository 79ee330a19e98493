#pragma once

// The value VBA gives a date literal (the text between its "#"s): days since 30 December 1899, the time of day as
// the fraction (taken away from a day before that date, as VBA counts them). No office involved.

#include <optional>
#include <string>

namespace zarododi::vba {

struct DateLiteralValue
{
    double value = 0;
    bool hasTime = false; // the literal gives a time of day ("12:00:00 AM", "6 PM")
};

// The value of "1/31/2024", "2024-01-31", "12:30:15 PM", "1/2/03 4:05 PM" as VBA reads them (month first; a two-digit
// year from 30 on in the 1900s, below 30 in the 2000s); nullopt for a text it does not read so.
std::optional<DateLiteralValue> ValueOfDateLiteral(const std::string& text);

} // namespace zarododi::vba
