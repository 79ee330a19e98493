/*
 * Converts a tagged value to the type a caller asks for, by the rules of automation rather than
 * those of C++. The conversions branch on the kind held, which is read from the position of the
 * active alternative. Integers are reached through the double conversion unless one is already
 * stored, and strings go through one strict number parser. A value with no meaning in the
 * requested type raises Error.
 */
#include "automation/Variant.h"

#include "core/Error.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zarododi {

namespace {

[[noreturn]] void typeMismatch()
{
    throw Error("Type mismatch");
}

std::string formatDouble(double value)
{
    char buffer[64];
    // The shortest form that reads back to the same double, independent of the locale. No
    // terminating zero is written, so the returned end pointer sets the string's length.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double parseDouble(const std::string& text)
{
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    while (first != last && *first == ' ')
        ++first;
    if (first != last && *first == '+')
        ++first;
    auto result = std::from_chars(first, last, value);
    // The whole text must be used up: "12 " and "12a" fail, as do an empty text and a number
    // outside the range of double.
    if (result.ec != std::errc() || result.ptr != last || first == last)
        typeMismatch();
    return value;
}

} // namespace

Variant Variant::omitted()
{
    Variant v;
    v.value_ = OmittedTag{};
    return v;
}

Variant::Kind Variant::kind() const
{
    // Relies on Kind listing its values in the same order as the alternatives of value_; change
    // both together.
    return static_cast<Kind>(value_.index());
}

bool Variant::toBool() const
{
    switch (kind()) {
    case Kind::Empty:
        return false;
    case Kind::Bool:
        return std::get<bool>(value_);
    case Kind::Int32:
        return std::get<std::int32_t>(value_) != 0;
    case Kind::Double:
        return std::get<double>(value_) != 0;
    case Kind::String: {
        const auto& s = std::get<std::string>(value_);
        if (s == "True" || s == "true" || s == "TRUE")
            return true;
        if (s == "False" || s == "false" || s == "FALSE")
            return false;
        // Other spellings are read as numbers, so "2" is true, "0" is false and "yes" raises the
        // type mismatch.
        return parseDouble(s) != 0;
    }
    default:
        typeMismatch();
    }
}

std::int32_t Variant::toInt() const
{
    if (kind() == Kind::Int32)
        return std::get<std::int32_t>(value_);
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(toDouble());
    // Written as a negated range test so that NaN, which fails every comparison, is refused before
    // the cast.
    if (!(d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max()))
        throw Error("Overflow");
    return static_cast<std::int32_t>(d);
}

double Variant::toDouble() const
{
    switch (kind()) {
    case Kind::Empty:
        return 0;
    case Kind::Bool:
        // Automation represents True as -1, so toInt returns -1 for it as well.
        return std::get<bool>(value_) ? -1 : 0;
    case Kind::Int32:
        return std::get<std::int32_t>(value_);
    case Kind::Double:
        return std::get<double>(value_);
    case Kind::String:
        return parseDouble(std::get<std::string>(value_));
    default:
        typeMismatch();
    }
}

std::string Variant::toString() const
{
    switch (kind()) {
    case Kind::Empty:
        return {};
    case Kind::Bool:
        return std::get<bool>(value_) ? "True" : "False";
    case Kind::Int32:
        return std::to_string(std::get<std::int32_t>(value_));
    case Kind::Double:
        return formatDouble(std::get<double>(value_));
    case Kind::String:
        return std::get<std::string>(value_);
    default:
        typeMismatch();
    }
}

DispatchPtr Variant::toObject() const
{
    if (kind() != Kind::Object || !std::get<DispatchPtr>(value_))
        throw Error("Object required");
    return std::get<DispatchPtr>(value_);
}

bool operator==(const Variant& a, const Variant& b)
{
    // Kinds must match as well as values: the integer 1 differs from the double 1.0. Objects are
    // equal when they are the same instance.
    return a.value_ == b.value_;
}

const char* KindName(Variant::Kind kind)
{
    switch (kind) {
    case Variant::Kind::Empty:
        return "empty";
    case Variant::Kind::Omitted:
        return "omitted";
    case Variant::Kind::Bool:
        return "boolean";
    case Variant::Kind::Int32:
        return "integer";
    case Variant::Kind::Double:
        return "double";
    case Variant::Kind::String:
        return "string";
    case Variant::Kind::Object:
        return "object";
    }
    return "";
}

} // namespace zarododi
