/*
 * Maps a caught exception to an exit status by its dynamic type.
 */
#include "job/ExitCodes.h"

#include "core/ValidationError.h"

namespace zarododi {

int ExitCodeForError(const std::exception& error)
{
    return dynamic_cast<const ValidationError*>(&error) ? ExitValidation : ExitRunFailure;
}

} // namespace zarododi
