#pragma once

#include "automation/AutomationFactory.h"
#include "engine/EngineSettings.h"

#include <memory>

namespace zarododi {

// Installs the office engine of this build for the lifetime of a command or of the window. Where both engines
// are built, Excel through COM is the default and ZARODODI_ENGINE=libreoffice picks LibreOffice.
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

} // namespace zarododi
