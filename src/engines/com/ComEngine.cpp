#include "engines/com/ComEngine.h"

#include "core/Error.h"
#include "engines/com/ComErrors.h"
#include "engines/com/ComText.h"
#include "engines/com/DispatchObject.h"

#include <objbase.h>

namespace zarododi::com {

namespace {

// Excel turns calls away while it is busy (starting, opening a workbook, showing nothing to anyone): such a call
// is tried again every quarter second for up to a minute before it fails, instead of failing at once with "Call
// was rejected by callee".
class RetryingMessageFilter : public IMessageFilter
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMessageFilter)) {
            *object = static_cast<IMessageFilter*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as its thread's COM: no counting needed.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override
    {
        return SERVERCALL_ISHANDLED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMilliseconds, DWORD rejectType) override
    {
        constexpr DWORD RetryFor = 60000;
        constexpr DWORD RetryAfter = 250;
        return rejectType == SERVERCALL_RETRYLATER && elapsedMilliseconds < RetryFor ? RetryAfter
                                                                                     : static_cast<DWORD>(-1);
    }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

// Stateless, so one serves every thread.
RetryingMessageFilter retryingFilter;

// COM of one thread; undone when the thread ends if this thread's call started it.
class ThreadCom
{
public:
    ThreadCom()
    {
        const HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE: already single-threaded here, which still counts a start to undo. RPC_E_CHANGED_MODE: the
        // thread runs the multithreaded apartment of someone else; the objects work there too.
        started_ = status == S_OK || status == S_FALSE;
        // A filter someone else installed on this thread stays.
        IMessageFilter* previous = nullptr;
        if (started_ && SUCCEEDED(CoRegisterMessageFilter(&retryingFilter, &previous))) {
            filtered_ = previous == nullptr;
            if (previous) {
                CoRegisterMessageFilter(previous, nullptr);
                previous->Release();
            }
        }
    }
    ~ThreadCom()
    {
        if (filtered_)
            CoRegisterMessageFilter(nullptr, nullptr);
        if (started_)
            CoUninitialize();
    }
    ThreadCom(const ThreadCom&) = delete;
    ThreadCom& operator=(const ThreadCom&) = delete;

private:
    bool started_ = false;
    bool filtered_ = false;
};

} // namespace

void EnsureComInitialized()
{
    thread_local ThreadCom threadCom;
}

IDispatch* CreateComObject(const std::string& progId)
{
    const std::wstring wideProgId = Utf8ToWide(progId);
    CLSID classId{};
    HRESULT status = CLSIDFromProgID(wideProgId.c_str(), &classId);
    if (FAILED(status))
        throw Error(CreationFailureMessage(HResultText(status), progId));
    IDispatch* dispatch = nullptr;
    status = CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&dispatch));
    if (FAILED(status) || !dispatch)
        throw Error(CreationFailureMessage(HResultText(FAILED(status) ? status : E_NOINTERFACE), progId));
    return dispatch;
}

} // namespace zarododi::com
