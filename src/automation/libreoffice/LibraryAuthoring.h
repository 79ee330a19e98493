#pragma once

// Making and reading workbooks with the LibreOffice engine outside of the Excel object model: macro libraries
// authored from module sources, workbooks with given cell values, cells read back. Used by the tests, the
// demo generator and the command line.

#include "automation/AutomationFactory.h"
#include "automation/Variant.h"
#include "automation/libreoffice/LibreOfficeEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace zarododi::lo {

class OfficePool;

// A VBA module to put into a library.
struct VbaModuleSource
{
    enum class Kind { Standard, Class };
    std::string name;
    std::string code;
    Kind kind = Kind::Standard;
};

// A module as the VBA editor exports it: a .cls file is a class module, any other (.bas) a standard module;
// the module is named by the file's base name; the "Attribute ..." lines and a class header are dropped.
// Raises Error when the file cannot be read.
VbaModuleSource ReadModuleFile(const std::string& path);

// The module code of an exported module text (see ReadModuleFile), line breaks made LF.
std::string ModuleCodeFromExport(const std::string& exported);

enum class LibraryFormat {
    Xlsm, // Excel macro-enabled workbook
    Xls   // Excel 97-2003 workbook
};

// A value for one cell of a new workbook.
struct CellValue
{
    std::string sheet; // sheet name (the first name given names the first sheet); empty: the first sheet
    std::string cell;  // address such as "B2"
    Variant value;     // string, integer, double or boolean (an .xls file keeps a boolean as 1 or 0)
};

// An office kept for authoring and reading workbooks outside of a run: instances of the Excel object model made by
// factory() and the helpers below all use its process, one after another (a new process is started only when it
// has died or is busy).
class AuthoringOffice
{
public:
    explicit AuthoringOffice(LibreOfficeEngineOptions options = {});
    ~AuthoringOffice();
    AuthoringOffice(const AuthoringOffice&) = delete;
    AuthoringOffice& operator=(const AuthoringOffice&) = delete;

    // An "Excel.Application" factory on this office's process.
    AutomationFactory factory() const;

    // Writes a macro library: a workbook whose VBA project "VBAProject" holds the modules, in this order.
    void createLibrary(const std::string& path, const std::vector<VbaModuleSource>& modules, LibraryFormat format);

    // Writes a workbook holding the cell values; the file format follows the extension (.xls, .xlsx, .xlsm,
    // anything else OpenDocument). An existing file is replaced.
    void createWorkbook(const std::string& path, const std::vector<CellValue>& cells);

    // A cell of a workbook file: its text as shown, and its value (string, double, boolean, or empty for a blank
    // cell).
    std::string cellText(const std::string& path, const std::string& sheet, const std::string& cell);
    Variant cellValue(const std::string& path, const std::string& sheet, const std::string& cell);

    // The names of a workbook file's sheets, in order.
    std::vector<std::string> sheetNames(const std::string& path);

private:
    std::shared_ptr<OfficePool> pool_;
};

} // namespace zarododi::lo
