#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace zarododi {

class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;

// A value passed to or returned from an automation object: empty, the omitted-argument value,
// bool, 32-bit integer, double, string (UTF-8) or an object.
class Variant
{
public:
    enum class Kind { Empty, Omitted, Bool, Int32, Double, String, Object };

    Variant() = default;
    Variant(bool value) : value_(value) {}
    Variant(std::int32_t value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(const char* value) : value_(std::string(value)) {}
    Variant(DispatchPtr value) : value_(std::move(value)) {}

    // The value of an argument that is left out.
    static Variant omitted();

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isOmitted() const { return kind() == Kind::Omitted; }

    // Conversions as automation does them; a value that cannot be converted raises Error("Type mismatch").
    bool toBool() const;
    std::int32_t toInt() const;
    double toDouble() const;
    std::string toString() const; // empty -> "", bool -> "True"/"False", numbers in shortest round-trip form
    DispatchPtr toObject() const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct OmittedTag
    {
        friend bool operator==(OmittedTag, OmittedTag) { return true; }
    };
    std::variant<std::monostate, OmittedTag, bool, std::int32_t, double, std::string, DispatchPtr> value_;
};

// Kind name for messages and listings: "empty", "omitted", "boolean", "integer", "double", "string", "object".
const char* KindName(Variant::Kind kind);

} // namespace zarododi
