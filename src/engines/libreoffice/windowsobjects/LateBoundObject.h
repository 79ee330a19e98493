#pragma once

// The base of every Windows object: its members reached by name, as Basic calls a late-bound object
// (XInvocation), names compared without regard to case as VBA does.

#include <com/sun/star/bridge/oleautomation/XAutomationObject.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/script/XInvocation.hpp>
#include <cppuhelper/implbase3.hxx>

#include <string>
#include <vector>

namespace zarododi::windowsobjects {

using css::uno::Any;
using css::uno::Sequence;

// The arguments of a call, as Basic passes them (an omitted optional argument is void).
class Arguments
{
public:
    Arguments(const Sequence<Any>& values) : values_(values) {}

    sal_Int32 count() const { return values_.getLength(); }
    bool has(sal_Int32 index) const { return index < count() && values_[index].hasValue(); }
    const Any& at(sal_Int32 index) const;
    // Checks there are between `least` and `most` arguments (error 450 otherwise).
    void expect(sal_Int32 least, sal_Int32 most) const;

private:
    Sequence<Any> values_;
};

// Value conversions as VBA makes them for an argument (error 13 when they cannot).
rtl::OUString TextOf(const Any& value);
sal_Int32 LongOf(const Any& value);
bool BooleanOf(const Any& value);

// Members with one name are compared without regard to case.
bool SameName(const rtl::OUString& name, const char* member);

// Texts between the office (UTF-16) and the plain parts (UTF-8).
std::string Utf8Of(const rtl::OUString& text);
rtl::OUString TextFromUtf8(const std::string& text);

// An object of the component as Basic receives it.
Any ObjectAny(cppu::OWeakObject* object);

// An object of a Windows class. `typeName` is what TypeName gives for it in Excel.
class LateBoundObject
    : public cppu::WeakImplHelper3<css::script::XInvocation, css::bridge::oleautomation::XAutomationObject,
                                   css::lang::XServiceInfo>
{
public:
    explicit LateBoundObject(const char* typeName) : typeName_(typeName) {}

    // XInvocation
    css::uno::Reference<css::beans::XIntrospectionAccess> SAL_CALL getIntrospection() override { return {}; }
    Any SAL_CALL invoke(const rtl::OUString& name, const Sequence<Any>& params, Sequence<sal_Int16>& outIndices,
                        Sequence<Any>& outValues) override;
    void SAL_CALL setValue(const rtl::OUString& name, const Any& value) override;
    Any SAL_CALL getValue(const rtl::OUString& name) override;
    sal_Bool SAL_CALL hasMethod(const rtl::OUString& name) override;
    sal_Bool SAL_CALL hasProperty(const rtl::OUString& name) override;

    // XServiceInfo: the last part of the one service name is the name TypeName gives.
    rtl::OUString SAL_CALL getImplementationName() override;
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override;
    Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override;

protected:
    // The members of the class: methods (called with arguments) and properties (read and written without).
    virtual std::vector<const char*> methods() const = 0;
    virtual std::vector<const char*> properties() const = 0;
    virtual Any call(const rtl::OUString& method, const Arguments& arguments) = 0;
    virtual Any read(const rtl::OUString& property) = 0;
    virtual void write(const rtl::OUString& property, const Any& value) = 0;

private:
    const char* typeName_;
};

} // namespace zarododi::windowsobjects
