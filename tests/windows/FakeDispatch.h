#pragma once

// The server side of IDispatch for the Windows tests: small in-process automation objects of our own that
// record every name lookup and call the engine makes, so that the tests see the forms Excel would receive.

#include <windows.h>

#include <oaidl.h>

#include <string>
#include <vector>

namespace zarododi::fake {

// Objects of this file alive now; a test that ends with objects alive has leaked references.
long LiveObjects();

// One Invoke as the server got it. flags: "G" method-or-property-get, "M" method, "P" property put;
// arguments: each one's form and value in the caller's order, e.g. "&BSTR='a'", "&VARIANT:I4=12", "BOOL=False".
struct Invocation
{
    std::string object; // the object's kind, e.g. "Application"
    std::string member; // the member as the object names it
    std::string flags;
    LCID locale = 0;
    std::vector<std::string> arguments;
    UINT namedArguments = 0;

    // "Application.Run M &BSTR='x' &VARIANT:I4=1".
    std::string text() const;
};

// What the objects of one test saw.
struct Journal
{
    std::vector<std::string> lookups; // the names asked of GetIDsOfNames, as asked
    std::vector<Invocation> calls;

    std::vector<std::string> callTexts() const;
};

// A failure a member reports: with a description (or a deferred fill-in of it) as DISP_E_EXCEPTION and the code
// in the exception information, or without one as the plain result of Invoke.
struct Failure
{
    HRESULT code = E_FAIL;
    std::wstring description;
    bool asException = true;
    bool deferred = false; // the description arrives only through pfnDeferredFillIn
};

// The arguments of one call in the caller's order (IDispatch passes them reversed).
class Arguments
{
public:
    explicit Arguments(const DISPPARAMS& parameters);

    std::size_t size() const { return values_.size(); }
    // The argument read through any reference.
    const VARIANT& value(std::size_t index) const;
    bool omitted(std::size_t index) const;
    std::wstring string(std::size_t index) const;
    std::string utf8(std::size_t index) const;
    long integer(std::size_t index) const;
    bool boolean(std::size_t index) const;
    // The form as passed and the value: "&BSTR='a'", "&VARIANT:ERROR=missing".
    std::string describe(std::size_t index) const;

private:
    std::vector<const VARIANT*> values_;
};

class FakeDispatch : public IDispatch
{
public:
    FakeDispatch(std::string kind, std::vector<std::string> members, Journal& journal);
    virtual ~FakeDispatch();
    FakeDispatch(const FakeDispatch&) = delete;
    FakeDispatch& operator=(const FakeDispatch&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

protected:
    // Carries out a call of a member (named as in the members list); throws Failure to fail. A property put
    // has its value as the last argument. result is an empty VARIANT to fill.
    virtual void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) = 0;

    Journal& journal() const { return journal_; }

private:
    std::string kind_;
    std::vector<std::string> members_;
    Journal& journal_;
    LONG references_ = 1;
};

// Fails with DISP_E_MEMBERNOTFOUND unless the call is a read (no put) / a method / a put with its named value.
void RequireRead(WORD flags);
void RequireMethod(WORD flags);
void RequirePut(WORD flags);
// Fails with DISP_E_BADPARAMCOUNT unless there are count arguments.
void RequireCount(const Arguments& args, std::size_t count);

// Result helpers.
void SetString(VARIANT& result, const std::string& utf8);
void SetInteger(VARIANT& result, long value);
// Hands the object over to the result; the result holds the creator's reference.
void SetObject(VARIANT& result, IDispatch* object);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

} // namespace zarododi::fake
