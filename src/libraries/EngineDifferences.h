#pragma once

// The constructs of a VBA module's source that the LibreOffice engine runs differently from Excel, found in the
// text alone (no office involved).

#include <string>
#include <vector>

namespace zarododi {

// A remark on one line of a module: the line (from 1, as the VBA editor counts) and what it says.
struct ModuleNote
{
    int line = 0;
    std::string text;
    std::string windowsClass; // the Windows class the line creates ("Scripting.Dictionary"), when it names one
    bool provided = false;    // whether the engine provides that class
    bool refused = false;     // a construct the engine cannot run (a DLL, a Windows class it does not provide)

    bool operator==(const ModuleNote&) const = default;
};

// In line order, in the branches of conditional compilation that 64-bit Excel on Windows compiles: Declare of a
// procedure in a DLL (or a Mac library); CreateObject, GetObject and New Library.Class, which reach Windows COM
// classes (the classes the engine provides itself noted as provided); a workbook's Save, SaveAs or SaveCopyAs called
// by the macro itself. Comments and string contents never count. A statement continued over several lines (" _") is
// noted on the line where the construct stands.
std::vector<ModuleNote> FindEngineDifferences(const std::string& moduleText);

} // namespace zarododi
