/*
 * Converts between UTF-8 and UTF-16 with two Windows calls each way: the first measures, the
 * second fills a string of that size. Lengths are passed explicitly, so embedded NULs survive and
 * no terminator is counted. The BSTR helpers build on these conversions.
 */
#include "engines/com/ComText.h"

#include "core/Error.h"

#include <oleauto.h>

namespace zarododi::com {

std::wstring Utf8ToWide(const std::string& text)
{
    // The conversion calls reject a zero length, so empty text returns first.
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string WideToUtf8(const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string WideToUtf8(const std::wstring& text)
{
    return WideToUtf8(text.data(), text.size());
}

BSTR MakeBstr(const std::string& text)
{
    const std::wstring wide = Utf8ToWide(text);
    // The caller owns the result and frees it with SysFreeString.
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!result)
        throw Error("Out of memory");
    return result;
}

std::string BstrToUtf8(BSTR text)
{
    return text ? WideToUtf8(text, SysStringLen(text)) : std::string();
}

} // namespace zarododi::com
