/*
 * Keeps the entries in a list in the order they were added, and an index that leads from a key's
 * comparable form to its place in that list. KeyOf makes that form from the key and the compare
 * mode, and every change must keep list and index in step. List iterators stay valid while other
 * entries come and go, which is why the index can store them. The members Basic reaches take the
 * mutex; the private helpers rely on it being held and must not lock it, since std::mutex cannot
 * be locked twice by one thread.
 */
#include "engines/libreoffice/windowsobjects/ScriptingDictionary.h"

#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <cppuhelper/implbase1.hxx>

namespace zarododi::windowsobjects {

namespace {

// Walks its own sequence of keys, so a loop that adds or removes entries still sees the keys it
// started with.
class KeyEnumeration : public cppu::WeakImplHelper1<css::container::XEnumeration>
{
public:
    explicit KeyEnumeration(const Sequence<Any>& keys) : keys_(keys) {}

    sal_Bool SAL_CALL hasMoreElements() override { return next_ < keys_.getLength(); }
    Any SAL_CALL nextElement() override
    {
        if (next_ >= keys_.getLength())
            throw css::container::NoSuchElementException();
        return keys_[next_++];
    }

private:
    Sequence<Any> keys_;
    sal_Int32 next_ = 0;
};

// Excel's texts for a member that fails on a key it does not hold.
[[noreturn]] void failMember(const char* member)
{
    Fail(32811, "Method '" + rtl::OUString::createFromAscii(member) + "' of object 'IDictionary' failed");
}

} // namespace

ScriptingDictionary::ScriptingDictionary() : ImplInheritanceHelper2("Dictionary") {}

std::vector<const char*> ScriptingDictionary::methods() const
{
    // Item is a method because it takes a key, and invoke reads properties only without arguments.
    // A name added here needs its own branch in call, whose last case treats whatever is left as
    // RemoveAll.
    return {"Add", "Exists", "Item", "Items", "Keys", "Remove", "RemoveAll", "Let_Item", "Let_Key"};
}

std::vector<const char*> ScriptingDictionary::properties() const
{
    // read answers any name but Count with the compare mode, so a new property needs its own case
    // there and in write.
    return {"Count", "CompareMode"};
}

ScriptingDictionary::Entries::iterator ScriptingDictionary::find(const Any& key)
{
    const auto found = index_.find(KeyOf(key, mode_));
    return found == index_.end() ? entries_.end() : found->second;
}

ScriptingDictionary::Entries::iterator ScriptingDictionary::findOrAdd(const Any& key)
{
    const DictionaryKey identity = KeyOf(key, mode_);
    const auto found = index_.find(identity);
    if (found != index_.end())
        return found->second;
    // The entry keeps the key as the macro gave it, for Keys to return; the comparable form serves
    // only the index.
    const auto added = entries_.insert(entries_.end(), Entry{key, Any()});
    index_.emplace(identity, added);
    return added;
}

void ScriptingDictionary::add(const Any& key, const Any& item)
{
    const DictionaryKey identity = KeyOf(key, mode_);
    // The check comes before either container changes, so a duplicate key leaves the dictionary as
    // it was.
    if (index_.count(identity))
        Fail(KeyAlreadyAssociated);
    index_.emplace(identity, entries_.insert(entries_.end(), Entry{key, item}));
}

void ScriptingDictionary::remove(const Any& key)
{
    const auto found = index_.find(KeyOf(key, mode_));
    if (found == index_.end())
        failMember("Remove");
    // The list entry goes first because its position is read from the index element, which the
    // next line destroys.
    entries_.erase(found->second);
    index_.erase(found);
}

void ScriptingDictionary::changeKey(const Any& from, const Any& to)
{
    const auto found = index_.find(KeyOf(from, mode_));
    if (found == index_.end())
        failMember("Key");
    const DictionaryKey identity = KeyOf(to, mode_);
    // Checked while the old key is still in place, so a failure changes nothing. Changing a key to
    // itself also ends here, with error 457.
    if (index_.count(identity))
        Fail(KeyAlreadyAssociated);
    // The position is copied out because erasing the index element invalidates found. The entry
    // itself stays where it is, so its item and its place in the order are kept.
    const Entries::iterator entry = found->second;
    index_.erase(found);
    entry->key = to;
    index_.emplace(identity, entry);
}

Sequence<Any> ScriptingDictionary::keys() const
{
    Sequence<Any> result(static_cast<sal_Int32>(entries_.size()));
    Any* out = result.getArray();
    for (const Entry& entry : entries_)
        *out++ = entry.key;
    return result;
}

// Goes through the list in the same order as keys, so the two arrays match index by index.
Sequence<Any> ScriptingDictionary::items() const
{
    Sequence<Any> result(static_cast<sal_Int32>(entries_.size()));
    Any* out = result.getArray();
    for (const Entry& entry : entries_)
        *out++ = entry.item;
    return result;
}

Any ScriptingDictionary::call(const rtl::OUString& method, const Arguments& arguments)
{
    // Held for the whole call, and released too when a helper throws.
    std::lock_guard lock(mutex_);
    if (SameName(method, "Add")) {
        arguments.expect(2, 2);
        add(arguments.at(0), arguments.at(1));
        return {};
    }
    if (SameName(method, "Exists")) {
        arguments.expect(1, 1);
        return Any(find(arguments.at(0)) != entries_.end());
    }
    if (SameName(method, "Item")) {
        arguments.expect(1, 1);
        // Reading a missing key adds it with an empty item, so Count grows; Exists only looks and
        // adds nothing.
        return findOrAdd(arguments.at(0))->item;
    }
    if (SameName(method, "Let_Item")) {
        arguments.expect(2, 2);
        // A key that is already there gets the new item in its old place; a new one goes to the
        // end.
        findOrAdd(arguments.at(0))->item = arguments.at(1);
        return {};
    }
    if (SameName(method, "Let_Key")) {
        arguments.expect(2, 2);
        changeKey(arguments.at(0), arguments.at(1));
        return {};
    }
    if (SameName(method, "Items")) {
        arguments.expect(0, 0);
        return Any(items());
    }
    if (SameName(method, "Keys")) {
        arguments.expect(0, 0);
        return Any(keys());
    }
    if (SameName(method, "Remove")) {
        arguments.expect(1, 1);
        remove(arguments.at(0));
        return {};
    }
    arguments.expect(0, 0); // RemoveAll
    // Both must be emptied together, as the index holds positions in the list. The compare mode
    // stays, and can be changed again now.
    entries_.clear();
    index_.clear();
    return {};
}

Any ScriptingDictionary::read(const rtl::OUString& property)
{
    std::lock_guard lock(mutex_);
    if (SameName(property, "Count"))
        return Any(static_cast<sal_Int32>(entries_.size()));
    return Any(static_cast<sal_Int32>(mode_));
}

void ScriptingDictionary::write(const rtl::OUString& property, const Any& value)
{
    std::lock_guard lock(mutex_);
    if (SameName(property, "Count"))
        Fail(WrongArguments);
    // Converted before the checks, so a value that is no number fails with a type mismatch even
    // when the dictionary holds entries.
    const sal_Int32 mode = LongOf(value);
    // Excel takes a new mode only while the dictionary is empty.
    if (!entries_.empty() || mode < 0 || mode > 2)
        Fail(InvalidProcedureCall);
    // The list is empty here, so no index element made under the old mode is left that a lookup
    // under the new one could miss.
    mode_ = static_cast<CompareMode>(mode);
}

css::uno::Reference<css::container::XEnumeration> ScriptingDictionary::createEnumeration()
{
    std::lock_guard lock(mutex_);
    // The keys are copied under the lock, but the loop runs without it, so its body can call the
    // dictionary.
    return new KeyEnumeration(keys());
}

sal_Bool ScriptingDictionary::hasElements()
{
    std::lock_guard lock(mutex_);
    return !entries_.empty();
}

} // namespace zarododi::windowsobjects
