// The component's entry: the factory Basic asks for the object of CreateObject("Class") and New Class when no
// class of the macro's own project has that name (the office's OLE object factory on Windows). It makes the
// classes this component provides and no other (Basic then refuses the class as it cannot be made).

#include "automation/WindowsClasses.h"
#include "automation/libreoffice/windowsobjects/ScriptingDictionary.h"
#include "automation/libreoffice/windowsobjects/VbScriptRegExp.h"

#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <uno/environment.h>
#include <uno/lbnames.h>

#include <cstring>

namespace zarododi::windowsobjects {

namespace {

// The office hands this exact text to component_getFactory, which compares it byte for byte, so it
// has to agree with the name the component is registered under.
constexpr char ImplementationName[] = "zarododi.WindowsObjectFactory";
constexpr char ServiceName[] = "com.sun.star.bridge.OleObjectFactory";

// Builds a sequence of one or two names. Without other, the second array slot holds an empty
// string that the count of 1 leaves out.
Sequence<rtl::OUString> names(const char* name, const char* other = nullptr)
{
    const rtl::OUString texts[] = {rtl::OUString::createFromAscii(name),
                                   other ? rtl::OUString::createFromAscii(other) : rtl::OUString()};
    return Sequence<rtl::OUString>(texts, other ? 2 : 1);
}

class WindowsObjectFactory : public cppu::WeakImplHelper2<css::lang::XMultiServiceFactory, css::lang::XServiceInfo>
{
public:
    css::uno::Reference<css::uno::XInterface> SAL_CALL createInstance(const rtl::OUString& name) override
    {
        // Kept in a local because the view passed on the next line points into its buffer.
        const rtl::OString ascii = rtl::OUStringToOString(name, RTL_TEXTENCODING_UTF8);
        const WindowsClass* provided = ProvidedWindowsClass(std::string_view(ascii.getStr(), ascii.getLength()));
        // The new object starts with a reference count of zero, and the returned Reference takes
        // the first one. The cast to OWeakObject picks a single path to XInterface, which a class
        // with several UNO interfaces inherits more than once.
        if (provided && provided->type == "Dictionary")
            return static_cast<cppu::OWeakObject*>(new ScriptingDictionary);
        if (provided && provided->type == "RegExp")
            return static_cast<cppu::OWeakObject*>(new VbScriptRegExp);
        // Reached for a name with no provided class, and also for a provided class whose type has
        // no branch above. A class added to the provided ones therefore needs its own branch here.
        return {};
    }
    css::uno::Reference<css::uno::XInterface> SAL_CALL createInstanceWithArguments(const rtl::OUString& name,
                                                                                   const Sequence<Any>&) override
    {
        // The arguments are dropped, so a class is made the same way with or without them.
        return createInstance(name);
    }
    Sequence<rtl::OUString> SAL_CALL getAvailableServiceNames() override
    {
        return names("Scripting.Dictionary", "VBScript.RegExp");
    }

    rtl::OUString SAL_CALL getImplementationName() override { return ImplementationName; }
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override { return cppu::supportsService(this, name); }
    Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override { return names(ServiceName); }
};

// The callback given to createSingleComponentFactory. Each call makes a new WindowsObjectFactory,
// which holds no state of its own, and the component context is not used.
css::uno::Reference<css::uno::XInterface>
    SAL_CALL createFactory(const css::uno::Reference<css::uno::XComponentContext>&)
{
    return static_cast<cppu::OWeakObject*>(new WindowsObjectFactory);
}

} // namespace

} // namespace zarododi::windowsobjects

extern "C" SAL_DLLPUBLIC_EXPORT void component_getImplementationEnvironment(const char** environmentTypeName,
                                                                            uno_Environment**)
{
    *environmentTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}

extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* implementationName, void*, void*)
{
    using namespace zarododi::windowsobjects;
    // A null result tells the office that this library has no implementation of that name.
    if (std::strcmp(implementationName, ImplementationName) != 0)
        return nullptr;
    css::uno::Reference<css::lang::XSingleComponentFactory> factory = cppu::createSingleComponentFactory(
        createFactory, rtl::OUString::createFromAscii(ImplementationName), names(ServiceName));
    // The caller receives a bare pointer and takes over one reference. Without this acquire, the
    // local Reference would drop the last one on return and the pointer would dangle.
    factory->acquire();
    return factory.get();
}
