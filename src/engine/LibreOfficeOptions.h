#pragma once

#include "engine/EngineSettings.h"
#include "engines/libreoffice/LibreOfficeEngine.h"

namespace zarododi {

// The options that carry out a front end's engine settings (the profiles in a fresh temporary folder).
lo::LibreOfficeEngineOptions LibreOfficeOptionsFor(const EngineSettings& settings);

} // namespace zarododi
