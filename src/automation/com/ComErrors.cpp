/*
 * Turns a failed COM call into UTF-8 text for an error message. A plain code is looked up in the
 * system's message table; an exception raised by the object itself gives its own description
 * first. Each lookup that yields no text falls back to a less specific one, down to the bare
 * number.
 */
#include "automation/com/ComErrors.h"

#include "automation/com/ComText.h"

#include <oleauto.h>

#include <cstdio>

namespace zarododi::com {

std::string TrimMessageEnd(std::string text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string HResultText(HRESULT code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (buffer) {
        text = TrimMessageEnd(WideToUtf8(buffer, length));
        LocalFree(buffer);
    }
    if (!text.empty())
        return text;
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "OLE error %.8lx", static_cast<unsigned long>(code));
    return fallback;
}

std::string InvokeFailureText(HRESULT code, EXCEPINFO& exception)
{
    if (code != DISP_E_EXCEPTION)
        return HResultText(code);
    // An object may put off filling in the strings; this callback must run before the description
    // is read.
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    std::string text = TrimMessageEnd(BstrToUtf8(exception.bstrDescription));
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // The caller's structure no longer points at freed strings, so clearing it again does no harm.
    exception.bstrSource = exception.bstrDescription = exception.bstrHelpFile = nullptr;
    if (!text.empty())
        return text;
    return HResultText(exception.scode != 0 ? exception.scode : code);
}

} // namespace zarododi::com
