#include "automation/libreoffice/LibreOfficeEngine.h"

#include "core/Error.h"

namespace zarododi {

AutomationFactory MakeLibreOfficeFactory(const LibreOfficeEngineOptions&)
{
    return [](const std::string& progId) -> DispatchPtr {
        throw Error(CreationFailureMessage("LibreOffice engine not available", progId));
    };
}

} // namespace zarododi
