#pragma once

// Text between the engine's UTF-8 strings and the UTF-16 strings of COM.

#include <windows.h>

#include <string>

namespace zarododi::com {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const wchar_t* text, std::size_t length);
std::string WideToUtf8(const std::wstring& text);

// A new BSTR holding the text; raises Error("Out of memory") when none can be allocated.
BSTR MakeBstr(const std::string& text);
// The text of a BSTR (a null BSTR is the empty string); embedded NULs are kept.
std::string BstrToUtf8(BSTR text);

} // namespace zarododi::com
