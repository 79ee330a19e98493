#pragma once

#include "automation/AutomationFactory.h"
#include "automation/DispatchObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarododi::fake {

// A VBA component of a fake workbook.
struct FakeModule
{
    std::string name;
    std::int32_t type = 1; // 1 standard module, 2 class module, 3 form, 100 document module
    std::string text;      // the source, lines broken by CR LF or LF
};

// What the fake engine knows of a workbook file.
struct FakeWorkbook
{
    std::string title;
    std::string author;
    std::string comments;
    std::vector<FakeModule> modules;
    std::string content; // stands for the sheets: what a macro changed, what a save wrote
};

// One recorded member access: verb "get", "put", "call" (or "create"), the object's label, the member, the
// arguments, and the readable line made of them.
struct FakeCall
{
    std::string verb;
    std::string object;
    std::string member;
    std::vector<Variant> args;
    std::string line;
};

// A SaveAs: the path the saved workbook was opened from, the target, the file-format argument.
struct FakeSave
{
    std::string workbook;
    std::string target;
    Variant format;
};

// The macro a fake Run performs: the application it runs in, the arguments after the reference.
using FakeMacro = std::function<void(DispatchObject& application, const std::vector<Variant>& args)>;

// An in-memory "Excel.Application" for unit tests. Each created instance is a tree of dispatch objects
// (Application, Workbooks, Workbook, VBE, VBProject, VBComponents, VBComponent, CodeModule) over the
// engine's files. Every member access is recorded as a line, for example
//   create Excel.Application
//   put DisplayAlerts False
//   get Workbooks
//   call Workbooks.Open /lib/L.xlsm
//   call Run L.xlsm!M 1 omitted
//   get Workbooks 2
//   call Workbook(/src/a.xls).SaveAs /out/a.xls omitted ... False omitted omitted omitted
//   get VBComponent(2).CodeModule
//   get CodeModule(2).Lines 1 12
//   call Quit
// (objects are labelled by how they were reached; strings appear without quotes; calls() keeps the typed
// arguments). Unknown members raise "Method '<name>' not supported by automation object". Any step can be
// made to fail, and creation can be refused.
class FakeEngine
{
public:
    FakeEngine();

    // The files the engine can open, by path; SaveAs writes here.
    std::map<std::string, FakeWorkbook>& files();
    void addFile(const std::string& path, FakeWorkbook workbook = {});

    // Every recorded line that begins with the prefix raises Error(message) (the line is still recorded).
    void failOn(const std::string& linePrefix, const std::string& message);
    // Creation raises Error("<reason>, ProgID: \"<progId>\"").
    void refuseCreation(const std::string& reason);
    // What a successful Run does besides being recorded; nothing by default.
    void setMacro(FakeMacro macro);

    // A factory creating instances of this engine; install it with ScopedAutomationFactory.
    AutomationFactory factory() const;

    const std::vector<std::string>& log() const;
    const std::vector<FakeCall>& calls() const;
    const std::vector<FakeSave>& saves() const;
    int instancesCreated() const;
    // Instances created and not (successfully) asked to quit.
    int instancesRunning() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// A fake engine installed as the automation factory for its lifetime.
class InstalledFakeEngine : public FakeEngine
{
public:
    InstalledFakeEngine() : guard_(factory()) {}

private:
    ScopedAutomationFactory guard_;
};

} // namespace zarododi::fake
