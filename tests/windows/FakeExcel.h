#pragma once

// A small "Excel.Application" of our own, in-process: workbooks are records in memory, macros are C++ functions.
// It has the members the COM engine uses (Application DisplayAlerts, Visible, Workbooks, Run, Quit; Workbooks Open;
// Workbook Title, Author, Comments, SaveAs, Close, VBProject; VBComponents down to CodeModule Lines), checks the
// argument forms Excel needs, and fails as Excel does, with a description.

#include "FakeDispatch.h"

#include "engines/com/ComEngine.h"
#include "engines/com/DispatchObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zarododi::fake {

struct FakeModule
{
    long type = 1; // 1 standard module, 2 class module, 100 document module
    std::string code;
    std::string name = "Module";
};

struct FakeBook
{
    std::string title;
    std::string author;
    std::string comments;
    std::vector<FakeModule> modules;
};

// A macro: gets the active workbook and the texts of Run's arguments after the reference
// (Arguments::describe forms without the form); throws Failure to fail.
using FakeMacro = std::function<void(FakeBook& active, const std::vector<std::string>& arguments)>;

class FakeExcel
{
public:
    std::map<std::string, FakeBook> files;   // the workbooks that can be opened, by path
    std::map<std::string, FakeBook> saved;   // what SaveAs wrote, by path
    std::map<std::string, long> formats;     // the file format SaveAs was given, by path, when it was given one
    std::map<std::string, FakeMacro> macros; // by Run's reference, e.g. "tools.xlsm!Fill"
    Journal journal;
    int created = 0;
    int quits = 0;

    // A new instance's Application object; the caller's reference.
    IDispatch* newApplication();

    // Hands out instances for "Excel.Application" and fails like an unregistered class for any other ProgID.
    com::ComCreator creator();
};

} // namespace zarododi::fake
