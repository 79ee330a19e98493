#pragma once

#include "automation/Office.h"
#include "engine/EngineChoice.h"
#include "engine/EngineSettings.h"

#include <memory>
#include <optional>

namespace zarododi {

// The office engine of this build for the lifetime of a command or of the window, handed to whoever drives the
// office. Where both engines are built, Excel through COM is the default and ZARODODI_ENGINE=libreoffice picks
// LibreOffice (see ChooseEngine: a value naming no engine of this build is refused with an Error).
class EngineScope
{
public:
    explicit EngineScope(const EngineSettings& settings = {});
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

    // The engine; in a build without one, an engine whose sessions are refused with OfficeUnavailable.
    Office& office() const;

private:
    std::unique_ptr<Office> office_;
};

// The engine of this build that ZARODODI_ENGINE picks (see ChooseEngine); raises Error for a value that names none.
std::optional<EngineKind> ChosenEngine();

} // namespace zarododi
