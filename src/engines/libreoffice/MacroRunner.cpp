// Application.Run: a library macro is called through a small generated module (the "trampoline",
// CallingModule.h).
#include "automation/MacroNames.h"
#include "core/PathRules.h"
#include "engines/libreoffice/CallingModule.h"
#include "engines/libreoffice/CompileCheck.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/KeptLibrary.h"
#include "engines/libreoffice/LibraryPreparation.h"
#include "engines/libreoffice/OfficeErrorText.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "engines/libreoffice/OwnDocumentCommands.h"
#include "engines/libreoffice/ProjectModules.h"
#include "engines/libreoffice/UnoSupport.h"
#include "formats/VbaProjectFile.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>

#include <atomic>
#include <cctype>
#include <functional>

namespace zarododi::lo {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

struct MacroTarget
{
    OfficeInstance::Document document;
    std::string path;
    std::shared_ptr<LibraryRunState> state; // its library looked up
    std::string module;
    std::string procedure;
};

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::vector<ProjectModule>& projectModules(LibraryRunState& state, const std::string& path)
{
    if (!state.projectModules)
        state.projectModules = ProjectModulesOf(*state.library, path);
    return *state.projectModules;
}

// The office's module that holds the procedure: the named one, or the first in the project's order that declares it.
std::string findModule(LibraryRunState& state, const std::string& path, const std::string& module,
                       const std::string& procedure)
{
    const std::string key = lowerCase(module) + "." + lowerCase(procedure);
    if (const auto known = state.moduleOfProcedure.find(key); known != state.moduleOfProcedure.end())
        return known->second;
    const VbaLibrary& library = *state.library;
    const std::string found = ModuleToRun(projectModules(state, path), module, procedure, [&](const std::string& name) {
        const std::string loaded = library.findModule(name);
        return loaded.empty() ? std::optional<std::string>() : std::optional<std::string>(library.source(loaded));
    });
    return state.moduleOfProcedure[key] = found.empty() ? found : library.findModule(found);
}

std::string unusedModuleName(const VbaLibrary& library)
{
    static std::atomic<unsigned> counter{0};
    for (;;) {
        std::string name = "ZzRunner" + std::to_string(++counter);
        if (library.findModule(name).empty())
            return name;
    }
}

Any toAny(const Variant& value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
        return Any();
    case Variant::Kind::Bool:
        return Any(value.toBool());
    case Variant::Kind::Int32:
        return Any(sal_Int32(value.toInt()));
    case Variant::Kind::Double:
        return Any(value.toDouble());
    case Variant::Kind::String:
        return Any(ToOUString(value.toString()));
    default:
        throw Error("Type mismatch");
    }
}

// The error raised for a failure the trampoline reports as "<number>:<description>": Excel-like, the
// description without trailing blanks and full stops.
std::string macroErrorText(const std::string& report)
{
    const auto colon = report.find(':');
    const std::string number = report.substr(0, colon);
    std::string description = colon == std::string::npos ? std::string() : OfficeErrorText(report.substr(colon + 1));
    while (!description.empty() && (description.back() == ' ' || description.back() == '.' ||
                                    description.back() == '\n' || description.back() == '\r'))
        description.pop_back();
    // Basic's error 1 is an exception of the office itself; newer offices pass it on without its text.
    if (description.empty() && number == "1")
        return OfficeExceptionWithoutReasonMessage;
    if (description.empty())
        return "Run-time error '" + number + "'";
    return description;
}

// Runs the procedure with the arguments and returns the trampoline's answer; documents are the open workbooks' and
// watched tells which of them to look at. beforeMacro runs once the library is known to compile, just before the
// macro (nothing runs, and the report is empty, when it does not compile). With keepCaller the generated module
// stays in the library for the next call, and is only rewritten when that call needs other text.
CallAnswer runThroughTrampoline(const MacroTarget& target, const std::vector<Variant>& arguments,
                                const std::vector<OfficeInstance::Document>& documents,
                                const std::vector<bool>& watched, bool keepCaller,
                                const std::function<void()>& beforeMacro)
{
    // Trailing omitted arguments are left out; the others become blank positions of the call.
    std::size_t count = arguments.size();
    while (count > 0 && arguments[count - 1].isOmitted())
        --count;
    std::string parameters, callList;
    Sequence<Any> documentValues(static_cast<sal_Int32>(documents.size()));
    Sequence<sal_Bool> watchedValues(static_cast<sal_Int32>(watched.size()));
    for (std::size_t i = 0; i < documents.size(); ++i) {
        documentValues.getArray()[i] <<= documents[i];
        watchedValues.getArray()[i] = watched[i];
    }
    std::vector<Any> values{Any(documentValues), Any(watchedValues)};
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            callList += ", ";
        if (arguments[i].isOmitted())
            continue;
        const std::string name = "a" + std::to_string(i + 1);
        parameters += (values.size() == 2 ? "" : ", ") + name;
        callList += name;
        values.push_back(toAny(arguments[i]));
    }
    const std::string source = CallingModuleSource(target.module, target.procedure, parameters, callList);

    LibraryRunState& state = *target.state;
    const VbaLibrary& library = *state.library;
    if (state.callerSource != source) {
        if (state.callerModule.empty()) {
            state.callerModule = unusedModuleName(library);
            // With a module info the document can still be stored while the module is there.
            InsertModule(library.modules, state.callerModule, source);
        } else {
            library.modules->replaceByName(ToOUString(state.callerModule), Any(ToOUString(source)));
            state.callerScripts.clear();
        }
        state.callerSource = source; // changing a module leaves the document unmodified: only macros modify it
    }
    try {
        auto invoke = [&](const char* function, const std::vector<Any>& with) {
            auto& script = state.callerScripts[function];
            if (!script.is()) {
                Reference<css::script::provider::XScriptProviderSupplier> supplier(target.document, UNO_QUERY_THROW);
                script = supplier->getScriptProvider()->getScript(ToOUString("vnd.sun.star.script:" + library.name +
                                                                             "." + state.callerModule + "." + function +
                                                                             "?language=Basic&location=document"));
            }
            Sequence<sal_Int16> outIndex;
            Sequence<Any> outValues;
            rtl::OUString report;
            script->invoke(ToSequence(with), outIndex, outValues) >>= report;
            return ToUtf8(report);
        };
        // A library that does not compile must not meet a shown view: the office then goes down on the error.
        if (invoke(ProbeFunction, {}).empty()) {
            RemoveCallingModule(state);
            return {};
        }
        beforeMacro();
        CallAnswer answer = ParseCallAnswer(invoke(CallFunction, values), documents.size());
        if (answer.report.empty())
            answer.report = invoke(ProbeFunction, {}); // answers only when the library compiles: the macro used End
        if (!keepCaller)
            RemoveCallingModule(state);
        return answer;
    } catch (...) {
        try {
            RemoveCallingModule(state);
        } catch (const css::uno::Exception&) {
            // the library is never stored by a run; a leftover module goes with the document
        }
        throw;
    }
}

} // namespace

const std::vector<PreparationNote>& OfficeInstance::prepareToRun(WorkbookId id)
{
    Workbook& w = entry(id);
    restoreAsLoaded(w); // a library prepared by earlier runs is not what its file holds
    return prepare(w);
}

const std::vector<PreparationNote>& OfficeInstance::prepare(Workbook& w)
{
    LibraryRunState& state = *w.run;
    if (state.prepared)
        return state.preparationNotes;
    guard([&] {
        w.codeSteady = false; // the preparation rewrites modules
        const std::optional<formats::VbaProject> project = formats::ReadVbaProject(w.path);
        DefaultMembers defaultMembers;
        if (project)
            for (const formats::VbaProjectModule& module : project->modules)
                if (!module.defaultMember.empty())
                    defaultMembers.emplace_back(module.name, module.defaultMember);
        state.preparationNotes = PrepareLoadedLibrary(
            w.document, project ? project->compilationArguments : CompilationArguments{}, defaultMembers);
        state.prepared = true;
        // What was looked up in the library before goes: the preparation may change which procedures it has.
        state.projectModules.reset();
        state.moduleOfProcedure.clear();
        state.library = VbaLibraryOf(w.document);
        state.preparedModules.clear();
        if (pool_->options().keepLibrary && state.library->exists())
            for (const std::string& module : state.library->moduleNames())
                if (module != state.callerModule)
                    state.preparedModules.emplace_back(module, state.library->source(module));
    });
    return state.preparationNotes;
}

void OfficeInstance::run(WorkbookId library, const MacroName& macro, const MacroArguments& arguments)
{
    checkLive();
    macroRan_ = true;
    Workbook& w = entry(library);
    const std::string reference = MacroReference(w.path, macro.text());
    // Nothing but a procedure name, or module and procedure, may reach the generated source.
    if (!IsValidMacroName(macro.text()))
        throw Error(MacroNotFoundMessage(reference));
    for (const Variant& argument : arguments)
        if (argument.kind() == Variant::Kind::Object)
            throw Error("Type mismatch");

    MacroTarget target;
    listedCurrent_ = false; // the macro may open and close documents
    guard([&] {
        // The library is made ready to compile as Excel compiles it before its macros are looked up.
        prepare(w);
        LibraryRunState& state = *w.run;
        if (!state.library)
            state.library = VbaLibraryOf(w.document);
        if (!state.library->exists())
            return;
        const std::string found = findModule(state, w.path, macro.module, macro.procedure);
        if (found.empty())
            return;
        w.ranFrom = true;
        target = {w.document, w.path, w.run, found, macro.procedure};
    });
    if (!target.document.is())
        throw Error(MacroNotFoundMessage(reference));

    // The trampoline looks at the code of the workbooks whose code is known to be as loaded; the others' code may
    // have changed, and is compared with what was loaded when the workbook is saved.
    std::vector<Document> documents;
    std::vector<WorkbookId> ids;
    std::vector<bool> watched;
    for (Workbook& w : workbooks_) {
        documents.push_back(w.document);
        ids.push_back(w.id);
        watched.push_back(w.codeSteady);
        w.codeSteady = false; // until the trampoline tells otherwise
    }
    bool saveAsked = false;
    const CallAnswer answer = guard([&] {
        LibraryRunState& state = *target.state;
        if (!state.ownCommands)
            state.ownCommands = std::make_unique<OwnDocumentCommands>(target.document);
        OwnDocumentCommands& own = *state.ownCommands;
        own.forget();
        CallAnswer called;
        try {
            called = runThroughTrampoline(target, arguments, documents, watched, pool_->options().keepLibrary,
                                          [&] { showViewsForMacro(); });
        } catch (...) {
            endMacroViews();
            throw;
        }
        endMacroViews();
        saveAsked = own.saveAsked();
        if (own.closeAsked()) {
            // Excel ends the macro at the close: an error raised by what ran after it does not count.
            closeAfterMacro(target.document);
            called.report = SucceededReport;
            called.sameDocuments = false;
        }
        return called;
    });
    if (answer.sameDocuments) {
        // The office holds just the workbooks it held before: the list stands, and is what the office holds.
        listed_ = documents;
        listedCurrent_ = true;
    } else {
        bounded(pool_->options().answerSeconds, [&] { syncWorkbooks(); });
    }
    for (std::size_t i = 0; i < answer.sameCode.size(); ++i)
        if (answer.sameCode[i])
            for (Workbook& w : workbooks_)
                if (w.id == ids[i])
                    w.codeSteady = watched[i];
    const std::string& report = answer.report;
    if (saveAsked)
        throw Error(OwnSaveRefusedText(target.path));
    const std::string failed = FailedReport;
    if (report.rfind(failed, 0) == 0)
        throw Error(macroErrorText(report.substr(failed.size())));
    if (report != SucceededReport) {
        const std::string where = guard([&] { return DescribeCompileFailure(CheckModulesCompile(target.document)); });
        throw Error("The macro '" + reference + "' cannot be run because the VBA code of its library does not compile" +
                    (where.empty() ? std::string() : ": " + where));
    }
}

} // namespace zarododi::lo
