/*
 * Resolves a library reference against the library folder and raises ValidationError unless a file
 * exists at the result, so callers get a path that was just found.
 */
#include "cli/LibraryArgument.h"

#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "job/RunMessages.h"
#include "settings/DataFolder.h"

namespace zarododi::cli {

std::string ExistingLibraryPath(const std::string& reference)
{
    std::string path = ResolveLibraryReference(reference, GetLibraryFolder());
    if (!FileExists(path))
        throw ValidationError(RunMessages::LibraryNotFound, RunField::Library);
    return path;
}

} // namespace zarododi::cli
