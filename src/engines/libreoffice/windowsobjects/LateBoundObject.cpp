/*
 * Carries calls made by member name from Basic to the call, read and write of the derived class,
 * and converts values and failures between the two sides. invoke, getValue and setValue look the
 * name up in the class's own lists before handing it on, so a derived class is given only names it
 * has listed. Their work runs inside failuresRaised, which turns the exceptions it catches into an
 * error in the macro and returns an empty result. Derived classes can therefore simply throw from
 * any depth.
 */
#include "engines/libreoffice/windowsobjects/LateBoundObject.h"

#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/uno/RuntimeException.hpp>
#include <rtl/textenc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zarododi::windowsobjects {

const Any& Arguments::at(sal_Int32 index) const
{
    // An index past the end gives a void value, so optional arguments can be read without checking
    // the count. The value is static because a reference to it is returned.
    static const Any none;
    return index < count() ? values_[index] : none;
}

void Arguments::expect(sal_Int32 least, sal_Int32 most) const
{
    if (count() < least || count() > most)
        Fail(WrongArguments);
}

rtl::OUString TextOf(const Any& value)
{
    rtl::OUString text;
    if (value >>= text)
        return text;
    if (!value.hasValue())
        return {};
    double number = 0;
    if (value >>= number) {
        // Whole numbers are written through an integer, so 5.0 becomes "5". The limit also keeps
        // the cast within 64 bits; larger numbers and fractions use the format for doubles.
        if (number == std::floor(number) && std::fabs(number) < 1e15)
            return rtl::OUString::number(static_cast<sal_Int64>(number));
        return rtl::OUString::number(number);
    }
    bool truth = false;
    if (value >>= truth)
        return rtl::OUString::createFromAscii(truth ? "True" : "False");
    Fail(TypeMismatch);
}

sal_Int32 LongOf(const Any& value)
{
    double number = 0;
    if (value >>= number)
        return static_cast<sal_Int32>(std::lround(number));
    bool truth = false;
    // VBA's True is -1 as a number, not 1.
    if (value >>= truth)
        return truth ? -1 : 0;
    rtl::OUString text;
    if (value >>= text) {
        const rtl::OUString trimmed = text.trim();
        if (!trimmed.isEmpty() && trimmed.toDouble() != 0.0)
            return static_cast<sal_Int32>(std::lround(trimmed.toDouble()));
        if (trimmed == "0")
            return 0;
    }
    // A void value counts as 0, as Empty does in VBA; what is left after this cannot be converted.
    if (!value.hasValue())
        return 0;
    Fail(TypeMismatch);
}

bool BooleanOf(const Any& value)
{
    bool truth = false;
    if (value >>= truth)
        return truth;
    double number = 0;
    if (value >>= number)
        return number != 0;
    rtl::OUString text;
    if (value >>= text) {
        if (text.equalsIgnoreAsciiCase("true"))
            return true;
        if (text.equalsIgnoreAsciiCase("false"))
            return false;
    }
    if (!value.hasValue())
        return false;
    Fail(TypeMismatch);
}

bool SameName(const rtl::OUString& name, const char* member)
{
    return name.equalsIgnoreAsciiCaseAscii(member);
}

std::string Utf8Of(const rtl::OUString& text)
{
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    // The length is passed along so that a text with a null character inside is not cut short
    // there.
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

rtl::OUString TextFromUtf8(const std::string& text)
{
    return rtl::OStringToOUString(rtl::OString(text.data(), static_cast<sal_Int32>(text.size())),
                                  RTL_TEXTENCODING_UTF8);
}

Any ObjectAny(cppu::OWeakObject* object)
{
    // The reference inside the Any counts as an owner, so a newly created object lives as long as
    // someone holds the value.
    return Any(css::uno::Reference<css::uno::XInterface>(object));
}

namespace {

// Raises the failure of a member's plain part in the macro.
void raise(const ScriptingFailure& failure)
{
    rtl::OUString description = TextFromUtf8(failure.description);
    // Only a refusal names the calling procedure; other failures keep their description unchanged.
    const rtl::OUString place = failure.refusal ? RunningProcedure() : rtl::OUString();
    if (!place.isEmpty())
        description += " (" + place + ")";
    RaiseVbaError(failure.number, description);
}

// Runs a member's work, raising in the macro what it failed with; an empty result then.
template <typename Work> auto failuresRaised(Work&& work) -> decltype(work())
{
    // A RaisedError ends the work without anything more being raised, while a ScriptingFailure is
    // raised here with its own number. A file system exception that no member handled becomes
    // error 70, whatever its cause.
    try {
        return work();
    } catch (const RaisedError&) {
    } catch (const ScriptingFailure& failure) {
        raise(failure);
    } catch (const std::filesystem::filesystem_error&) {
        raise(ScriptingFailure(PermissionDenied));
    }
    // For work that returns an Any this is a void value; for work that returns nothing it does
    // nothing.
    return decltype(work())();
}

bool listed(const std::vector<const char*>& members, const rtl::OUString& name)
{
    return std::any_of(members.begin(), members.end(), [&](const char* m) { return SameName(name, m); });
}

} // namespace

Any LateBoundObject::invoke(const rtl::OUString& name, const Sequence<Any>& params, Sequence<sal_Int16>& outIndices,
                            Sequence<Any>& outValues)
{
    outIndices = {};
    outValues = {};
    return failuresRaised([&]() -> Any {
        // Methods are tried first, and a property is read only when no arguments came, so Count
        // with an argument fails with error 438.
        if (hasMethod(name))
            return call(name, Arguments(params));
        if (hasProperty(name) && params.getLength() == 0)
            return read(name);
        Fail(ObjectDoesNotSupport);
    });
}

void LateBoundObject::setValue(const rtl::OUString& name, const Any& value)
{
    failuresRaised([&] {
        // Only listed properties can be set. A method's name fails with 438 here, even though
        // getValue would call it.
        if (!hasProperty(name))
            Fail(ObjectDoesNotSupport);
        write(name, value);
    });
}

Any LateBoundObject::getValue(const rtl::OUString& name)
{
    return failuresRaised([&]() -> Any {
        if (hasProperty(name))
            return read(name);
        // a method without arguments read as a property
        if (hasMethod(name))
            return call(name, Arguments({}));
        Fail(ObjectDoesNotSupport);
    });
}

sal_Bool LateBoundObject::hasMethod(const rtl::OUString& name)
{
    return listed(methods(), name);
}

sal_Bool LateBoundObject::hasProperty(const rtl::OUString& name)
{
    return listed(properties(), name);
}

rtl::OUString LateBoundObject::getImplementationName()
{
    // A type name of "Dictionary" gives "zarododi.Dictionary". Only the pointer to the name is
    // stored, so it must outlive the object, as a string literal does.
    return "zarododi." + rtl::OUString::createFromAscii(typeName_);
}

sal_Bool LateBoundObject::supportsService(const rtl::OUString& name)
{
    return name == getImplementationName();
}

Sequence<rtl::OUString> LateBoundObject::getSupportedServiceNames()
{
    const rtl::OUString name = getImplementationName();
    return Sequence<rtl::OUString>(&name, 1);
}

} // namespace zarododi::windowsobjects
