/*
 * Carries out the operations of an office session on one OfficeInstance. Opening, running, closing
 * and quitting go straight to the instance, and saving goes through SaveWorkbookAs. Work on the
 * document itself runs inside the instance's guard, and its results leave as plain strings and
 * structs.
 */
#include "engines/libreoffice/LibreOfficeSession.h"

#include "core/PathRules.h"
#include "engines/libreoffice/CompileCheck.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/ProjectModules.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookSaving.h"
#include "vba/VbaLexer.h"

namespace zarododi::lo {

namespace {

// The module's lines joined by CR LF, as the VBA editor gives them.
std::string editorText(const std::string& source)
{
    // The break goes before each line but the first, so the text does not end in one: the lines
    // "A" and "B" give "A", CR LF, "B".
    std::string text;
    bool first = true;
    for (const std::string& line : SplitLines(source)) {
        if (!first)
            text += "\r\n";
        text += line;
        first = false;
    }
    return text;
}

} // namespace

WorkbookId LibreOfficeSession::openHidden(const std::string& path)
{
    // The office is headless: every workbook is hidden and no alert is ever shown.
    return instance_->open(path);
}

WorkbookId LibreOfficeSession::workbookAt(int position)
{
    return instance_->workbook(position);
}

void LibreOfficeSession::runMacro(WorkbookId library, const MacroName& macro, const MacroArguments& arguments)
{
    instance_->run(library, macro, arguments);
}

std::string LibreOfficeSession::saveAs(WorkbookId workbook, const std::string& path, SaveFormat format)
{
    return SaveWorkbookAs(*instance_, workbook, path, format);
}

void LibreOfficeSession::close(WorkbookId workbook)
{
    instance_->close(workbook);
}

std::vector<LibraryModule> LibreOfficeSession::modules(WorkbookId workbook)
{
    // Only the reading of the project needs the guard; the conversion below works on copies
    // already taken from the office.
    const std::vector<ProjectModule> project = instance_->guard([&] {
        const VbaLibrary library = VbaLibraryOf(instance_->document(workbook));
        return ProjectModulesOf(library, instance_->pathOf(workbook));
    });
    std::vector<LibraryModule> modules;
    modules.reserve(project.size());
    for (const ProjectModule& module : project)
        modules.push_back({module.name, module.type, editorText(module.source)});
    return modules;
}

WorkbookProperties LibreOfficeSession::properties(WorkbookId workbook)
{
    return instance_->guard([&] {
        // The getters are calls to the office too, so the values are read and converted to UTF-8
        // before the guard is left.
        const auto properties = DocumentPropertiesOf(instance_->document(workbook));
        return WorkbookProperties{ToUtf8(properties->getTitle()), ToUtf8(properties->getAuthor()),
                                  ToUtf8(properties->getDescription())};
    });
}

void LibreOfficeSession::setProperties(WorkbookId workbook, const WorkbookProperties& properties)
{
    instance_->guard([&] {
        const auto document = DocumentPropertiesOf(instance_->document(workbook));
        document->setTitle(ToOUString(properties.title));
        document->setAuthor(ToOUString(properties.author));
        document->setDescription(ToOUString(properties.comments));
        // Reached only when all three setters succeeded, as an exception from one of them skips
        // it.
        instance_->notePropertySet(workbook);
    });
}

std::vector<ModuleCompilation> LibreOfficeSession::compileCheck(WorkbookId workbook)
{
    // The library is compiled as a run compiles it: prepared first.
    const std::vector<PreparationNote> notes = instance_->prepareToRun(workbook);
    // Must follow the preparation above, or the modules would be checked with the text the office
    // loaded. That call stands outside this guard because the preparation enters the guard by
    // itself.
    const std::vector<ModuleCompileResult> results =
        instance_->guard([&] { return CheckModulesCompile(instance_->document(workbook)); });
    std::vector<ModuleCompilation> compilations;
    for (const ModuleCompileResult& result : results) {
        // A module gets its notes even when it compiles, and the module names are matched without
        // regard to case. Notes on a module that the check does not list are left out.
        ModuleCompilation compilation{result.module, result.compiles, result.line, {}};
        for (const PreparationNote& note : notes)
            if (SameTextIgnoringCase(note.module, result.module))
                compilation.notes.push_back({note.line, note.text});
        compilations.push_back(std::move(compilation));
    }
    return compilations;
}

void LibreOfficeSession::quit()
{
    instance_->quit();
}

} // namespace zarododi::lo
