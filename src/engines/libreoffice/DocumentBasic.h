#pragma once

// Access to the Basic (VBA) modules of a loaded document.

#include "automation/ModuleTypes.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/vba/XVBACompatibility.hpp>

#include <map>
#include <string>
#include <vector>

namespace zarododi::lo {

// The module library of a document's VBA project.
struct VbaLibrary
{
    std::string name;                                            // the VBA project's name, e.g. "VBAProject"
    css::uno::Reference<css::container::XNameContainer> modules; // empty when the document has none

    bool exists() const { return modules.is(); }
    std::vector<std::string> moduleNames() const; // in the order the office keeps them
    std::string source(const std::string& module) const;
    int excelType(const std::string& module) const;
    // The module's real name when a module of that name (letter case ignored) exists, else empty.
    std::string findModule(const std::string& name) const;
};

css::uno::Reference<css::script::XLibraryContainer>
BasicLibrariesOf(const css::uno::Reference<css::lang::XComponent>& document);

// Switches the document's Basic to VBA compatibility; the document becomes the active workbook for VBA code.
void EnableVbaMode(const css::uno::Reference<css::lang::XComponent>& document);
// The switch of the document's Basic to VBA compatibility, to be kept for the document's life:
// setVBACompatibilityMode(true) on it does what EnableVbaMode does.
css::uno::Reference<css::script::vba::XVBACompatibility>
VbaModeSwitchOf(const css::uno::Reference<css::lang::XComponent>& document);

// The VBA project library of the document (the library named by the project, else "Standard"), loaded.
VbaLibrary VbaLibraryOf(const css::uno::Reference<css::lang::XComponent>& document);

// Inserts a module into a module library, with its module info (a class module or a standard one) where the
// library keeps module infos, as a VBA project's does: without it the office writes no project, or fails to store
// the document.
void InsertModule(const css::uno::Reference<css::container::XNameContainer>& modules, const std::string& name,
                  const std::string& code, bool classModule = false);

// Adds a module to the document's VBA project, made with the name "VBAProject" when the document has none: with
// its module info, without which the office writes no project, or fails to store the document.
void AddVbaModule(const css::uno::Reference<css::lang::XComponent>& document, const std::string& name,
                  const std::string& code, bool classModule = false);

// The text of every module of the document's VBA project by name, as the office holds it now.
std::map<std::string, std::string> ModuleTextsOf(const css::uno::Reference<css::lang::XComponent>& document);
// The same for the library of a document's VBA project (VbaLibraryOf).
std::map<std::string, std::string> ModuleTextsOf(const VbaLibrary& library);

} // namespace zarododi::lo
