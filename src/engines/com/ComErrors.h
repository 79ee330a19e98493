#pragma once

// The texts of COM failures, as the user sees them.

#include <windows.h>

#include <oaidl.h>

#include <string>

namespace zarododi::com {

// The system's message for the code with trailing blanks and full stops cut, else "OLE error %.8x".
std::string HResultText(HRESULT code);

// The text of a failed Invoke. For DISP_E_EXCEPTION: the server's description with trailing blanks and full
// stops cut (deferred fill-in done first); when it gives none, the text of its error code. Any other failure:
// the text of the code. Frees the strings of the exception information.
std::string InvokeFailureText(HRESULT code, EXCEPINFO& exception);

// Cuts trailing blanks, control characters and full stops.
std::string TrimMessageEnd(std::string text);

} // namespace zarododi::com
