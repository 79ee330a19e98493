#pragma once

#include "automation/AutomationFactory.h"
#include "automation/libreoffice/LibreOfficeEngineOptions.h"

namespace zarododi::lo {

// A factory for "Excel.Application" backed by LibreOffice. The factory keeps what the options share
// (profile folder, reused processes) alive for as long as it is kept. Instances may be created and used on
// several threads at once, each instance on one thread; AbortAutomationOnThread kills the office processes
// held by a thread's instances.
AutomationFactory MakeLibreOfficeFactory(const LibreOfficeEngineOptions& options = {});

// The process id of the office behind an application object of this engine; -1 for other objects and after
// Quit. For tests and diagnostics.
int LibreOfficeProcessId(const DispatchPtr& application);

// True when the instance behind an application object of this engine took the library its office process kept
// loaded, instead of loading it. For tests and diagnostics.
bool LibreOfficeReusedLibrary(const DispatchPtr& application);

} // namespace zarododi::lo
