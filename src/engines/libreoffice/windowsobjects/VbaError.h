#pragma once

// Run-time errors of the Windows objects, raised as Excel raises them: the macro sees Err.Number and
// Err.Description as in Excel, and On Error handles them.

#include "engines/libreoffice/windowsobjects/ScriptingErrors.h"

#include <rtl/ustring.hxx>

namespace zarododi::windowsobjects {

// Raises the error in the Basic run of the calling macro and returns: the object's member returns normally and
// Basic takes up the error when the call is back in its hands (Err, On Error, the failure of the macro). Where
// the office's Basic gives no way to raise a numbered error, throws an exception carrying number and text.
void RaiseVbaError(int number, const rtl::OUString& description);
inline void RaiseVbaError(const VbaError& error)
{
    RaiseVbaError(error.number, rtl::OUString::createFromAscii(error.description));
}

// Where the macro runs now, as "module Tools, procedure Export"; empty where the office's Basic does not tell.
rtl::OUString RunningProcedure();

// Thrown by a member to end its work after RaiseVbaError; the dispatcher returns an empty result.
struct RaisedError
{
};

[[noreturn]] inline void Fail(const VbaError& error)
{
    RaiseVbaError(error);
    throw RaisedError{};
}
[[noreturn]] inline void Fail(int number, const rtl::OUString& description)
{
    RaiseVbaError(number, description);
    throw RaisedError{};
}

} // namespace zarododi::windowsobjects
