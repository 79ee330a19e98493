#pragma once

// A key of a Scripting.Dictionary compared as Excel compares it: numbers by value whatever their type (1, 1# and
// CLng(1) are one key; Empty is 0, True is -1), text by its characters (binary compare) or without regard to
// case (text compare), objects by identity; a number and a text are never the same key.

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/XInterface.hpp>
#include <rtl/ustrbuf.hxx>
#include <rtl/ustring.hxx>

#include <cstddef>

namespace zarododi::windowsobjects {

enum class CompareMode { Binary = 0, Text = 1, Database = 2 };

struct DictionaryKey
{
    enum class Kind { Number, Text, Object } kind = Kind::Number;
    double number = 0;
    rtl::OUString text; // folded to lower case under text compare
    const void* object = nullptr;

    bool operator==(const DictionaryKey& other) const;
};

struct DictionaryKeyHash
{
    std::size_t operator()(const DictionaryKey& key) const;
};

// The key a value stands for; raises error 5 for a value no key can be (an array).
DictionaryKey KeyOf(const css::uno::Any& value, CompareMode mode);

} // namespace zarododi::windowsobjects
