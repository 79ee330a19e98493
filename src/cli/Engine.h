#pragma once

#include "automation/AutomationFactory.h"

#include <cstddef>
#include <memory>

namespace zarododi::cli {

// How a command's office engine handles its processes.
struct EngineSettings
{
    // Reuse office processes for the instances the command creates; false: one process per instance. Every
    // instance opens its workbooks afresh and closes them in either case.
    bool reuseProcesses = true;
    // With reuse: how many free processes are kept (one per parallel worker), and when a process is replaced:
    // after this many instances, or once its memory exceeds this many MiB (0: no limit).
    std::size_t keptProcesses = 1;
    std::size_t instancesPerProcess = 0;
    std::size_t memoryLimitMiB = 0;
};

// Installs the office engine for the lifetime of a command.
class EngineScope
{
public:
    explicit EngineScope(const EngineSettings& settings = {});
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    std::unique_ptr<ScopedAutomationFactory> installed_;
};

} // namespace zarododi::cli
