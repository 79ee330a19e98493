#pragma once

// The office process shared by the integration tests that do not examine an instance's lifecycle, and
// small helpers for their files.

#include "automation/Office.h"
#include "engines/libreoffice/LibraryAuthoring.h"
#include "support/OfficeWorkbooks.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace zarododi::lo {
class OfficeInstance;
}

namespace zarododi::test {

// The LibreOffice engine's own vocabulary, which these tests use throughout.
using lo::AuthoringOffice;
using lo::LibraryFormat;
using lo::LibreOfficeEngineOptions;
using lo::LibreOfficeProcessId;
using lo::MakeLibreOffice;
using lo::ModuleCodeFromExport;
using lo::ReadModuleFile;
using lo::VbaModuleSource;

// The office of the test binary: one office process kept for every test, with its profile in the test
// binary's temporary folder.
AuthoringOffice& Office();

// A folder of the test binary's temporary area, removed with the binary's area at the end.
std::filesystem::path TemporaryRoot();

// An empty folder for one test, removed when the object goes.
class TestFolder
{
public:
    TestFolder();
    std::string path(const std::string& name) const { return scratch_.file(name); }
    const std::filesystem::path& folder() const { return scratch_.root(); }

private:
    ScratchFolder scratch_;
};

// A module source kept in tests/data/engine.
VbaModuleSource EngineModule(const std::string& fileName);

// The test library: Module1, Module2 (standard) and Counter (class), written in the given format.
void WriteTestLibrary(const std::string& path, LibraryFormat format = LibraryFormat::Xlsm);

// A new session of the shared office.
std::unique_ptr<OfficeSession> NewSession();

// The instance behind a session of the LibreOffice engine.
lo::OfficeInstance& InstanceOf(OfficeSession& session);

// RunMacroOnWorkbook on an office (the shared one by default), the parameter string parsed as a run's preparation
// parses it.
std::string RunMacroOnWorkbook(zarododi::Office& office, const std::string& source, const std::string& target,
                               const std::string& library, const std::string& macro, const std::string& parameters);
std::string RunMacroOnWorkbook(const std::string& source, const std::string& target, const std::string& library,
                               const std::string& macro, const std::string& parameters);

// Runs the macro ("Procedure" or "Module.Procedure") of the library workbook of the session.
void RunMacro(OfficeSession& session, WorkbookId library, const std::string& macro,
              const MacroArguments& arguments = {});

// The text with each line ending in CR LF, as the office keeps a module's source in a file's VBA project.
std::string WithCrLf(const std::string& text);

// True while a process with this id exists and has not ended (a reapable zombie counts as ended).
bool ProcessAlive(int pid);

// The office processes (not yet ended) whose command line names the folder, i.e. those on its profiles.
std::vector<int> OfficesUsing(const std::string& folder);

} // namespace zarododi::test
