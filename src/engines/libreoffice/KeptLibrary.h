#pragma once

// A macro library loaded in an office process, with what running its macros worked out about it, and the reset
// that lets one loaded copy serve workbook after workbook as if it had just been loaded.

#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/LibraryPreparation.h"
#include "engines/libreoffice/OwnDocumentCommands.h"
#include "engines/libreoffice/ProjectModules.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/script/provider/XScript.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarododi::lo {

// The size and time of a file's last change: a library whose file changed is loaded afresh.
struct FileStamp
{
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file; nothing when it cannot be read.
std::optional<FileStamp> StampOf(const std::string& path);

// What running macros of a loaded workbook works out once per load: its prepared library, the text each of its
// modules compiles from, where its procedures are, and the generated module that calls them.
struct LibraryRunState
{
    // The switch that makes the workbook the active one of VBA code (VbaModeSwitchOf), once looked up.
    css::uno::Reference<css::script::vba::XVBACompatibility> vbaMode;
    bool prepared = false; // the library made ready to compile as Excel (PrepareLoadedLibrary)
    std::vector<PreparationNote> preparationNotes;
    std::optional<VbaLibrary> library; // looked up once; no value until then
    // The modules as they compile after the preparation, in the office's order: what a reset sets again.
    std::vector<std::pair<std::string, std::string>> preparedModules;
    std::optional<std::vector<ProjectModule>> projectModules;
    // The office's module that holds "module.procedure" (lower case; module empty when not named), empty when
    // no module of the library holds it.
    std::map<std::string, std::string> moduleOfProcedure;
    // Whether the library's code may reach a view (ViewDependentCode.h), once looked at.
    std::optional<bool> codeReachesView;
    // The generated calling module while it is in the library, its text, and the scripts of its functions.
    std::string callerModule;
    std::string callerSource;
    std::map<std::string, css::uno::Reference<css::script::provider::XScript>> callerScripts;
    // The close and save commands of its macros, taken at its window from its first run for as long as it is
    // loaded.
    std::unique_ptr<OwnDocumentCommands> ownCommands;
};

// A library an office process keeps loaded between the instances it serves.
struct KeptLibrary
{
    css::uno::Reference<css::lang::XComponent> document;
    std::string path;
    FileStamp stamp; // of the file when it was loaded
    std::shared_ptr<LibraryRunState> state;
};

// Sets every prepared module's text again, which makes the office compile it afresh before its next call: its
// module-level variables (Dim, Private, Public, Global) and the Static variables of its procedures start
// empty, as in a library just loaded.
void ResetBasicState(const LibraryRunState& state);

// Takes the calling module out of the library (when it is there) and forgets it.
void RemoveCallingModule(LibraryRunState& state);

// True when the document was changed since it was loaded or last marked unchanged; false for a document that
// cannot tell.
bool IsModified(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace zarododi::lo
