/*
 * Converts values in both directions between Variant and COM's VARIANT. Reading first strips
 * references and then switches on the plain type, handing the kinds Variant has no match for to
 * COM's own conversion and reading that result again. Interface pointers are reference-counted on
 * both paths, so each side ends up with a reference of its own. What cannot be represented ends in
 * the same "Type mismatch" error.
 */
#include "automation/com/ComVariant.h"

#include "automation/com/ComDispatch.h"
#include "automation/com/ComText.h"
#include "core/Error.h"

#include <oleauto.h>

#include <cstdint>
#include <limits>

namespace zarododi::com {

namespace {

[[noreturn]] void typeMismatch()
{
    throw Error("Type mismatch");
}

// Clears a VARIANT when it goes out of scope.
struct ClearedVariant
{
    VARIANT value;
    ClearedVariant() { VariantInit(&value); }
    ~ClearedVariant() { VariantClear(&value); }
    ClearedVariant(const ClearedVariant&) = delete;
    ClearedVariant& operator=(const ClearedVariant&) = delete;
};

// 2147483647 stays an integer, while 3000000000 becomes a double. Doubles are exact only up to
// 2^53, so larger integers may be rounded.
Variant fromWideInteger(long long value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(value));
    return Variant(static_cast<double>(value));
}

// The target type must be one FromComVariant reads without coming back here, or the two would call
// each other without end.
Variant changedTo(const VARIANT& value, VARTYPE type)
{
    ClearedVariant changed;
    if (FAILED(VariantChangeType(&changed.value, const_cast<VARIANT*>(&value), 0, type)))
        typeMismatch();
    return FromComVariant(changed.value);
}

} // namespace

void ToComVariant(const Variant& value, VARIANT& result)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
        result.vt = VT_EMPTY;
        return;
    case Variant::Kind::Omitted:
        result.vt = VT_ERROR;
        result.scode = DISP_E_PARAMNOTFOUND;
        return;
    case Variant::Kind::Bool:
        result.vt = VT_BOOL;
        result.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case Variant::Kind::Int32:
        result.vt = VT_I4;
        result.lVal = value.toInt();
        return;
    case Variant::Kind::Double:
        result.vt = VT_R8;
        result.dblVal = value.toDouble();
        return;
    case Variant::Kind::String:
        // The type is set only after the string exists: if making it throws, the VARIANT is still
        // empty and can be cleared.
        result.bstrVal = MakeBstr(value.toString());
        result.vt = VT_BSTR;
        return;
    case Variant::Kind::Object: {
        IDispatch* dispatch = DispatchOf(value.toObject());
        if (!dispatch)
            typeMismatch();
        // Clearing the VARIANT releases one reference, so it needs one besides the object's own.
        dispatch->AddRef();
        result.vt = VT_DISPATCH;
        result.pdispVal = dispatch;
        return;
    }
    }
}

Variant FromComVariant(const VARIANT& value)
{
    if (value.vt == (VT_BYREF | VT_VARIANT))
        return value.pvarVal ? FromComVariant(*value.pvarVal) : Variant();
    if (value.vt & VT_BYREF) {
        // The copy is freed on return, after the recursive call has read it; it no longer carries
        // VT_BYREF.
        ClearedVariant direct;
        if (FAILED(VariantCopyInd(&direct.value, const_cast<VARIANT*>(&value))))
            typeMismatch();
        return FromComVariant(direct.value);
    }
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return Variant();
    case VT_BOOL:
        return Variant(value.boolVal != VARIANT_FALSE);
    case VT_I1:
        return Variant(static_cast<std::int32_t>(value.cVal));
    case VT_UI1:
        return Variant(static_cast<std::int32_t>(value.bVal));
    case VT_I2:
        return Variant(static_cast<std::int32_t>(value.iVal));
    case VT_UI2:
        return Variant(static_cast<std::int32_t>(value.uiVal));
    case VT_I4:
        return Variant(static_cast<std::int32_t>(value.lVal));
    case VT_INT:
        return Variant(static_cast<std::int32_t>(value.intVal));
    case VT_UI4:
        return fromWideInteger(value.ulVal);
    case VT_UINT:
        return fromWideInteger(value.uintVal);
    case VT_I8:
        return fromWideInteger(value.llVal);
    case VT_UI8:
        // Compared unsigned here, because fromWideInteger takes a signed value and would see
        // anything from 2^63 up as negative.
        if (value.ullVal > static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max()))
            return Variant(static_cast<double>(value.ullVal));
        return Variant(static_cast<std::int32_t>(value.ullVal));
    case VT_R4:
        return Variant(static_cast<double>(value.fltVal));
    case VT_R8:
        return Variant(value.dblVal);
    case VT_CY:
    case VT_DECIMAL:
        return changedTo(value, VT_R8);
    case VT_DATE:
        return changedTo(value, VT_BSTR);
    case VT_BSTR:
        return Variant(BstrToUtf8(value.bstrVal));
    case VT_ERROR:
        if (value.scode == DISP_E_PARAMNOTFOUND)
            return Variant::omitted();
        // Other codes arrive as signed numbers: 0x80004005 becomes -2147467259.
        return Variant(static_cast<std::int32_t>(value.scode));
    case VT_DISPATCH:
        // The VARIANT keeps its reference, so the new object takes another one.
        return Variant(value.pdispVal ? WrapDispatch(value.pdispVal) : DispatchPtr());
    case VT_UNKNOWN: {
        if (!value.punkVal)
            return Variant(DispatchPtr());
        IDispatch* dispatch = nullptr;
        if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
            typeMismatch();
        // QueryInterface has already added a reference, which the object takes over without adding
        // a second.
        return Variant(AdoptDispatch(dispatch));
    }
    default:
        typeMismatch();
    }
}

} // namespace zarododi::com
