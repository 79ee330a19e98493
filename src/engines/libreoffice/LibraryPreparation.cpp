/*
 * Turns the Basic modules of a loaded document into text the office can compile, in two passes
 * over the project. The first resolves each module's conditional compilation and gathers what the
 * modules declare into one ProjectConstants. The second rewrites each module with those facts, so
 * a module can use what a later one declares. Both passes append to one list of notes, those of
 * the first pass ahead of those of the second. A flag raised during the second pass decides
 * whether a module of replacement functions joins the library.
 */
#include "engines/libreoffice/LibraryPreparation.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/LackingFunctions.h"
#include "engines/libreoffice/ModuleText.h"
#include "engines/libreoffice/TimeZoneCalls.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WindowsObjectsAdaptation.h"
#include "engines/libreoffice/WorksheetFunctionErrors.h"
#include "vba/ClassDefaultMembers.h"
#include "vba/ProjectTypes.h"
#include "vba/SourceAdaptation.h"
#include "vba/VariantMembers.h"

#include <com/sun/star/script/ModuleInfo.hpp>
#include <com/sun/star/script/ModuleType.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>

namespace zarododi::lo {

namespace {

using vba::AdaptationNote;
using vba::AdaptedSource;
using vba::DirectiveNote;
using vba::ResolvedSource;

// A module's text with its conditional compilation resolved as Excel resolves it; the lines the office put at the
// top pass unchanged in `header`, and line numbers in notes and errors count from the first line the VBA editor shows.
struct ResolvedModule
{
    std::string name;
    std::string source;
    // Kept apart from the code so that no rewriting step sees it; preparedText puts it back in
    // front.
    std::string header;
    ResolvedSource resolved;
};

ResolvedModule resolvedModule(const std::string& module, const std::string& officeSource,
                              const CompilationArguments& arguments, std::vector<PreparationNote>& notes)
{
    ResolvedModule result{module, officeSource, {}, {}};
    const std::vector<std::string> lines = SplitLines(officeSource);
    const std::size_t headerLines = lines.size() - EditorLines(officeSource).size();
    std::string code;
    for (std::size_t i = 0; i < lines.size(); ++i)
        (i < headerLines ? result.header : code) += lines[i] + "\n";
    try {
        // The commented-out lines are given back first, so that the directives are resolved on the
        // text with those lines in it.
        result.resolved = vba::ResolveConditionalCompilation(vba::RestoreImportCommentedLines(code), arguments);
    } catch (const Error& e) {
        throw Error("The conditional compilation of module '" + module + "' fails. " + e.what());
    }
    for (const DirectiveNote& note : result.resolved.notes)
        notes.push_back({module, note.line, note.text});
    return result;
}

// The module's text as Excel compiles it, given the Enums the project's modules declare for all of them.
std::string preparedText(const ResolvedModule& module, const vba::ProjectConstants& projectConstants,
                         const std::vector<std::string>& classModules, std::vector<PreparationNote>& notes,
                         bool& routedLacking)
{
    try {
        // Each step below works on the text the step before it returned, and its line numbers go
        // into the notes unchanged. A step that added or removed lines would therefore shift the
        // notes of the steps after it.
        AdaptedSource adapted = vba::AdaptToOfficeParser(module.resolved.text, projectConstants, module.name);
        for (const AdaptationNote& note : adapted.notes)
            notes.push_back({module.name, note.line, note.text});
        const RewrittenTimeZoneCalls zones = RewriteTimeZoneCalls(adapted.text);
        for (const int line : zones.lines)
            notes.push_back(
                {module.name, line, "a Declare of kernel32's time zone functions made a function of Basic"});
        // The flag is shared by all modules and is only ever raised here: one module that needs
        // the added functions is enough, and a later module without such calls must not clear it.
        routedLacking = routedLacking || !zones.lines.empty();
        // Routed calls leave no note; they show only in the flag.
        const RoutedLackingCalls routed = RouteLackingFunctionCalls(module.name, zones.text);
        routedLacking = routedLacking || routed.routed;
        // after the Windows objects' assignments are handed to them, which name the Variant before a dot
        std::vector<std::string> lines = SplitLines(AdaptWindowsObjects(module.name, routed.text, classModules).text);
        std::vector<AdaptationNote> reached;
        vba::ReachMembersOfVariantsThroughAFunction(lines, reached);
        for (const AdaptationNote& note : reached)
            notes.push_back({module.name, note.line, note.text});
        routedLacking = routedLacking || !reached.empty();
        // The header returns in front of the rewritten lines, so the module keeps the office's
        // lines at its top and the editor's line numbers still hold.
        std::string text = module.header;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    } catch (const Error& e) {
        throw Error("Module '" + module.name + "' cannot run in LibreOffice as it runs in Excel. " + e.what());
    }
}

// Adds the module of the functions that calls of functions the office lacks are routed to.
void addLackingFunctionsModule(const VbaLibrary& library)
{
    const rtl::OUString name = ToOUString(LackingFunctionsModuleName);
    const css::uno::Any text(ToOUString(LackingFunctionsModule()));
    // A name container refuses to insert a name it already holds, so a module of this name gets
    // its text replaced and keeps its info.
    if (library.modules->hasByName(name)) {
        library.modules->replaceByName(name, text);
        return;
    }
    library.modules->insertByName(name, text);
    // UNO_QUERY gives an empty reference when the container does not offer module infos; the
    // module then stays without one instead of the call failing.
    css::uno::Reference<css::script::vba::XVBAModuleInfo> infos(library.modules, css::uno::UNO_QUERY);
    if (infos.is()) {
        css::script::ModuleInfo info;
        info.ModuleType = css::script::ModuleType::NORMAL;
        infos->insertModuleInfo(name, info);
    }
}

} // namespace

std::vector<PreparationNote> PrepareLoadedLibrary(const css::uno::Reference<css::lang::XComponent>& document,
                                                  const CompilationArguments& arguments,
                                                  const DefaultMembers& defaultMembers)
{
    std::vector<PreparationNote> notes;
    const VbaLibrary library = VbaLibraryOf(document);
    // A document without a VBA project is no error: it gives an empty list and nothing is changed.
    if (!library.exists())
        return notes;
    // Collected ahead of both passes, because the rewriting of each module is given the names of
    // all class modules, those after it included.
    std::vector<std::string> classModules;
    for (const std::string& module : library.moduleNames())
        if (library.excelType(module) == ClassModuleType)
            classModules.push_back(module);
    std::vector<ResolvedModule> modules;
    vba::ProjectConstants projectConstants;
    for (const std::string& module : library.moduleNames()) {
        // a module's name qualifies its constants ("Module1.Limit")
        projectConstants.modules.push_back(module);
        modules.push_back(resolvedModule(module, library.source(module), arguments, notes));
        // The constants gathered so far are passed in, so this module is read with the names of
        // the modules before it and its own, which was added just above. What it declares is
        // appended only afterwards.
        const vba::ProjectConstants declared = vba::PublicConstantsOf(modules.back().resolved.text, projectConstants);
        projectConstants.names.insert(projectConstants.names.end(), declared.names.begin(), declared.names.end());
        projectConstants.members.insert(projectConstants.members.end(), declared.members.begin(),
                                        declared.members.end());
        projectConstants.literals.insert(projectConstants.literals.end(), declared.literals.begin(),
                                         declared.literals.end());
        // Only procedures of standard modules are gathered for the whole project; those of a class
        // or document module are not callable by bare name from elsewhere.
        if (library.excelType(module) == StandardModuleType) {
            const std::vector<vba::ProcedureParameters> procedures =
                vba::ProceduresDeclaredIn(SplitLines(modules.back().resolved.text), module);
            projectConstants.procedures.insert(projectConstants.procedures.end(), procedures.begin(), procedures.end());
        }
        if (library.excelType(module) != ClassModuleType)
            for (vba::ProjectType& type : vba::TypesOf(module, modules.back().resolved.text))
                projectConstants.types.push_back(std::move(type));
        vba::AddEvents(projectConstants.events, vba::EventsDeclaredBy(module, modules.back().resolved.text));
        if (library.excelType(module) == ClassModuleType) {
            vba::ProjectClass facts = vba::ClassFactsOf(module, modules.back().resolved.text);
            // The workbook's declaration only fills a gap: a default member found in the source
            // stands, and of several matching entries the first wins. With the pair ("Bag",
            // "Item"), a class module "bag" without one of its own gets "Item".
            for (const auto& [name, member] : defaultMembers)
                if (facts.defaultMember.empty() && SameTextIgnoringCase(name, module))
                    facts.defaultMember = member;
            // VBA allows no public constants in a class module, so the names found there are taken
            // as its Enums.
            facts.enums = declared.names;
            facts.enumMembers = declared.members;
            projectConstants.classes.push_back(std::move(facts));
        }
        if (library.excelType(module) == ClassModuleType)
            if (const auto line = vba::VisibleTerminateLine(SplitLines(modules.back().resolved.text)))
                projectConstants.visibleTerminates.push_back({module, *line});
    }
    // From here on projectConstants is complete and no longer changes.
    bool routedLacking = false;
    for (const ResolvedModule& module : modules) {
        // The result is compared with the office's source line by line, as the rebuilt text ends
        // each line with LF whatever the source had. A module that comes out the same is not set
        // again.
        const std::string prepared = preparedText(module, projectConstants, classModules, notes, routedLacking);
        // replaceByName keeps the module's info (its type) and only sets the text.
        if (SplitLines(prepared) != SplitLines(module.source))
            library.modules->replaceByName(ToOUString(module.name), css::uno::Any(ToOUString(prepared)));
    }
    // Added after the loop, so the added module does not itself go through the rewriting.
    if (routedLacking)
        addLackingFunctionsModule(library);
    // Works on the library itself and not on the texts held here, so it must come after the new
    // texts are set. It runs even when no module was rewritten, and adds no notes.
    RouteWorksheetFunctionErrors(library);
    return notes;
}

} // namespace zarododi::lo
