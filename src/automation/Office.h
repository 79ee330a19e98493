#pragma once

// The office as the program uses it: a few operations of our own, typed, that every engine implements its own way
// (LibreOffice through UNO, Excel through COM, the unit tests' fake in memory). Nothing above the engines names a
// member of Excel's object model.

#include "automation/MacroArguments.h"
#include "automation/MacroNames.h"
#include "automation/ModuleTypes.h"
#include "core/Error.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zarododi {

// Raised when an engine's office program cannot be started (not installed, or set up wrongly), with the reason in
// the words of that engine; front ends show it as it is.
class OfficeUnavailable : public Error
{
public:
    using Error::Error;
};

// A workbook opened in a session: 1 for the first one opened, 2 for the next, ...
using WorkbookId = int;

// The file format a workbook is saved in. Values are Excel's numbers for them.
enum class SaveFormat : int {
    Own = 0, // the format the target's extension names, else the workbook's own
    Xls = 56,
    Xlsx = 51,
    Xlsm = 52,
    Xlsb = 50,
    Ods = 60,
};

// One module of a workbook's VBA project, as Excel's VBA editor lists it.
struct LibraryModule
{
    std::string name;
    int type = StandardModuleType;
    std::string text; // lines broken by CR LF
};

// The document properties of a workbook that the program shows and edits.
struct WorkbookProperties
{
    std::string title;
    std::string author;
    std::string comments;
};

// What the engine adjusted in its loaded copy of a module to run it as Excel does.
struct CompileNote
{
    int line = 0;
    std::string text;
};

// Whether one module of a workbook's VBA project compiles.
struct ModuleCompilation
{
    std::string module;
    bool compiles = true;
    int line = 0; // where a module that does not compile fails, as the VBA editor counts lines; 0 when not known
    std::vector<CompileNote> notes;
};

// One instance of the office, with the workbooks it opened. Every operation raises Error with the engine's text
// when it fails. The session ends with quit(); a session destroyed without it ends its instance all the same.
class OfficeSession
{
public:
    virtual ~OfficeSession() = default;

    // Opens the workbook with the office's alerts off and its windows hidden; it becomes the active workbook.
    virtual WorkbookId openHidden(const std::string& path) = 0;
    // The workbook at a position (from 1) of the office's open workbooks: those opened, in order, as a macro left
    // them (a workbook it closed leaves the list, one it opened joins at the end). Raises the engine's Error when
    // there is none at the position.
    virtual WorkbookId workbookAt(int position) = 0;
    // Runs the macro of the library workbook with the arguments; raises Error with the macro's failure text, or
    // MacroNotFoundMessage when the library has no such macro.
    virtual void runMacro(WorkbookId library, const MacroName& macro, const MacroArguments& arguments) = 0;
    // Saves the workbook under the path; returns the engine's note on how the result differs from what Excel
    // would have saved, empty when it does not.
    virtual std::string saveAs(WorkbookId workbook, const std::string& path, SaveFormat format = SaveFormat::Own) = 0;
    // Closes the workbook without saving it.
    virtual void close(WorkbookId workbook) = 0;
    // The modules of the workbook's VBA project in project order.
    virtual std::vector<LibraryModule> modules(WorkbookId workbook) = 0;
    virtual WorkbookProperties properties(WorkbookId workbook) = 0;
    virtual void setProperties(WorkbookId workbook, const WorkbookProperties& properties) = 0;
    // Which modules of the workbook's VBA project compile, in project order, the library made ready to run first.
    // An engine that cannot tell (Excel compiles a module only when a macro of it runs) raises Error.
    virtual std::vector<ModuleCompilation> compileCheck(WorkbookId workbook) = 0;
    // Ends the instance; its workbooks are closed without saving.
    virtual void quit() = 0;
};

// An office engine: starts sessions, on several threads at once, each session used on one thread.
class Office
{
public:
    virtual ~Office() = default;

    // A new instance of the office; raises OfficeUnavailable when the office cannot be started.
    virtual std::unique_ptr<OfficeSession> start() = 0;
    // Makes what the sessions started on the thread are doing give up at once: an office call under way there
    // then fails soon. A run uses it to stop a workbook that overran its time.
    virtual void abortOnThread(std::thread::id thread) = 0;
};

} // namespace zarododi
