/*
 * Turns failed COM calls into readable text. InvokeFailureText takes the server's own description
 * or falls back on HResultText, which asks Windows for a message and otherwise prints the bare
 * code; descriptions and system messages both pass through TrimMessageEnd.
 */
#include "engines/com/ComErrors.h"

#include "engines/com/ComText.h"

#include <oleauto.h>

#include <cstdio>

namespace zarododi::com {

std::string TrimMessageEnd(std::string text)
{
    // The unsigned cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from
    // counting as blanks.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string HResultText(HRESULT code)
{
    // FormatMessageW allocates this buffer, to be freed with LocalFree; it stays null when no
    // message is found.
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
    std::string text;
    if (code == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        text = TrimMessageEnd(BstrToUtf8(exception.bstrDescription));
        if (text.empty())
            text = HResultText(exception.scode != 0 ? exception.scode : code);
    } else {
        text = HResultText(code);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // Nulling the freed pointers keeps a second call from freeing them twice.
    exception.bstrSource = exception.bstrDescription = exception.bstrHelpFile = nullptr;
    return text;
}

} // namespace zarododi::com
