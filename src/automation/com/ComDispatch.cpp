/*
 * Lets the program call COM objects through the DispatchObject interface. A get, put or call turns
 * its values into VARIANTs, looks up the member's id by name and passes both to IDispatch::Invoke;
 * the result comes back as a Variant and a failure as Error. Ownership is strict: the variables
 * holding values are cleared after the call, the VARIANTs pointing at them are not, and a wrapper
 * holds one reference that it releases when destroyed.
 */
#include "automation/com/ComDispatch.h"

#include "automation/com/ComErrors.h"
#include "automation/com/ComText.h"
#include "automation/com/ComVariant.h"
#include "core/Error.h"

#include <oleauto.h>

#include <vector>

namespace zarododi::com {

namespace {

// VARIANTs that are cleared when they go.
class VariantArray
{
public:
    explicit VariantArray(std::size_t size) : values_(size)
    {
        for (auto& value : values_)
            VariantInit(&value);
    }
    ~VariantArray()
    {
        for (auto& value : values_)
            VariantClear(&value);
    }
    // A copy would hold the same strings and interface pointers and clear them a second time.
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
    // Both vectors get their full size up front, because the passed VARIANTs keep addresses into
    // values_ that a reallocation would invalidate.
    explicit ArgumentFrame(const std::vector<Variant>& args) : values_(args.size()), passed_(args.size(), VARIANT{})
    {
        for (std::size_t i = 0; i < args.size(); ++i) {
            VARIANT& value = values_[i];
            ToComVariant(args[i], value);
            // With three arguments, the first goes to slot 2 and the last to slot 0.
            VARIANT& passed = passed_[args.size() - 1 - i];
            // A string is passed as a reference to its BSTR, while other values are passed as a
            // reference to the whole VARIANT.
            if (value.vt == VT_BSTR) {
                passed.vt = VT_BYREF | VT_BSTR;
                passed.pbstrVal = &value.bstrVal;
            } else {
                passed.vt = VT_BYREF | VT_VARIANT;
                passed.pvarVal = &value;
            }
        }
    }

    // The result points into this frame, so the frame must outlive the Invoke that uses it. The
    // count of named arguments stays zero.
    DISPPARAMS parameters()
    {
        DISPPARAMS result{};
        result.rgvarg = passed_.empty() ? nullptr : passed_.data();
        result.cArgs = static_cast<UINT>(passed_.size());
        return result;
    }

private:
    VariantArray values_; // in the caller's order
    // Holds only pointers into values_ and owns nothing, so it is not cleared.
    std::vector<VARIANT> passed_;
};

class ComObject : public DispatchObject
{
public:
    // Takes over a reference the caller already holds, without AddRef. The pointer must not be
    // null, since the destructor calls Release on it.
    explicit ComObject(IDispatch* dispatch) : dispatch_(dispatch) {}
    ~ComObject() override { dispatch_->Release(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    IDispatch* dispatch() const { return dispatch_; }

    Variant get(const std::string& name, const std::vector<Variant>& args) override
    {
        ArgumentFrame frame(args);
        DISPPARAMS parameters = frame.parameters();
        // Both flags are set because a server may implement a member that is read with arguments
        // as a method or as a property.
        return invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, parameters);
    }

    void put(const std::string& name, const Variant& value) override
    {
        VARIANT held;
        VariantInit(&held);
        ToComVariant(value, held);
        // A bitwise copy that shares whatever held owns, so only held is cleared afterwards.
        VARIANT passed = held;
        if (held.vt == VT_BSTR) {
            passed.vt = VT_BYREF | VT_BSTR;
            passed.pbstrVal = &held.bstrVal;
        }
        // IDispatch requires the new value of a property to be passed as an argument named
        // DISPID_PROPERTYPUT.
        DISPID named = DISPID_PROPERTYPUT;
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
        // The id is looked up anew on each invocation, and an unknown name raises Error before
        // Invoke is reached.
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
        // The conversion can throw, so the result is cleared on both paths to free the string or
        // interface it may hold.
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
    // The caller keeps its own reference; this added one is balanced by the wrapper's Release.
    dispatch->AddRef();
    return AdoptDispatch(dispatch);
}

IDispatch* DispatchOf(const DispatchPtr& object)
{
    // The pointer is borrowed, without AddRef, and stays valid only while the wrapper or another
    // reference lives. An empty pointer or another kind of DispatchObject gives nullptr.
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
    return reason + ", ProgID: \"" + progId + "\"";
}

} // namespace zarododi
