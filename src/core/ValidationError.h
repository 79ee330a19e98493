#pragma once

#include "core/Error.h"

#include <string>

namespace zarododi {

// The choice a validation failure points at; a window gives the focus to its control.
enum class RunField { Library, Macro, Source, Target, Parameters };

// A choice that fails validation: the message to show and the choice at fault.
class ValidationError : public Error
{
public:
    ValidationError(const std::string& message, RunField field) : Error(message), field_(field) {}
    RunField field() const { return field_; }

private:
    RunField field_;
};

} // namespace zarododi
