#pragma once

#include "automation/Office.h"
#include "engines/libreoffice/LibreOfficeEngineOptions.h"
#include "engines/libreoffice/OfficeRoundTrips.h"

#include <cstddef>
#include <memory>
#include <string>

namespace zarododi::lo {

class OfficePool;

// The LibreOffice engine. It keeps what the options share (profile folder, reused processes) alive for as long as it
// is kept. Sessions may be started and used on several threads at once, each session on one thread; abortOnThread
// kills the office processes held by a thread's sessions.
std::unique_ptr<Office> MakeLibreOffice(const LibreOfficeEngineOptions& options = {});

// The engine on the processes of a pool.
std::unique_ptr<Office> OfficeOnPool(const std::shared_ptr<OfficePool>& pool);

// The process id of the office behind a session of this engine; -1 for other sessions and after quit. For tests
// and diagnostics.
int LibreOfficeProcessId(OfficeSession& session);

// True when the instance behind a session of this engine took the library its office process kept loaded, instead
// of loading it. For tests and diagnostics.
bool LibreOfficeReusedLibrary(OfficeSession& session);

} // namespace zarododi::lo
