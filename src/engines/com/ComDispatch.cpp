/*
 * Carries late-bound calls from the engine's Variant values to IDispatch and back. A read or
 * method call builds an ArgumentFrame, filled through ToComVariant; invoke then looks the name up,
 * calls the server and turns the result into a Variant with FromComVariant. An object in a result
 * becomes a ComObject, on which further calls go the same way. Each ComObject owns one reference
 * to its interface: AdoptDispatch takes over an existing one, WrapDispatch adds one first.
 */
#include "engines/com/ComDispatch.h"

#include "core/Error.h"
#include "engines/com/ComErrors.h"
#include "engines/com/ComText.h"

#include <oleauto.h>

#include <cstdint>
#include <limits>
#include <vector>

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

Variant fromWideInteger(long long value)
{
    // 2147483647 stays an integer, while 2147483648 becomes the double 2147483648.0. Beyond 2^53
    // the double may be rounded.
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(value));
    return Variant(static_cast<double>(value));
}

Variant changedTo(const VARIANT& value, VARTYPE type)
{
    ClearedVariant changed;
    if (FAILED(VariantChangeType(&changed.value, const_cast<VARIANT*>(&value), 0, type)))
        typeMismatch();
    // The types asked for, VT_R8 and VT_BSTR, are ones FromComVariant reads directly, so the
    // recursion ends after this step.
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
        // VARIANT_TRUE is -1, not 1, so a C++ bool cannot simply be assigned.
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
        // The type is set only after the string is made: if MakeBstr raises, the VARIANT is still
        // empty and clearing it frees nothing.
        result.bstrVal = MakeBstr(value.toString());
        result.vt = VT_BSTR;
        return;
    case Variant::Kind::Object: {
        IDispatch* dispatch = DispatchOf(value.toObject());
        if (!dispatch)
            typeMismatch();
        // VariantClear releases the object, so the VARIANT needs a reference besides the one the
        // ComObject holds.
        dispatch->AddRef();
        result.vt = VT_DISPATCH;
        result.pdispVal = dispatch;
        return;
    }
    }
}

Variant FromComVariant(const VARIANT& value)
{
    // Followed without a copy; a null pointer reads as empty.
    if (value.vt == (VT_BYREF | VT_VARIANT))
        return value.pvarVal ? FromComVariant(*value.pvarVal) : Variant();
    // VariantCopyInd makes a by-value copy without VT_BYREF, so the second pass goes on to the
    // switch below.
    if (value.vt & VT_BYREF) {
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
        // Not sent through fromWideInteger, because a value above the largest long long would turn
        // negative there.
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
        // Other error codes are passed on as their number: Excel's #N/A, 0x800A07FA, becomes
        // -2146826246.
        return Variant(static_cast<std::int32_t>(value.scode));
    case VT_DISPATCH:
        // The reference in the VARIANT stays the VARIANT's own, so the wrapper must add another.
        return Variant(value.pdispVal ? WrapDispatch(value.pdispVal) : DispatchPtr());
    case VT_UNKNOWN: {
        if (!value.punkVal)
            return Variant(DispatchPtr());
        IDispatch* dispatch = nullptr;
        if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
            typeMismatch();
        // QueryInterface has already added a reference, which the new object takes over.
        return Variant(AdoptDispatch(dispatch));
    }
    default:
        typeMismatch();
    }
}

namespace {

// VARIANTs that are cleared when they go.
class VariantArray
{
public:
    explicit VariantArray(std::size_t size) : values_(size)
    {
        // All elements are initialised before one is filled, so the destructor can clear the whole
        // array even when a later argument fails to convert.
        for (auto& value : values_)
            VariantInit(&value);
    }
    ~VariantArray()
    {
        for (auto& value : values_)
            VariantClear(&value);
    }
    VariantArray(const VariantArray&) = delete;
    VariantArray& operator=(const VariantArray&) = delete;

    VARIANT& operator[](std::size_t index) { return values_[index]; }

private:
    std::vector<VARIANT> values_; // never resized once pointed to
};

// The arguments of one Invoke: the values in variables of the call, and the by-reference VARIANTs that point to
// them in the reversed order IDispatch takes. Whatever the server left in the variables is cleared at the end.
class ArgumentFrame
{
public:
    explicit ArgumentFrame(const std::vector<Variant>& args) : values_(args.size()), passed_(args.size(), VARIANT{})
    {
        for (std::size_t i = 0; i < args.size(); ++i) {
            VARIANT& value = values_[i];
            ToComVariant(args[i], value);
            // With three arguments, args[0] goes to passed_[2] and args[2] to passed_[0].
            VARIANT& passed = passed_[args.size() - 1 - i];
            if (value.vt == VT_BSTR) {
                passed.vt = VT_BYREF | VT_BSTR;
                passed.pbstrVal = &value.bstrVal;
            } else {
                passed.vt = VT_BYREF | VT_VARIANT;
                passed.pvarVal = &value;
            }
        }
    }

    // The result points into this frame, so the frame must stay alive until Invoke has returned.
    DISPPARAMS parameters()
    {
        DISPPARAMS result{};
        result.rgvarg = passed_.empty() ? nullptr : passed_.data();
        result.cArgs = static_cast<UINT>(passed_.size());
        return result;
    }

private:
    VariantArray values_; // in the caller's order
    // Holds only pointers into values_, owns nothing and is therefore not cleared.
    std::vector<VARIANT> passed_;
};

class ComObject : public DispatchObject
{
public:
    // Takes over the caller's reference, which the destructor releases. The pointer must not be
    // null, since it is used without a check.
    explicit ComObject(IDispatch* dispatch) : dispatch_(dispatch) {}
    ~ComObject() override { dispatch_->Release(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    IDispatch* dispatch() const { return dispatch_; }

    Variant get(const std::string& name, const std::vector<Variant>& args) override
    {
        ArgumentFrame frame(args);
        DISPPARAMS parameters = frame.parameters();
        // Both flags are given because a late-bound read cannot tell a method from a property with
        // arguments.
        return invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, parameters);
    }

    void put(const std::string& name, const Variant& value) override
    {
        VARIANT held;
        VariantInit(&held);
        // Stands outside the try block because a conversion that raises leaves held empty, with
        // nothing to clear.
        ToComVariant(value, held);
        // A shallow copy that shares the string or object with held; only held is cleared, or it
        // would be freed twice.
        VARIANT passed = held;
        if (held.vt == VT_BSTR) {
            passed.vt = VT_BYREF | VT_BSTR;
            passed.pbstrVal = &held.bstrVal;
        }
        DISPID named = DISPID_PROPERTYPUT;
        // One argument in all, and that one named: COM expects the new value of a property under
        // DISPID_PROPERTYPUT.
        DISPPARAMS parameters{&passed, &named, 1, 1};
        try {
            invoke(name, DISPATCH_PROPERTYPUT, parameters);
        } catch (...) {
            VariantClear(&held);
            throw;
        }
        VariantClear(&held);
    }

    Variant call(const std::string& name, const std::vector<Variant>& args) override
    {
        ArgumentFrame frame(args);
        DISPPARAMS parameters = frame.parameters();
        return invoke(name, DISPATCH_METHOD, parameters);
    }

private:
    DISPID lookUp(const std::string& name)
    {
        std::wstring wide = Utf8ToWide(name);
        LPOLESTR names[] = {wide.data()};
        DISPID id = DISPID_UNKNOWN;
        // Any failure of the lookup, not just an unknown name, is reported as an unsupported
        // member.
        if (FAILED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
            throw Error(UnsupportedMemberMessage(name));
        return id;
    }

    Variant invoke(const std::string& name, WORD flags, DISPPARAMS& parameters)
    {
        const DISPID id = lookUp(name);
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argumentError = 0;
        const HRESULT status =
            dispatch_->Invoke(id, IID_NULL, 0, flags, &parameters, flags == DISPATCH_PROPERTYPUT ? nullptr : &result,
                              &exception, &argumentError);
        if (FAILED(status)) {
            VariantClear(&result);
            throw Error(InvokeFailureText(status, exception));
        }
        // FromComVariant raises for kinds such as arrays, so the result is cleared on both ways
        // out. A returned object survives this, as its ComObject has a reference of its own.
        try {
            Variant value = FromComVariant(result);
            VariantClear(&result);
            return value;
        } catch (...) {
            VariantClear(&result);
            throw;
        }
    }

    IDispatch* dispatch_;
};

} // namespace

DispatchPtr AdoptDispatch(IDispatch* dispatch)
{
    return std::make_shared<ComObject>(dispatch);
}

DispatchPtr WrapDispatch(IDispatch* dispatch)
{
    dispatch->AddRef();
    return AdoptDispatch(dispatch);
}

IDispatch* DispatchOf(const DispatchPtr& object)
{
    // The cast also gives nullptr for an empty pointer. The interface is returned without an added
    // reference, so a caller that keeps it must call AddRef, as ToComVariant does.
    const auto* com = dynamic_cast<const ComObject*>(object.get());
    return com ? com->dispatch() : nullptr;
}

} // namespace zarododi::com

namespace zarododi {

std::string UnsupportedMemberMessage(const std::string& name)
{
    return "Method '" + name + "' not supported by automation object";
}

std::string CreationFailureMessage(const std::string& reason, const std::string& progId)
{
    // The reason "Invalid class string" with Excel.Application gives: Invalid class string,
    // ProgID: "Excel.Application".
    return reason + ", ProgID: \"" + progId + "\"";
}

} // namespace zarododi
