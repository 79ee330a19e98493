#pragma once

#include <exception>

namespace zarododi {

// The exit statuses of the command line's commands and of a window's unattended run.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitUsage = 1,         // the command line is wrong
    ExitValidation = 2,    // a choice fails validation (the system's message on stderr)
    ExitRunFailure = 3,    // a failure while the work was under way
    ExitInterrupted = 130, // a run stopped by SIGINT; by another signal: ExitForSignal
};

// The status of a run a signal stopped: 128 + its number (SIGINT 130, SIGTERM 143).
constexpr int ExitForSignal(int signal)
{
    return 128 + signal;
}

// The status of work an error ended: ExitValidation for a ValidationError, else ExitRunFailure.
int ExitCodeForError(const std::exception& error);

} // namespace zarododi
