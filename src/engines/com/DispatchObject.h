#pragma once

#include "automation/Variant.h"

#include <string>
#include <vector>

namespace zarododi {

// An automation object driven late-bound, by member name, as Excel is through IDispatch: the COM engine's own
// layer under its office operations (ExcelEngine.h); nothing above the engine sees it. A name the object lacks raises
// Error("Method '<name>' not supported by automation object"); a failing call raises Error with the
// engine's description of the failure.
class DispatchObject
{
public:
    virtual ~DispatchObject() = default;

    // Property read or method-or-property-get; args are an index or the call's arguments.
    virtual Variant get(const std::string& name, const std::vector<Variant>& args = {}) = 0;
    // Property write.
    virtual void put(const std::string& name, const Variant& value) = 0;
    // Method call.
    virtual Variant call(const std::string& name, const std::vector<Variant>& args = {}) = 0;
};

// The text raised for a member an object lacks.
std::string UnsupportedMemberMessage(const std::string& name);

// The text raised when the object of a ProgID cannot be created: "<reason>, ProgID: \"<progId>\"".
std::string CreationFailureMessage(const std::string& reason, const std::string& progId);

} // namespace zarododi
