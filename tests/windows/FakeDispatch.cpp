/*
 * Implements an automation object that runs inside the test process and records how it is used. A
 * caller turns a name into an id with GetIDsOfNames and passes it to Invoke, which writes the call
 * to the journal, checks the named arguments and lets the derived class's handle produce the
 * result. Handlers read their input through Arguments and refuse a call by throwing a Failure,
 * which Invoke turns into a return code or a filled EXCEPINFO. A count of live objects, shared by
 * all fakes, lets tests find leaked references.
 */
#include "FakeDispatch.h"

#include <oleauto.h>

#include <cstdio>
#include <cwctype>

namespace zarododi::fake {

namespace {

// Changed only through the Interlocked functions, so objects may be created and released on
// different threads.
LONG liveObjects = 0;

// Expects the type without its by-reference flag. A type not listed shows its number, so VT_UI1
// gives "VT17".
std::string typeName(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_NULL:
        return "NULL";
    case VT_I2:
        return "I2";
    case VT_I4:
        return "I4";
    case VT_R8:
        return "R8";
    case VT_BSTR:
        return "BSTR";
    case VT_DISPATCH:
        return "DISPATCH";
    case VT_ERROR:
        return "ERROR";
    case VT_BOOL:
        return "BOOL";
    case VT_VARIANT:
        return "VARIANT";
    default:
        return "VT" + std::to_string(type);
    }
}

std::string valueText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
        return "empty";
    case VT_I4:
        return std::to_string(value.lVal);
    case VT_R8: {
        char buffer[32];
        // %g drops trailing zeros and keeps six significant digits: 2.5 prints as 2.5 and 12.0 as
        // 12.
        std::snprintf(buffer, sizeof buffer, "%g", value.dblVal);
        return buffer;
    }
    case VT_BOOL:
        return value.boolVal ? "True" : "False";
    case VT_BSTR:
        // A null BSTR is a valid empty string in COM and prints as ''.
        return "'" + Utf8(value.bstrVal ? value.bstrVal : L"") + "'";
    case VT_ERROR:
        return value.scode == DISP_E_PARAMNOTFOUND ? "missing" : "error";
    case VT_DISPATCH:
        return "object";
    default:
        return "?";
    }
}

// Compares without regard to case, as automation names require. The member name is widened byte by
// byte, so it must be plain ASCII.
bool sameName(const std::wstring& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Makes a failure that Invoke returns as a bare code, without filling in an EXCEPINFO.
[[noreturn]] void fail(HRESULT code)
{
    throw Failure{code, L"", false, false};
}

// The description a deferred fill-in supplies.
HRESULT STDAPICALLTYPE fillInLater(EXCEPINFO* exception)
{
    // The full stop and blanks at the end are left for the caller to trim, and so is freeing the
    // string.
    exception->bstrDescription = SysAllocString(L"Filled in later.  ");
    return S_OK;
}

} // namespace

long LiveObjects()
{
    return liveObjects;
}

std::string Invocation::text() const
{
    std::string result = object + "." + member + " " + flags;
    for (const auto& argument : arguments)
        result += " " + argument;
    return result;
}

std::vector<std::string> Journal::callTexts() const
{
    std::vector<std::string> texts;
    for (const auto& call : calls)
        texts.push_back(call.text());
    return texts;
}

// COM stores arguments last to first. For Run("m", 12) rgvarg[0] is 12 and rgvarg[1] is "m";
// walking down from cArgs puts "m" at index 0. Only pointers are kept, so the parameters must
// outlive this object.
Arguments::Arguments(const DISPPARAMS& parameters)
{
    for (UINT i = parameters.cArgs; i > 0; --i)
        values_.push_back(&parameters.rgvarg[i - 1]);
}

// Gives the argument with its references resolved. Check the count first, since an index past the
// end throws std::out_of_range, which Invoke does not catch. For a typed reference the result
// lives in a buffer that the next such read on the same thread overwrites.
const VARIANT& Arguments::value(std::size_t index) const
{
    const VARIANT* value = values_.at(index);
    // A variant may refer to another variant, so the chain is followed down to a value or a typed
    // reference such as VT_BYREF | VT_BSTR.
    while (value->vt == (VT_BYREF | VT_VARIANT))
        value = value->pvarVal;
    if (value->vt & VT_BYREF) {
        // Read a typed reference through a copy kept for the call.
        static thread_local VARIANT direct;
        VariantClear(&direct);
        if (FAILED(VariantCopyInd(&direct, const_cast<VARIANT*>(value))))
            fail(DISP_E_TYPEMISMATCH);
        return direct;
    }
    return *value;
}

// An argument left out still takes up its place, as this particular error value, so size() counts
// it.
bool Arguments::omitted(std::size_t index) const
{
    const VARIANT& v = value(index);
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

std::wstring Arguments::string(std::size_t index) const
{
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value(index)), 0, VT_BSTR)))
        fail(DISP_E_TYPEMISMATCH);
    // The length comes from the BSTR itself, which keeps embedded zeros, and the text is copied
    // before the BSTR is freed.
    std::wstring text(converted.bstrVal, SysStringLen(converted.bstrVal));
    VariantClear(&converted);
    return text;
}

std::string Arguments::utf8(std::size_t index) const
{
    return Utf8(string(index));
}

long Arguments::integer(std::size_t index) const
{
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value(index)), 0, VT_I4)))
        fail(DISP_E_TYPEMISMATCH);
    // An integer variant owns no memory, so it needs no clearing.
    return converted.lVal;
}

bool Arguments::boolean(std::size_t index) const
{
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value(index)), 0, VT_BOOL)))
        fail(DISP_E_TYPEMISMATCH);
    // VARIANT_TRUE is -1, not 1, so the test is against false.
    return converted.boolVal != VARIANT_FALSE;
}

// Takes the form from the argument as passed and the value from the resolved one. A reference to a
// variant holding 7 gives "&VARIANT:I4=7", a string reference "&BSTR='x'" and a plain boolean
// "BOOL=True".
std::string Arguments::describe(std::size_t index) const
{
    const VARIANT& passed = *values_.at(index);
    std::string form;
    if (passed.vt == (VT_BYREF | VT_VARIANT))
        form = "&VARIANT:" + typeName(passed.pvarVal->vt);
    else if (passed.vt & VT_BYREF)
        form = "&" + typeName(passed.vt & ~VT_BYREF);
    else
        form = typeName(passed.vt);
    return form + "=" + valueText(value(index));
}

// The order of members fixes their ids. The journal is held by reference and must outlive the
// object.
FakeDispatch::FakeDispatch(std::string kind, std::vector<std::string> members, Journal& journal)
    : kind_(std::move(kind)), members_(std::move(members)), journal_(journal)
{
    InterlockedIncrement(&liveObjects);
}

FakeDispatch::~FakeDispatch()
{
    InterlockedDecrement(&liveObjects);
}

HRESULT STDMETHODCALLTYPE FakeDispatch::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FakeDispatch::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE FakeDispatch::Release()
{
    // The new count is kept in a local because the object, and references_ with it, may be gone
    // before the return.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// Zero means that no type information is offered, so callers have to find members by name.
HRESULT STDMETHODCALLTYPE FakeDispatch::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (count != 1)
        return E_INVALIDARG;
    // Recorded before the search, in the caller's spelling, so names that the object lacks appear
    // in the journal too.
    journal_.lookups.push_back(Utf8(names[0]));
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (sameName(names[0], members_[i])) {
            // Ids are positions counted from 1, so the first member is 1; Invoke subtracts the 1
            // again.
            ids[0] = static_cast<DISPID>(i + 1);
            return S_OK;
        }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE FakeDispatch::Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                               VARIANT* result, EXCEPINFO* exception, UINT*)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (id < 1 || static_cast<std::size_t>(id) > members_.size())
        return DISP_E_MEMBERNOTFOUND;
    const std::string& member = members_[static_cast<std::size_t>(id - 1)];
    const Arguments args(*parameters);

    Invocation call{kind_, member, "", locale, {}, parameters->cNamedArgs};
    // Only the exact combination of method and get counts as G. A get on its own has the value 2
    // and is recorded as "flags2", which makes an unexpected form visible.
    if (flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET))
        call.flags = "G";
    else if (flags == DISPATCH_METHOD)
        call.flags = "M";
    else if (flags == DISPATCH_PROPERTYPUT)
        call.flags = "P";
    else
        call.flags = "flags" + std::to_string(flags);
    for (std::size_t i = 0; i < args.size(); ++i)
        call.arguments.push_back(args.describe(i));
    // Recorded before the checks and the handler, so calls that are refused or fail are in the
    // journal as well. Only a wrong interface id or an unknown member id leaves no trace.
    journal_.calls.push_back(call);

    // A put carries its value as the one named argument DISPID_PROPERTYPUT; other calls name none.
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    if (put && (parameters->cNamedArgs != 1 || parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
        return DISP_E_PARAMNOTOPTIONAL;
    if (!put && parameters->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;

    // The handler fills a local value, so a failed call never touches the caller's result.
    VARIANT value;
    VariantInit(&value);
    try {
        handle(member, flags, args, value);
    } catch (const Failure& failure) {
        VariantClear(&value);
        // A plain failure returns its own code. The other kind returns DISP_E_EXCEPTION and puts
        // the code into the EXCEPINFO, whose strings then belong to the caller.
        if (!failure.asException)
            return failure.code;
        if (!exception)
            return failure.code;
        *exception = EXCEPINFO{};
        exception->scode = failure.code;
        exception->bstrSource = SysAllocString(L"Fake Excel");
        // The description stays null here, so the caller must run the fill-in function to get it.
        if (failure.deferred)
            exception->pfnDeferredFillIn = fillInLater;
        else if (!failure.description.empty())
            exception->bstrDescription = SysAllocString(failure.description.c_str());
        return DISP_E_EXCEPTION;
    }
    // The value moves to the caller without a copy and without clearing the old content, so only
    // one side may free it. When no result is wanted, it is freed here.
    if (result)
        *result = value;
    else
        VariantClear(&value);
    return S_OK;
}

// Accepts the combined method and get form, which RequireMethod accepts too. A pure method call
// passes only RequireMethod, and a put passes neither.
void RequireRead(WORD flags)
{
    if (!(flags & DISPATCH_PROPERTYGET) || (flags & DISPATCH_PROPERTYPUT))
        fail(DISP_E_MEMBERNOTFOUND);
}

void RequireMethod(WORD flags)
{
    if (!(flags & DISPATCH_METHOD))
        fail(DISP_E_MEMBERNOTFOUND);
}

void RequirePut(WORD flags)
{
    if (!(flags & DISPATCH_PROPERTYPUT))
        fail(DISP_E_MEMBERNOTFOUND);
}

// Omitted arguments count, because they are passed as values of their own.
void RequireCount(const Arguments& args, std::size_t count)
{
    if (args.size() != count)
        fail(DISP_E_BADPARAMCOUNT);
}

// Writes over the result without clearing it, so it must be empty, as it is when Invoke hands it
// to handle. The explicit length keeps embedded zeros.
void SetString(VARIANT& result, const std::string& utf8)
{
    const std::wstring wide = Wide(utf8);
    result.vt = VT_BSTR;
    result.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void SetInteger(VARIANT& result, long value)
{
    result.vt = VT_I4;
    result.lVal = value;
}

// Takes over the caller's reference and adds none, so an object that is also kept elsewhere needs
// an AddRef first.
void SetObject(VARIANT& result, IDispatch* object)
{
    result.vt = VT_DISPATCH;
    result.pdispVal = object;
}

// The first conversion only measures, the second fills. An empty text returns early because the
// system function rejects a length of zero. As the length is given, no terminator is counted: the
// two bytes of "ü" become one character.
std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// Measures and fills in the same way as Wide, here from UTF-16 to UTF-8, where the single unit of
// "✓" becomes three bytes.
std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace zarododi::fake
