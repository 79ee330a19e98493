#pragma once

// Small helpers for talking UNO from the engine: strings, file URLs, property lists and the translation of
// office exceptions into the engine's errors. Internal to the LibreOffice engine.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <string>
#include <utility>
#include <vector>

namespace zarododi::lo {

rtl::OUString ToOUString(const std::string& utf8);
std::string ToUtf8(const rtl::OUString& text);

// file:// URL of an absolute or relative local path; a relative path is taken from the current folder.
rtl::OUString FileUrl(const std::string& path);
// The local path of a file:// URL; empty when the URL is no local file.
std::string SystemPath(const rtl::OUString& url);

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> Properties(const std::vector<css::beans::PropertyValue>& values);

template <class T> css::uno::Sequence<T> ToSequence(const std::vector<T>& values)
{
    return css::uno::Sequence<T>(values.data(), static_cast<sal_Int32>(values.size()));
}

// The text of an office exception (OfficeErrorText of its message), or "Office error" when it has none.
std::string ExceptionText(const css::uno::Exception& e);

} // namespace zarododi::lo
