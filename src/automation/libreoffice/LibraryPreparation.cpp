/*
 * Rewrites the modules of a loaded workbook's VBA library so that LibreOffice compiles them as
 * Excel would. Each module's text passes in a fixed order through restoring, conditional
 * compilation, parser adaptation and Windows object adaptation, and is stored back only if its
 * lines changed. A last step then works on the library as a whole. Notes gathered on the way go
 * back to the caller; an Error from any stage ends the preparation.
 */
#include "automation/libreoffice/LibraryPreparation.h"

#include "automation/libreoffice/DocumentBasic.h"
#include "automation/libreoffice/ModuleText.h"
#include "automation/libreoffice/UnoSupport.h"
#include "automation/libreoffice/WindowsObjectsAdaptation.h"
#include "automation/libreoffice/WorksheetFunctionErrors.h"
#include "core/Error.h"
#include "vba/SourceAdaptation.h"

namespace zarododi::lo {

namespace {

using vba::AdaptationNote;
using vba::AdaptedSource;
using vba::DirectiveNote;
using vba::ResolvedSource;

// The module's text as Excel compiles it; the lines the office put at the top pass unchanged, and line numbers in
// errors count from the first line the VBA editor shows.
std::string preparedText(const std::string& module, const std::string& officeSource,
                         const CompilationArguments& arguments, const std::vector<std::string>& classModules,
                         std::vector<PreparationNote>& notes)
{
    const std::vector<std::string> lines = SplitLines(officeSource);
    const std::size_t headerLines = lines.size() - EditorLines(officeSource).size();
    std::string header, code;
    for (std::size_t i = 0; i < lines.size(); ++i)
        (i < headerLines ? header : code) += lines[i] + "\n";
    // Declared outside the try because the second stage reads it; the two stages have separate
    // handlers so that the message tells which one failed.
    ResolvedSource resolved;
    try {
        resolved = vba::ResolveConditionalCompilation(vba::RestoreImportCommentedLines(code), arguments);
    } catch (const Error& e) {
        throw Error("The conditional compilation of module '" + module + "' fails. " + e.what());
    }
    for (const DirectiveNote& note : resolved.notes)
        notes.push_back({module, note.line, note.text});
    try {
        AdaptedSource adapted = vba::AdaptToOfficeParser(resolved.text);
        for (const AdaptationNote& note : adapted.notes)
            notes.push_back({module, note.line, note.text});
        return header + AdaptWindowsObjects(module, adapted.text, classModules).text;
    } catch (const Error& e) {
        throw Error("Module '" + module + "' cannot run in LibreOffice as it runs in Excel. " + e.what());
    }
}

} // namespace

std::vector<PreparationNote> PrepareLoadedLibrary(const css::uno::Reference<css::lang::XComponent>& document,
                                                  const CompilationArguments& arguments)
{
    std::vector<PreparationNote> notes;
    const VbaLibrary library = VbaLibraryOf(document);
    if (!library.exists())
        return notes;
    // Collected in full before any module is rewritten, since a module may use a class that comes
    // later in the list.
    std::vector<std::string> classModules;
    for (const std::string& module : library.moduleNames())
        if (library.excelType(module) == ClassModuleType)
            classModules.push_back(module);
    for (const std::string& module : library.moduleNames()) {
        const std::string source = library.source(module);
        // The prepared text ends its lines with LF, so the comparison goes by lines: a module that
        // differs only in its line breaks is not written back.
        const std::string prepared = preparedText(module, source, arguments, classModules, notes);
        // replaceByName keeps the module's info (its type) and only sets the text.
        if (SplitLines(prepared) != SplitLines(source))
            library.modules->replaceByName(ToOUString(module), css::uno::Any(ToOUString(prepared)));
    }
    RouteWorksheetFunctionErrors(library);
    return notes;
}

} // namespace zarododi::lo
