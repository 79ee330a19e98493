#pragma once

// Making macro libraries with the LibreOffice engine outside of its office operations, authored from module
// sources. Used by the tests, the demo generator and the command line.

#include "automation/Office.h"
#include "engines/libreoffice/LibreOfficeEngine.h"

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
// the module is named by its "Attribute VB_Name" line, as Excel names it, or else by the file's base name; the
// "Attribute ..." lines and a class header are dropped. Raises Error when the file cannot be read.
VbaModuleSource ReadModuleFile(const std::string& path);

// The module code of an exported module text (see ReadModuleFile), line breaks made LF.
std::string ModuleCodeFromExport(const std::string& exported);

enum class LibraryFormat {
    Xlsm, // Excel macro-enabled workbook
    Xls   // Excel 97-2003 workbook
};

// An office kept for authoring libraries outside of a run: the sessions of office() and the helpers below all use
// its process, one after another (a new process is started only when it has died or
// is busy).
class AuthoringOffice
{
public:
    explicit AuthoringOffice(LibreOfficeEngineOptions options = {});
    ~AuthoringOffice();
    AuthoringOffice(const AuthoringOffice&) = delete;
    AuthoringOffice& operator=(const AuthoringOffice&) = delete;

    // The engine on this office's process.
    zarododi::Office& office() const { return *office_; }

    // Writes a macro library: a workbook whose VBA project "VBAProject" holds the modules, in this order.
    void createLibrary(const std::string& path, const std::vector<VbaModuleSource>& modules, LibraryFormat format);

    // The office's processes, for work outside of the office operations.
    const std::shared_ptr<OfficePool>& pool() const { return pool_; }

private:
    std::shared_ptr<OfficePool> pool_;
    std::unique_ptr<zarododi::Office> office_;
};

} // namespace zarododi::lo
