/*
 * Converts between the engine's UTF-8 strings and local paths and the strings, file URLs and
 * property lists UNO calls take, and turns an exception's message into text to show.
 */
#include "engines/libreoffice/UnoSupport.h"

#include "engines/libreoffice/OfficeErrorText.h"

#include <cppu/unotype.hxx>
#include <osl/file.hxx>

#include <filesystem>

namespace zarododi::lo {

using rtl::OUString;

// The length is passed along, so a null character inside the text does not end it.
OUString ToOUString(const std::string& utf8)
{
    return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const OUString& text)
{
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

OUString FileUrl(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    // Normalizing works on the text alone: "/a/../b" becomes "/b" without a look at the disk or
    // its links. If the current folder cannot be found, the path is used as given.
    const std::string full = ec ? path : absolute.lexically_normal().string();
    OUString url;
    osl::FileBase::getFileURLFromSystemPath(ToOUString(full), url);
    return url;
}

std::string SystemPath(const OUString& url)
{
    OUString path;
    if (osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None)
        return {};
    return ToUtf8(path);
}

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue property;
    // The name must be plain ASCII, as createFromAscii requires.
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

css::uno::Sequence<css::beans::PropertyValue> Properties(const std::vector<css::beans::PropertyValue>& values)
{
    return ToSequence(values);
}

std::string ExceptionText(const css::uno::Exception& e)
{
    const std::string text = OfficeErrorText(ToUtf8(e.Message));
    return text.empty() ? "Office error" : text;
}

} // namespace zarododi::lo
