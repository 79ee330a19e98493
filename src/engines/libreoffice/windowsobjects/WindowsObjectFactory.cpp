// The component's entry: the factory Basic asks for the object of CreateObject("Class") and New Class when no
// class of the macro's own project has that name (the office's OLE object factory on Windows). It makes the
// classes this component provides and no other (Basic then refuses the class as it cannot be made).

#include "automation/WindowsClasses.h"
#include "engines/libreoffice/windowsobjects/ScriptingDictionary.h"
#include "engines/libreoffice/windowsobjects/ScriptingFileSystem.h"
#include "engines/libreoffice/windowsobjects/VbScriptRegExp.h"
#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <uno/environment.h>
#include <uno/lbnames.h>

#include <cstring>
#include <string>

namespace zarododi::windowsobjects {

namespace {

constexpr char ImplementationName[] = "zarododi.WindowsObjectFactory";
constexpr char ServiceName[] = "com.sun.star.bridge.OleObjectFactory";

Sequence<rtl::OUString> names(const char* name)
{
    const rtl::OUString text = rtl::OUString::createFromAscii(name);
    return Sequence<rtl::OUString>(&text, 1);
}

// The classes the factory makes, as CreateObject names them.
Sequence<rtl::OUString> providedClassNames()
{
    Sequence<rtl::OUString> result(static_cast<sal_Int32>(ProvidedWindowsClasses.size()));
    rtl::OUString* out = result.getArray();
    for (const WindowsClass& provided : ProvidedWindowsClasses)
        *out++ =
            rtl::OUString::createFromAscii((std::string(provided.library) + "." + std::string(provided.type)).c_str());
    return result;
}

// What stands for a Windows class the engine does not provide: every use raises the refusal again. (Basic would
// raise its own error over the refusal if the factory made nothing.)
class RefusedObject : public LateBoundObject
{
public:
    explicit RefusedObject(const rtl::OUString& message) : LateBoundObject("Object"), message_(message) {}

    sal_Bool SAL_CALL hasMethod(const rtl::OUString&) override { return true; }
    sal_Bool SAL_CALL hasProperty(const rtl::OUString&) override { return true; }

protected:
    std::vector<const char*> methods() const override { return {}; }
    std::vector<const char*> properties() const override { return {}; }
    Any call(const rtl::OUString&, const Arguments&) override { Fail(429, message_); }
    Any read(const rtl::OUString&) override { Fail(429, message_); }
    void write(const rtl::OUString&, const Any&) override { Fail(429, message_); }

private:
    rtl::OUString message_;
};

// "Class|Module|Line" refused: error 429 as Excel gives it for a class it cannot make, naming what and where.
css::uno::Reference<css::uno::XInterface> refused(const rtl::OUString& description)
{
    sal_Int32 index = 0;
    const rtl::OUString windowsClass = description.getToken(0, '|', index);
    const rtl::OUString module = index >= 0 ? description.getToken(0, '|', index) : rtl::OUString();
    const rtl::OUString line = index >= 0 ? description.getToken(0, '|', index) : rtl::OUString();
    const rtl::OUString message = "ActiveX component can't create object: the Windows class " + windowsClass +
                                  " is not available to the LibreOffice engine (module " + module + ", line " + line +
                                  ")";
    RaiseVbaError(429, message);
    return static_cast<cppu::OWeakObject*>(new RefusedObject(message));
}

class WindowsObjectFactory : public cppu::WeakImplHelper2<css::lang::XMultiServiceFactory, css::lang::XServiceInfo>
{
public:
    css::uno::Reference<css::uno::XInterface> SAL_CALL createInstance(const rtl::OUString& name) override
    {
        const rtl::OString ascii = rtl::OUStringToOString(name, RTL_TEXTENCODING_UTF8);
        const WindowsClass* provided = ProvidedWindowsClass(std::string_view(ascii.getStr(), ascii.getLength()));
        if (provided && provided->type == "Dictionary")
            return static_cast<cppu::OWeakObject*>(new ScriptingDictionary);
        if (provided && provided->type == "RegExp")
            return static_cast<cppu::OWeakObject*>(new VbScriptRegExp);
        if (provided && provided->type == "FileSystemObject")
            return static_cast<cppu::OWeakObject*>(new ScriptingFileSystem);
        if (name.startsWith(rtl::OUString::createFromAscii(std::string(RefusedClassPrefix).c_str())))
            return refused(name.copy(static_cast<sal_Int32>(RefusedClassPrefix.size())));
        return {};
    }
    css::uno::Reference<css::uno::XInterface> SAL_CALL createInstanceWithArguments(const rtl::OUString& name,
                                                                                   const Sequence<Any>&) override
    {
        return createInstance(name);
    }
    Sequence<rtl::OUString> SAL_CALL getAvailableServiceNames() override { return providedClassNames(); }

    rtl::OUString SAL_CALL getImplementationName() override { return ImplementationName; }
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override { return cppu::supportsService(this, name); }
    Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override { return names(ServiceName); }
};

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
    if (std::strcmp(implementationName, ImplementationName) != 0)
        return nullptr;
    css::uno::Reference<css::lang::XSingleComponentFactory> factory = cppu::createSingleComponentFactory(
        createFactory, rtl::OUString::createFromAscii(ImplementationName), names(ServiceName));
    factory->acquire();
    return factory.get();
}
