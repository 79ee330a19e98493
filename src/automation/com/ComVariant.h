#pragma once

// Values between the engine's Variant and COM's VARIANT.

#include "automation/Variant.h"

#include <windows.h>

#include <oaidl.h>

namespace zarododi::com {

// Fills an empty (VariantInit) VARIANT with the value: strings as BSTR, the omitted value as VT_ERROR
// DISP_E_PARAMNOTFOUND, objects as VT_DISPATCH (only objects of this engine; another raises
// Error("Type mismatch")). The caller clears it.
void ToComVariant(const Variant& value, VARIANT& result);

// The value of a VARIANT, by-reference ones read through. Integers that fit 32 bits stay integers, other
// numbers become doubles, dates become their text. Raises Error("Type mismatch") for arrays and other kinds.
Variant FromComVariant(const VARIANT& value);

} // namespace zarododi::com
