#pragma once

#include "automation/AutomationFactory.h"

namespace zarododi {

// Settings of the LibreOffice engine.
struct LibreOfficeEngineOptions
{
    // Where private office profiles are kept; empty: a fresh folder under the system's temporary folder.
    std::string profileRoot;
    // Keep one office process for the instances created one after another, instead of one process per
    // instance. Every instance still loads its documents afresh and closes them on Quit.
    bool reuseProcess = false;
    // How long to wait for a starting office to accept the connection.
    int connectTimeoutSeconds = 60;
};

// A factory for "Excel.Application" backed by LibreOffice. The factory keeps what the options share
// (profile folder, a reused process) alive for as long as it is kept.
AutomationFactory MakeLibreOfficeFactory(const LibreOfficeEngineOptions& options = {});

// The process id of the office behind an application object of this engine; -1 for other objects and after
// Quit. For tests and diagnostics.
int LibreOfficeProcessId(const DispatchPtr& application);

} // namespace zarododi
