/*
 * Finds, reads and extends the Basic modules of a loaded document through the office's library
 * container. Reading starts at VbaLibraryOf, which picks the project's library, loads it and wraps
 * it in a VbaLibrary; the methods of that struct ask the office anew on each call, so they see
 * later changes. Writing goes through AddVbaModule, which readies the mode, the project name and
 * the library in that order before InsertModule puts the text in.
 */
#include "engines/libreoffice/DocumentBasic.h"
#include "core/PathRules.h"

#include "engines/libreoffice/UnoSupport.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/script/ModuleInfo.hpp>
#include <com/sun/star/script/ModuleType.hpp>
#include <com/sun/star/script/vba/XVBACompatibility.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

Reference<css::script::XLibraryContainer> BasicLibrariesOf(const Reference<css::lang::XComponent>& document)
{
    // Both queries throw when the interface is missing, so callers get a usable container or an
    // exception, not an empty reference.
    Reference<css::beans::XPropertySet> properties(document, UNO_QUERY_THROW);
    return Reference<css::script::XLibraryContainer>(properties->getPropertyValue("BasicLibraries"), UNO_QUERY_THROW);
}

void EnableVbaMode(const Reference<css::lang::XComponent>& document)
{
    VbaModeSwitchOf(document)->setVBACompatibilityMode(true);
}

Reference<css::script::vba::XVBACompatibility> VbaModeSwitchOf(const Reference<css::lang::XComponent>& document)
{
    return Reference<css::script::vba::XVBACompatibility>(BasicLibrariesOf(document), UNO_QUERY_THROW);
}

VbaLibrary VbaLibraryOf(const Reference<css::lang::XComponent>& document)
{
    VbaLibrary library;
    const auto libraries = BasicLibrariesOf(document);
    // Queried without throwing: a container that has no VBA interface still yields its "Standard"
    // library below.
    Reference<css::script::vba::XVBACompatibility> vba(libraries, UNO_QUERY);
    rtl::OUString name = vba.is() ? vba->getProjectName() : rtl::OUString();
    if (name.isEmpty() || !libraries->hasByName(name))
        name = "Standard";
    // Neither the project's library nor "Standard" is there: the result keeps an empty name and an
    // empty reference, so exists() is false.
    if (!libraries->hasByName(name))
        return library;
    // Has to come before the modules are handed out, since a library's elements can be used only
    // once it is loaded.
    if (!libraries->isLibraryLoaded(name))
        libraries->loadLibrary(name);
    library.name = ToUtf8(name);
    library.modules.set(libraries->getByName(name), UNO_QUERY);
    return library;
}

std::vector<std::string> VbaLibrary::moduleNames() const
{
    std::vector<std::string> names;
    if (!modules.is())
        return names;
    const auto elements = modules->getElementNames();
    for (sal_Int32 i = 0; i < elements.getLength(); ++i)
        names.push_back(ToUtf8(elements[i]));
    return names;
}

// Needs a library that exists() and the module's exact name, as moduleNames or findModule gives
// it; the container throws for a name it does not hold.
std::string VbaLibrary::source(const std::string& module) const
{
    rtl::OUString text;
    modules->getByName(ToOUString(module)) >>= text;
    return ToUtf8(text);
}

int VbaLibrary::excelType(const std::string& module) const
{
    Reference<css::script::vba::XVBAModuleInfo> info(modules, UNO_QUERY);
    const rtl::OUString name = ToOUString(module);
    // hasModuleInfo is asked first because getModuleInfo throws for a module without an entry.
    if (!info.is() || !info->hasModuleInfo(name))
        return StandardModuleType; // a plain Basic module
    switch (info->getModuleInfo(name).ModuleType) {
    case css::script::ModuleType::CLASS:
        return ClassModuleType;
    case css::script::ModuleType::FORM:
        return FormModuleType;
    case css::script::ModuleType::DOCUMENT:
        return DocumentModuleType;
    default:
        return StandardModuleType;
    }
}

void InsertModule(const Reference<css::container::XNameContainer>& modules, const std::string& name,
                  const std::string& code, bool classModule)
{
    // insertByName throws when the name is already taken, so a duplicate changes neither the text
    // nor the module info.
    modules->insertByName(ToOUString(name), css::uno::Any(ToOUString(code)));
    Reference<css::script::vba::XVBAModuleInfo> infos(modules, css::uno::UNO_QUERY);
    if (!infos.is())
        return;
    css::script::ModuleInfo info;
    info.ModuleType = classModule ? css::script::ModuleType::CLASS : css::script::ModuleType::NORMAL;
    infos->insertModuleInfo(ToOUString(name), info);
}

void AddVbaModule(const Reference<css::lang::XComponent>& document, const std::string& name, const std::string& code,
                  bool classModule)
{
    const auto libraries = BasicLibrariesOf(document);
    Reference<css::script::vba::XVBACompatibility> vba(libraries, UNO_QUERY_THROW);
    vba->setVBACompatibilityMode(true);
    // An unnamed project and one called "Standard" both become "VBAProject"; another name is kept.
    if (vba->getProjectName().isEmpty() || vba->getProjectName() == "Standard")
        vba->setProjectName("VBAProject");
    // Read back after the possible renaming, so that the library found or created here bears the
    // project's name, which is how VbaLibraryOf finds it later.
    const rtl::OUString project = vba->getProjectName();
    if (!libraries->hasByName(project))
        libraries->createLibrary(project);
    if (!libraries->isLibraryLoaded(project))
        libraries->loadLibrary(project);
    InsertModule(Reference<css::container::XNameContainer>(libraries->getByName(project), UNO_QUERY_THROW), name, code,
                 classModule);
}

std::map<std::string, std::string> ModuleTextsOf(const Reference<css::lang::XComponent>& document)
{
    return ModuleTextsOf(VbaLibraryOf(document));
}

std::map<std::string, std::string> ModuleTextsOf(const VbaLibrary& library)
{
    // The map sorts by name, so the office's module order is lost; take moduleNames where order
    // matters. A missing library gives an empty map.
    std::map<std::string, std::string> texts;
    for (const std::string& module : library.moduleNames())
        texts[module] = library.source(module);
    return texts;
}

std::string VbaLibrary::findModule(const std::string& name) const
{
    // Returns the office's own spelling, which source and excelType need: asked for "module1", it
    // gives "Module1" when that is the module's name.
    for (const std::string& module : moduleNames())
        if (SameTextIgnoringCase(module, name))
            return module;
    return {};
}

} // namespace zarododi::lo
