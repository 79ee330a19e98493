#pragma once

// Scripting.Dictionary: keys and items in the order they were added, with Excel's members, errors and key
// comparison. Its default member is Item (d(key) reads d.Item(key)); For Each goes over the keys.

#include "engines/libreoffice/windowsobjects/DictionaryKey.h"
#include "engines/libreoffice/windowsobjects/LateBoundObject.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/script/XDefaultMethod.hpp>
#include <cppuhelper/implbase2.hxx>

#include <list>
#include <mutex>
#include <unordered_map>

namespace zarododi::windowsobjects {

class ScriptingDictionary : public cppu::ImplInheritanceHelper2<LateBoundObject, css::script::XDefaultMethod,
                                                                css::container::XEnumerationAccess>
{
public:
    ScriptingDictionary();

    // XDefaultMethod
    rtl::OUString SAL_CALL getDefaultMethodName() override { return "Item"; }
    // XEnumerationAccess: the keys as they are when the loop starts.
    css::uno::Reference<css::container::XEnumeration> SAL_CALL createEnumeration() override;
    css::uno::Type SAL_CALL getElementType() override { return cppu::UnoType<Any>::get(); }
    sal_Bool SAL_CALL hasElements() override;

protected:
    std::vector<const char*> methods() const override;
    std::vector<const char*> properties() const override;
    Any call(const rtl::OUString& method, const Arguments& arguments) override;
    Any read(const rtl::OUString& property) override;
    void write(const rtl::OUString& property, const Any& value) override;

private:
    struct Entry
    {
        Any key;
        Any item;
    };
    using Entries = std::list<Entry>;

    Entries::iterator find(const Any& key);
    // The entry of the key, added with an Empty item when missing (as reading d(key) does in Excel).
    Entries::iterator findOrAdd(const Any& key);
    void add(const Any& key, const Any& item);
    void remove(const Any& key);
    void changeKey(const Any& from, const Any& to);
    Sequence<Any> keys() const;
    Sequence<Any> items() const;

    std::mutex mutex_;
    CompareMode mode_ = CompareMode::Binary;
    Entries entries_;
    std::unordered_map<DictionaryKey, Entries::iterator, DictionaryKeyHash> index_;
};

} // namespace zarododi::windowsobjects
