/*
 * Works out the day number and time fraction of a date literal by plain arithmetic.
 * ValueOfDateLiteral splits the text at white space, takes an AM or PM off the end, then reads the
 * rest from the front: a date if the first part holds "/" or "-", then a time. The part readers
 * share one splitter, and an empty list or nullopt from any of them makes the whole literal
 * nullopt.
 */
#include "vba/DateLiteral.h"

#include "core/PathRules.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace zarododi::vba {

namespace {

// Days from 1 January 1970 of a day of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, long long month, long long day)
{
    // January and February count as the last months of the year before, so a leap day falls at the
    // end of the counted year and shifts no other month.
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // Months count from March as 0; (153 * m + 2) / 5 gives the days before month m, such as 31
    // for April (m = 1).
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day number of 1 January 1970 in this count, so that date gives 0.
    return era * 146097 + dayOfEra - 719468;
}

bool isLeap(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The numbers of a part split at any of `separators`; empty when a piece is not a number.
std::vector<long long> numbers(const std::string& part, const std::string& separators)
{
    std::vector<long long> result;
    std::string piece;
    for (std::size_t i = 0; i <= part.size(); ++i) {
        // The loop runs one step past the end, so the last piece is closed just as one before a
        // separator is.
        if (i == part.size() || separators.find(part[i]) != std::string::npos) {
            // Refusing an empty piece rejects "1//2" and an empty part; the limit of four digits
            // keeps std::stoll in range.
            if (piece.empty() || piece.size() > 4)
                return {};
            result.push_back(std::stoll(piece));
            piece.clear();
        } else if (std::isdigit(static_cast<unsigned char>(part[i]))) {
            piece += part[i];
        } else {
            return {};
        }
    }
    return result;
}

std::optional<long long> dayOf(const std::string& part)
{
    // A hyphen at index 4 means the year comes first, as in "2024-01-31"; "1-31-2024" is read
    // month first.
    const bool iso = part.find('-') != std::string::npos && part.find('-') == 4;
    const std::vector<long long> n = numbers(part, "/-");
    if (n.size() != 3)
        return std::nullopt;
    long long year = iso ? n[0] : n[2];
    const long long month = iso ? n[1] : n[0];
    const long long day = iso ? n[2] : n[1];
    // The digits as written decide about the century, not the number: "03" becomes 2003, while
    // "0003" stays 3 and is refused below.
    const std::size_t yearDigits = iso ? part.find('-') : part.size() - part.find_last_of("/-") - 1;
    if (yearDigits <= 2)
        year += year < 30 ? 2000 : 1900;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month's range is tested before it indexes monthDays, so this order must stay.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > monthDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0))
        return std::nullopt;
    // Both counts start in 1970, so their difference does not depend on it: 1/31/2024 gives 19753
    // + 25569 = 45322.
    return daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
}

// Seconds into the day of "h:mm[:ss]" or "h" with `meridiem` ("AM", "PM" or empty).
std::optional<long long> secondsOf(const std::string& part, const std::string& meridiem)
{
    const std::vector<long long> n = numbers(part, ":");
    // A single number is an hour when a meridiem goes with it; "6" alone is refused.
    if (n.empty() || n.size() > 3 || (n.size() == 1 && meridiem.empty()))
        return std::nullopt;
    long long hour = n[0];
    const long long minute = n.size() > 1 ? n[1] : 0;
    const long long second = n.size() > 2 ? n[2] : 0;
    if (minute > 59 || second > 59)
        return std::nullopt;
    if (!meridiem.empty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 4 PM is 16.
        hour = hour % 12 + (SameTextIgnoringCase(meridiem, "PM") ? 12 : 0);
    }
    if (hour > 23)
        return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

} // namespace

std::optional<DateLiteralValue> ValueOfDateLiteral(const std::string& text)
{
    std::istringstream words(text);
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back(word);
    // "12:00:00AM" holds its meridiem
    if (!parts.empty() && parts.back().size() > 2) {
        const std::string tail = parts.back().substr(parts.back().size() - 2);
        if ((SameTextIgnoringCase(tail, "AM") || SameTextIgnoringCase(tail, "PM")) &&
            std::isdigit(static_cast<unsigned char>(parts.back()[parts.back().size() - 3]))) {
            parts.back().resize(parts.back().size() - 2);
            parts.push_back(tail);
        }
    }
    std::string meridiem;
    if (!parts.empty() && (SameTextIgnoringCase(parts.back(), "AM") || SameTextIgnoringCase(parts.back(), "PM"))) {
        meridiem = parts.back();
        parts.pop_back();
    }
    // A literal without a date keeps day 0, so its value is the time fraction alone.
    std::optional<long long> day = 0;
    std::optional<long long> seconds;
    std::size_t p = 0;
    if (p < parts.size() && parts[p].find_first_of("/-") != std::string::npos) {
        day = dayOf(parts[p++]);
        if (!day)
            return std::nullopt;
    }
    if (p < parts.size()) {
        seconds = secondsOf(parts[p++], meridiem);
        if (!seconds)
            return std::nullopt;
    } else if (!meridiem.empty()) {
        // A meridiem needs a time to belong to, so "1/2/2003 PM" is refused.
        return std::nullopt;
    }
    // p is 0 for an empty text and short of the end when words are left over after the time.
    if (p == 0 || p != parts.size())
        return std::nullopt;
    DateLiteralValue result;
    result.hasTime = seconds.has_value();
    const double fraction = seconds ? static_cast<double>(*seconds) / 86400.0 : 0.0;
    // The fraction moves away from zero on both sides: 6 AM on 29 December 1899 is -1 - 0.25 =
    // -1.25.
    result.value = static_cast<double>(*day) + (*day < 0 ? -fraction : fraction);
    return result;
}

} // namespace zarododi::vba
