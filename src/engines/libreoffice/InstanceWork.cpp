#include "engines/libreoffice/InstanceWork.h"

#include "engines/libreoffice/UnoSupport.h"

#include <com/sun/star/frame/XComponentLoader.hpp>

namespace zarododi::lo {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

OfficeInstance::Document NewSpreadsheet(OfficeInstance& instance)
{
    return instance.guard([&] {
        Reference<css::frame::XComponentLoader> loader(instance.process().desktop(), UNO_QUERY_THROW);
        // Hidden also for new documents: a visible one brings the headless office down.
        return OfficeInstance::Document(loader->loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                                     Properties({Property("Hidden", Any(true))})));
    });
}

} // namespace zarododi::lo
