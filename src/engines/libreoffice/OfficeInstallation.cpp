/*
 * Resolves the office program folder afresh on each call, checking a folder taken from the
 * environment but returning the compiled-in one unchecked.
 */
#include "engines/libreoffice/OfficeInstallation.h"

#include "core/Error.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace zarododi::lo {

namespace fs = std::filesystem;

std::string DefaultOfficeProgramFolder()
{
    return ZARODODI_LIBREOFFICE_PROGRAM;
}

std::string OfficeProgramFolder()
{
    const char* chosen = std::getenv(OfficeVariable);
    if (!chosen || !*chosen)
        return DefaultOfficeProgramFolder();
    const fs::path program = fs::path(chosen) / "soffice.bin";
    std::error_code ec;
    // A directory can pass X_OK too, hence the regular-file test; with ec, a missing path yields
    // false and so this Error, not a filesystem exception.
    if (!fs::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0)
        throw Error(std::string(OfficeVariable) + " names '" + chosen +
                    "', which is not the program folder of a LibreOffice installation (no soffice.bin that can be "
                    "run in it). Set it to such a folder, e.g. /usr/lib/libreoffice/program, or unset it.");
    // Returned as written, so a relative folder stays relative.
    return chosen;
}

} // namespace zarododi::lo
