/*
 * Translates the engine settings field by field into the LibreOffice engine's options.
 */
#include "engine/LibreOfficeOptions.h"

namespace zarododi {

lo::LibreOfficeEngineOptions LibreOfficeOptionsFor(const EngineSettings& settings)
{
    lo::LibreOfficeEngineOptions options;
    options.reuseProcess = settings.reuseProcesses;
    // A kept library needs a process that outlives one instance, so without reuse this is false
    // whatever freshLibrary says.
    options.keepLibrary = settings.reuseProcesses && !settings.freshLibrary;
    options.keptProcesses = settings.keptProcesses;
    options.instancesPerProcess = settings.instancesPerProcess;
    options.processMemoryLimitMiB = settings.memoryLimitMiB;
    return options;
}

} // namespace zarododi
