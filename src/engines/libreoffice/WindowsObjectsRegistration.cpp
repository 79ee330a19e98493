/*
 * Finds the component's description file and inserts its URL into the office's service manager.
 * The installed copy wins over the one in the build tree, and when neither exists registration
 * ends without an error.
 */
#include "engines/libreoffice/WindowsObjectsRegistration.h"

#include "engines/libreoffice/UnoSupport.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/XSet.hpp>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zarododi::lo {

namespace fs = std::filesystem;

namespace {

constexpr char ComponentsFile[] = "zarododi_windows_objects.components";

// Beside the installed program (bin/../lib/zarododi), else in the build tree.
fs::path componentsFile()
{
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The first parent_path drops the program's name, the second its directory:
        // /opt/z/bin/prog gives /opt/z/lib/zarododi.
        fs::path installed = program.parent_path().parent_path() / "lib" / "zarododi" / ComponentsFile;
        if (fs::exists(installed, ec))
            return installed;
    }
    return fs::path(ZARODODI_WINDOWS_OBJECTS_BUILD_DIR) / ComponentsFile;
}

} // namespace

void RegisterWindowsObjects(const css::uno::Reference<css::uno::XComponentContext>& context)
{
    const fs::path file = componentsFile();
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    // Throws when the service manager offers no set interface, unlike the absent file above, which
    // is passed over quietly.
    css::uno::Reference<css::container::XSet> services(context->getServiceManager(), css::uno::UNO_QUERY_THROW);
    css::beans::NamedValue uri;
    uri.Name = "uri";
    uri.Value <<= FileUrl(file.string());
    services->insert(css::uno::Any(css::uno::Sequence<css::beans::NamedValue>(&uri, 1)));
}

} // namespace zarododi::lo
