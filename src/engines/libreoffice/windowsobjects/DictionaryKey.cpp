/*
 * Turns a UNO value into a dictionary key that is a number, a text or an object's identity, and
 * supplies the equality and hash for such keys. KeyOf does the normalising, so that values
 * differing only in numeric type give equal keys. The compare mode is applied there too and not
 * kept for comparing, so keys looked up against each other must be made with the same mode.
 */
#include "engines/libreoffice/windowsobjects/DictionaryKey.h"

#include "engines/libreoffice/windowsobjects/ScriptingErrors.h"
#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/bridge/oleautomation/Currency.hpp>
#include <com/sun/star/bridge/oleautomation/Date.hpp>
#include <com/sun/star/script/NativeObjectWrapper.hpp>
#include <com/sun/star/uno/Reference.hxx>

#include <cwctype>
#include <functional>

namespace zarododi::windowsobjects {

using css::uno::Any;
using css::uno::TypeClass;

bool DictionaryKey::operator==(const DictionaryKey& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Number:
        return number == other.number;
    case Kind::Text:
        return text == other.text;
    case Kind::Object:
        return object == other.object;
    }
    return false;
}

std::size_t DictionaryKeyHash::operator()(const DictionaryKey& key) const
{
    switch (key.kind) {
    case DictionaryKey::Kind::Number:
        // -0.0 equals 0.0 in operator==, so both must hash alike; the test replaces either with
        // 0.0.
        return std::hash<double>{}(key.number == 0 ? 0.0 : key.number);
    case DictionaryKey::Kind::Text:
        return static_cast<std::size_t>(key.text.hashCode()) * 31 + 1;
    case DictionaryKey::Kind::Object:
        return std::hash<const void*>{}(key.object);
    }
    return 0;
}

namespace {

// Folds by code point rather than by UTF-16 unit, so a surrogate pair is handled as one character;
// iterateCodePoints advances i. The result of towlower depends on the C locale.
rtl::OUString folded(const rtl::OUString& text)
{
    rtl::OUStringBuffer result(text.getLength());
    for (sal_Int32 i = 0; i < text.getLength();) {
        const sal_uInt32 c = text.iterateCodePoints(&i);
        result.appendUtf32(static_cast<sal_uInt32>(std::towlower(static_cast<wint_t>(c))));
    }
    return result.makeStringAndClear();
}

} // namespace

DictionaryKey KeyOf(const Any& value, CompareMode mode)
{
    // The numeric cases set number alone and rely on a new key being of kind Number.
    DictionaryKey key;
    switch (value.getValueTypeClass()) {
    case TypeClass::TypeClass_VOID:
        return key;
    case TypeClass::TypeClass_BOOLEAN:
        // Basic's True is -1, so True and the number -1 give the same key.
        key.number = *static_cast<const sal_Bool*>(value.getValue()) ? -1 : 0;
        return key;
    case TypeClass::TypeClass_BYTE:
    case TypeClass::TypeClass_SHORT:
    case TypeClass::TypeClass_UNSIGNED_SHORT:
    case TypeClass::TypeClass_LONG:
    case TypeClass::TypeClass_UNSIGNED_LONG:
    case TypeClass::TypeClass_FLOAT:
    case TypeClass::TypeClass_DOUBLE:
        value >>= key.number;
        return key;
    // Extracting a double from an Any does not accept 64-bit integers, so these are read whole and
    // then converted.
    case TypeClass::TypeClass_HYPER: {
        sal_Int64 whole = 0;
        value >>= whole;
        key.number = static_cast<double>(whole);
        return key;
    }
    case TypeClass::TypeClass_UNSIGNED_HYPER: {
        sal_uInt64 whole = 0;
        value >>= whole;
        key.number = static_cast<double>(whole);
        return key;
    }
    case TypeClass::TypeClass_CHAR:
    case TypeClass::TypeClass_STRING: {
        rtl::OUString text;
        if (value.getValueTypeClass() == TypeClass::TypeClass_CHAR)
            text = rtl::OUString(*static_cast<const sal_Unicode*>(value.getValue()));
        else
            value >>= text;
        key.kind = DictionaryKey::Kind::Text;
        key.text = mode == CompareMode::Binary ? text : folded(text);
        return key;
    }
    case TypeClass::TypeClass_INTERFACE: {
        // Querying XInterface gives the same pointer for the same UNO object, whichever interface
        // the value held. The key keeps just that address, so it identifies the object only while
        // something else keeps the object alive.
        css::uno::Reference<css::uno::XInterface> object(value, css::uno::UNO_QUERY);
        key.kind = DictionaryKey::Kind::Object;
        key.object = object.get();
        return key;
    }
    case TypeClass::TypeClass_STRUCT: {
        // A Collection or an object of the macro's classes comes as a new wrapper at each call, which says
        // nothing of the object it stands for: two of them cannot be told the same or different.
        if (value.getValueType() == cppu::UnoType<css::script::NativeObjectWrapper>::get())
            throw Refusal("A key that is a Collection or an object of a class module",
                          "the office gives the dictionary no way to tell such objects apart");
        css::bridge::oleautomation::Date date;
        css::bridge::oleautomation::Currency currency;
        if (value >>= date) {
            key.number = date.Value;
            return key;
        }
        if (value >>= currency) {
            // Currency holds ten-thousandths: 125000 becomes 12.5, the same key as the Double
            // 12.5.
            key.number = static_cast<double>(currency.Value) / 10000.0;
            return key;
        }
        break;
    }
    default:
        break;
    }
    // Reached by types without a key form, such as arrays and other structs.
    Fail(InvalidProcedureCall);
}

} // namespace zarododi::windowsobjects
