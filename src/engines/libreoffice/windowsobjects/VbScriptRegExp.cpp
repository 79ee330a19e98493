/*
 * Runs regular expressions for macros on the standard library's wide-character engine. Writing a
 * property only stores it; each method call compiles the pattern with the flags set at that
 * moment, so a bad pattern raises its error when a method runs, not when Pattern is set. Execute
 * copies what it finds into RegExpMatch objects held by an ItemList, and the same list class
 * carries the submatches. Results therefore keep their values when the pattern changes later.
 */
#include "engines/libreoffice/windowsobjects/VbScriptRegExp.h"

#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/script/XDefaultMethod.hpp>
#include <com/sun/star/script/XDefaultProperty.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <rtl/ustrbuf.hxx>

#include <regex>
#include <string>
#include <vector>

namespace zarododi::windowsobjects {

namespace {

// A VBA string as the regular expression library reads it: one character per UTF-16 code unit.
std::wstring wide(const rtl::OUString& text)
{
    // A character beyond U+FFFF stays two characters here, so "." matches only half of it, but
    // match positions can be handed to VBA without conversion.
    return std::wstring(text.getStr(), text.getStr() + text.getLength());
}

// The cast loses nothing as long as the text is made of characters that came through wide(), since
// each of those fits 16 bits.
rtl::OUString narrow(const std::wstring& text)
{
    rtl::OUStringBuffer result(static_cast<sal_Int32>(text.size()));
    for (const wchar_t c : text)
        result.append(static_cast<sal_Unicode>(c));
    return result.makeStringAndClear();
}

// A list of objects or values reached by a 0-based index: Item (the default member), Count and For Each.
class ItemList : public cppu::ImplInheritanceHelper2<LateBoundObject, css::script::XDefaultMethod,
                                                     css::container::XEnumerationAccess>
{
public:
    ItemList(const char* typeName, std::vector<Any> items) : ImplInheritanceHelper2(typeName), items_(std::move(items))
    {
    }

    // Naming Item as the default lets a macro write matches(0) for matches.Item(0).
    rtl::OUString SAL_CALL getDefaultMethodName() override { return "Item"; }
    css::uno::Reference<css::container::XEnumeration> SAL_CALL createEnumeration() override;
    css::uno::Type SAL_CALL getElementType() override { return cppu::UnoType<Any>::get(); }
    sal_Bool SAL_CALL hasElements() override { return !items_.empty(); }

protected:
    std::vector<const char*> methods() const override { return {"Item"}; }
    std::vector<const char*> properties() const override { return {"Count"}; }
    Any call(const rtl::OUString&, const Arguments& arguments) override
    {
        arguments.expect(1, 1);
        const sal_Int32 index = LongOf(arguments.at(0));
        // The range is checked before the cast to an unsigned index. With two items, 0 and 1 are
        // valid, while -1 and 2 raise the error.
        if (index < 0 || index >= static_cast<sal_Int32>(items_.size()))
            Fail(InvalidProcedureCall);
        return items_[static_cast<std::size_t>(index)];
    }
    // Count is the only property listed, so the name needs no check.
    Any read(const rtl::OUString&) override { return Any(static_cast<sal_Int32>(items_.size())); }
    void write(const rtl::OUString&, const Any&) override { Fail(WrongArguments); }

private:
    std::vector<Any> items_;
};

// Walks its own copy of the items, so a For Each loop does not depend on the list staying alive.
class ListEnumeration : public cppu::WeakImplHelper1<css::container::XEnumeration>
{
public:
    explicit ListEnumeration(std::vector<Any> items) : items_(std::move(items)) {}
    sal_Bool SAL_CALL hasMoreElements() override { return next_ < items_.size(); }
    Any SAL_CALL nextElement() override
    {
        // UNO callers expect this exception, not an empty value, when they read past the end.
        if (next_ >= items_.size())
            throw css::container::NoSuchElementException();
        return items_[next_++];
    }

private:
    std::vector<Any> items_;
    std::size_t next_ = 0;
};

// Defined down here because it needs the complete ListEnumeration. Each call starts a new walk
// from the first item.
css::uno::Reference<css::container::XEnumeration> ItemList::createEnumeration()
{
    return new ListEnumeration(items_);
}

// One match: Value (the default member), FirstIndex (from 0), Length and SubMatches.
class RegExpMatch : public cppu::ImplInheritanceHelper1<LateBoundObject, css::script::XDefaultProperty>
{
public:
    RegExpMatch(const rtl::OUString& value, sal_Int32 firstIndex, std::vector<Any> subMatches)
        : ImplInheritanceHelper1("IMatch2"), value_(value), firstIndex_(firstIndex), subMatches_(std::move(subMatches))
    {
    }

    rtl::OUString SAL_CALL getDefaultPropertyName() override { return "Value"; }

protected:
    std::vector<const char*> methods() const override { return {}; }
    std::vector<const char*> properties() const override { return {"Value", "FirstIndex", "Length", "SubMatches"}; }
    Any call(const rtl::OUString&, const Arguments&) override { Fail(ObjectDoesNotSupport); }
    Any read(const rtl::OUString& property) override
    {
        if (SameName(property, "Value"))
            return Any(value_);
        if (SameName(property, "FirstIndex"))
            return Any(firstIndex_);
        // Derived from the value, so it counts UTF-16 units just as FirstIndex does.
        if (SameName(property, "Length"))
            return Any(value_.getLength());
        // Each read builds a new list from the stored values, so two reads give equal but distinct
        // objects.
        return Any(css::uno::Reference<css::uno::XInterface>(
            static_cast<cppu::OWeakObject*>(new ItemList("ISubMatches", subMatches_))));
    }
    void write(const rtl::OUString&, const Any&) override { Fail(WrongArguments); }

private:
    rtl::OUString value_;
    sal_Int32 firstIndex_;
    std::vector<Any> subMatches_;
};

} // namespace

Any VbScriptRegExp::read(const rtl::OUString& property)
{
    if (SameName(property, "Pattern"))
        return Any(pattern_);
    if (SameName(property, "Global"))
        return Any(global_);
    if (SameName(property, "IgnoreCase"))
        return Any(ignoreCase_);
    // MultiLine is what remains of the names in properties(). A property added there needs its own
    // branch here and in write().
    return Any(multiLine_);
}

void VbScriptRegExp::write(const rtl::OUString& property, const Any& value)
{
    if (SameName(property, "Pattern"))
        pattern_ = TextOf(value);
    else if (SameName(property, "Global"))
        global_ = BooleanOf(value);
    else if (SameName(property, "IgnoreCase"))
        ignoreCase_ = BooleanOf(value);
    else
        multiLine_ = BooleanOf(value);
}

Any VbScriptRegExp::call(const rtl::OUString& method, const Arguments& arguments)
{
    auto flags = std::regex_constants::ECMAScript;
    if (ignoreCase_)
        flags |= std::regex_constants::icase;
    // With this flag "^" and "$" also match at line breaks inside the text.
    if (multiLine_)
        flags |= std::regex_constants::multiline;
    std::wregex expression;
    try {
        // Fail throws, so the code below runs only with a compiled expression.
        expression.assign(wide(pattern_), flags);
    } catch (const std::regex_error&) {
        // Excel gives no text of its own for a pattern VBScript cannot read.
        Fail(5017, "Application-defined or object-defined error");
    }
    if (SameName(method, "Replace")) {
        arguments.expect(2, 2);
        const std::wstring text = wide(TextOf(arguments.at(0)));
        // The default format expands "$1" and "$&" in the replacement. For pattern "(a)b", text
        // "abab" and replacement "$1", Global gives "aa"; without it only the first match changes,
        // giving "aab".
        auto format = std::regex_constants::format_default;
        if (!global_)
            format |= std::regex_constants::format_first_only;
        return Any(narrow(std::regex_replace(text, expression, wide(TextOf(arguments.at(1))), format)));
    }
    arguments.expect(1, 1);
    const std::wstring text = wide(TextOf(arguments.at(0)));
    // Global plays no part here, since one match anywhere in the text settles the answer.
    if (SameName(method, "Test"))
        return Any(std::regex_search(text, expression));
    std::vector<Any> matches;
    // The iterator refers to text and expression without copying them, so both must outlive the
    // loop. It also moves on by itself after an empty match.
    for (auto it = std::wsregex_iterator(text.begin(), text.end(), expression); it != std::wsregex_iterator(); ++it) {
        const std::wsmatch& match = *it;
        std::vector<Any> subMatches;
        // Group 0 is the whole match, so submatches start at 1. A group that took no part still
        // fills its place with an empty value: "(a)|(b)" on "b" gives an empty SubMatches(0) and
        // "b" in SubMatches(1).
        for (std::size_t i = 1; i < match.size(); ++i)
            subMatches.push_back(match[i].matched ? Any(narrow(match[i].str())) : Any());
        // The position counts from the start of the whole text, not from the previous match: "a"
        // in "banana" with Global gives 1, 3 and 5.
        matches.push_back(Any(css::uno::Reference<css::uno::XInterface>(static_cast<cppu::OWeakObject*>(
            new RegExpMatch(narrow(match.str()), static_cast<sal_Int32>(match.position()), std::move(subMatches))))));
        if (!global_)
            break;
    }
    // No match gives a collection with Count 0, not an error.
    return Any(css::uno::Reference<css::uno::XInterface>(
        static_cast<cppu::OWeakObject*>(new ItemList("IMatchCollection2", std::move(matches)))));
}

} // namespace zarododi::windowsobjects
