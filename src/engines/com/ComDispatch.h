#pragma once

// Automation objects reached through IDispatch, late-bound by member name.
//
// Every call looks the name up with GetIDsOfNames and invokes it with locale 0. A read (get) is a
// method-or-property-get, a method (call) a method, a write (put) passes its value as the named argument
// DISPID_PROPERTYPUT. Arguments of reads and methods travel by reference to variables the call owns: a string
// as VT_BYREF|VT_BSTR, any other value (the omitted value included, a VT_ERROR of DISP_E_PARAMNOTFOUND) as
// VT_BYREF|VT_VARIANT. The value of a write travels by value, a string by reference. Failures raise Error with
// the texts of ComErrors.h; a name the object lacks raises UnsupportedMemberMessage. And the values those calls
// take and give, between the engine's Variant and COM's VARIANT, of which an object is one.

#include "automation/Variant.h"
#include "engines/com/DispatchObject.h"

#include <windows.h>

#include <oaidl.h>

namespace zarododi::com {

// An object of this engine for the interface; it holds a reference of its own.
DispatchPtr WrapDispatch(IDispatch* dispatch);

// An object of this engine that takes over the caller's reference to the interface.
DispatchPtr AdoptDispatch(IDispatch* dispatch);

// The interface behind an object of this engine; nullptr for an object of another engine.
IDispatch* DispatchOf(const DispatchPtr& object);

// Fills an empty (VariantInit) VARIANT with the value: strings as BSTR, the omitted value as VT_ERROR
// DISP_E_PARAMNOTFOUND, objects as VT_DISPATCH (only objects of this engine; another raises
// Error("Type mismatch")). The caller clears it.
void ToComVariant(const Variant& value, VARIANT& result);

// The value of a VARIANT, by-reference ones read through. Integers that fit 32 bits stay integers, other
// numbers become doubles, dates become their text. Raises Error("Type mismatch") for arrays and other kinds.
Variant FromComVariant(const VARIANT& value);

} // namespace zarododi::com
