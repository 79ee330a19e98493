#include "engines/libreoffice/UnoContext.h"

#include "core/Error.h"
#include "engines/libreoffice/UnoSupport.h"

#include <cppuhelper/bootstrap.hxx>

#include <csignal>
#include <cstdlib>
#include <mutex>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::XComponentContext;

namespace {

Reference<XComponentContext> bootstrap()
{
    // The bridge writes to its pipe without asking to be spared SIGPIPE: an office that dies under a call would
    // take this program down with it. Ignored, the write fails and the call ends with an error instead.
    struct sigaction current
    {
    };
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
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
