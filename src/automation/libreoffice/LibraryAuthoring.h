#pragma once

// Making macro libraries with the LibreOffice engine outside of the Excel object model, authored from module
// sources. Used by the tests, the demo generator and the command line.

#include "automation/AutomationFactory.h"
#include "automation/Variant.h"
#include "automation/libreoffice/LibreOfficeEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace zarododi {

namespace lo {
class OfficePool;
}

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

// An office process kept for a series of work: instances of the Excel object model made by factory() and the
// helpers below all use it, one after another (a new process is started only when it has died or is busy).
class LibreOfficeSession
{
public:
    explicit LibreOfficeSession(LibreOfficeEngineOptions options = {});
    ~LibreOfficeSession();
    LibreOfficeSession(const LibreOfficeSession&) = delete;
    LibreOfficeSession& operator=(const LibreOfficeSession&) = delete;

    // An "Excel.Application" factory on this session's process.
    AutomationFactory factory() const;

    // Writes a macro library: a workbook whose VBA project "VBAProject" holds the modules, in this order.
    void createLibrary(const std::string& path, const std::vector<VbaModuleSource>& modules, LibraryFormat format);

    // The session's office processes, for work outside of the Excel object model.
    const std::shared_ptr<lo::OfficePool>& pool() const { return pool_; }

private:
    std::shared_ptr<lo::OfficePool> pool_;
};

} // namespace zarododi
