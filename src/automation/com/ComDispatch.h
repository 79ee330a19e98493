#pragma once

// Automation objects reached through IDispatch, late-bound by member name.
//
// Every call looks the name up with GetIDsOfNames and invokes it with locale 0. A read (get) is a
// method-or-property-get, a method (call) a method, a write (put) passes its value as the named argument
// DISPID_PROPERTYPUT. Arguments of reads and methods travel by reference to variables the call owns: a string
// as VT_BYREF|VT_BSTR, any other value (the omitted value included, a VT_ERROR of DISP_E_PARAMNOTFOUND) as
// VT_BYREF|VT_VARIANT. The value of a write travels by value, a string by reference. Failures raise Error with
// the texts of ComErrors.h; a name the object lacks raises UnsupportedMemberMessage.

#include "automation/com/DispatchObject.h"

#include <windows.h>

#include <oaidl.h>

namespace zarododi::com {

// An object of this engine for the interface; it holds a reference of its own.
DispatchPtr WrapDispatch(IDispatch* dispatch);

// An object of this engine that takes over the caller's reference to the interface.
DispatchPtr AdoptDispatch(IDispatch* dispatch);

// The interface behind an object of this engine; nullptr for an object of another engine.
IDispatch* DispatchOf(const DispatchPtr& object);

} // namespace zarododi::com
