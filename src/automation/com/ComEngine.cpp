#include "automation/com/ComEngine.h"

#include "automation/com/ComDispatch.h"
#include "automation/com/ComErrors.h"
#include "automation/com/ComText.h"
#include "core/Error.h"

#include <objbase.h>

namespace zarododi::com {

namespace {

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
    }
    ~ThreadCom()
    {
        if (started_)
            CoUninitialize();
    }
    ThreadCom(const ThreadCom&) = delete;
    ThreadCom& operator=(const ThreadCom&) = delete;

private:
    bool started_ = false;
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

AutomationFactory MakeComFactory(ComCreator creator)
{
    return [creator = std::move(creator)](const std::string& progId) -> DispatchPtr {
        EnsureComInitialized();
        IDispatch* dispatch = creator(progId);
        if (!dispatch)
            throw Error(CreationFailureMessage(HResultText(E_NOINTERFACE), progId));
        return AdoptDispatch(dispatch);
    };
}

} // namespace zarododi::com
