#include "automation/libreoffice/UnoContext.h"

#include "automation/libreoffice/UnoSupport.h"
#include "core/Error.h"

#include <cppuhelper/bootstrap.hxx>

#include <cstdlib>
#include <mutex>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::XComponentContext;

namespace {

Reference<XComponentContext> bootstrap()
{
    // Without the fundamental bootstrap file the local context lacks the office's types, and the first call
    // that needs one crashes inside the bridge.
    ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" ZARODODI_LIBREOFFICE_PROGRAM "/fundamentalrc", 0);
    try {
        return cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& e) {
        throw Error("The UNO runtime of LibreOffice could not be started: " + ExceptionText(e));
    }
}

} // namespace

Reference<XComponentContext> LocalUnoContext()
{
    static std::mutex mutex;
    // Deliberately leaked: the context must outlive every static object that may still end an office.
    static Reference<XComponentContext>* context = nullptr;
    std::lock_guard lock(mutex);
    if (!context)
        context = new Reference<XComponentContext>(bootstrap());
    return *context;
}

} // namespace zarododi::lo
