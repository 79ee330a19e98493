#pragma once

#include "automation/AutomationFactory.h"

#include <memory>

namespace zarododi::cli {

// Installs the office engine for the lifetime of a command. One office process serves the instances the
// command creates one after another; every instance still opens its workbooks afresh and closes them.
class EngineScope
{
public:
    explicit EngineScope(bool processPerInstance = false);
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    std::unique_ptr<ScopedAutomationFactory> installed_;
};

} // namespace zarododi::cli
