#pragma once

#include "automation/Office.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarododi::fake {

// A VBA module of a fake workbook.
struct FakeModule
{
    std::string name;
    int type = StandardModuleType;
    std::string text; // the source, lines broken by CR LF or LF
};

// What the fake engine knows of a workbook file.
struct FakeWorkbook
{
    WorkbookProperties properties;
    std::vector<FakeModule> modules;
    std::string content; // stands for the sheets: what a macro changed, what a save wrote
};

// The failure of every compile check of the fake engine.
inline constexpr const char* FakeCannotTellWhatCompiles = "The fake engine cannot tell which modules compile";

// A save: the path the saved workbook was opened from, the target, the format.
struct FakeSave
{
    std::string workbook;
    std::string target;
    SaveFormat format;
};

// What a fake macro does besides being recorded: the session it runs in, its arguments.
using FakeMacro = std::function<void(OfficeSession& session, const MacroArguments& arguments)>;

// An in-memory office for unit tests, over a map of workbook files. Every operation is recorded as a line of the
// operation's name and its arguments, workbooks by their paths:
//   start
//   open /lib/L.xlsm
//   run /lib/L.xlsm Module1.M 1 omitted
//   saveAs /src/a.xls /out/a.xls
//   quit
// Any operation can be made to fail, and the start refused. A run fails as a library without the macro does
// unless a standard module of the library has a Sub of that name; compileCheck gives what `compiled` holds for
// the workbook's path and fails as an engine that cannot tell for any other.
class FakeEngine : public Office
{
public:
    std::unique_ptr<OfficeSession> start() override;
    void abortOnThread(std::thread::id) override {}

    void addFile(const std::string& path, FakeWorkbook workbook = {}) { files[path] = std::move(workbook); }
    // Every recorded line that begins with the prefix raises Error(message) (the line is still recorded).
    void failOn(const std::string& linePrefix, const std::string& message) { failures[linePrefix] = message; }

    std::map<std::string, FakeWorkbook> files; // what the engine can open, by path; saves write here
    std::map<std::string, std::string> failures;
    std::map<std::string, std::vector<ModuleCompilation>> compiled;
    std::string refusal; // when set, start raises OfficeUnavailable with it
    FakeMacro macro;
    std::vector<std::string> log;
    std::vector<MacroName> macrosRun; // as the runs got them
    std::vector<FakeSave> saves;
    int sessionsStarted = 0;
    int sessionsRunning = 0; // started and not (successfully) quit
};

} // namespace zarododi::fake
