#pragma once

#include "batch/RunTally.h"
#include "batch/RunTerms.h"

#include <cstddef>
#include <optional>
#include <string>

namespace zarododi {

// How a job ended, with the texts and the exit status every front end gives of it.
struct JobOutcome
{
    enum class Kind {
        Finished,    // every workbook of the run was processed
        Failed,      // a workbook failed: the run stopped there, or went on and listed the failures at its end
        Interrupted, // a stop ended the run before every workbook was processed
        Broken,      // the run itself failed: an engine that could not start, a report that could not be written
    };
    Kind kind = Kind::Finished;
    RunTally tally;                    // how the workbooks of the run ended
    std::size_t total = 0;             // the workbooks of the run
    std::size_t skipped = 0;           // the files left out of it: made by an earlier run, or no workbooks
    std::optional<RunFailure> failure; // Failed
    std::string error;                 // Broken: the error's text
    bool keptGoing = false;            // the run went on past failed workbooks
    int stopStatus = 0;                // the exit status the job's stop asked for (JobStop); 0: none was asked
    std::string macro;
    std::string target; // the target as the choices gave it
    std::string report; // the report the run added its records to; empty when none

    // 0 when finished without a stop; the stop's status when a stop came (interrupted: ExitInterrupted when the
    // stop gave none); ExitRunFailure when failed or broken.
    int exitCode() const;

    // What the command line writes on its error stream, one line or more each ending in a line break: why the
    // job did not finish, or that a stop came after every workbook had started; empty when it finished.
    std::string errorLines() const;

    // The counts a window gives: "3 of 4 workbooks were processed into T. 1 failed. 2 were not started.
    // 1 file was skipped."
    std::string counts() const;
    // The results' summary line: the counts, after "Failed. " or "Cancelled: " when the job did not finish.
    std::string summary() const;
    // The message a window shows at the end: the success sentence with the counts, the cancelled summary, or
    // the failure (the error, the workbook, the macro, the counts).
    std::string message() const;
};

} // namespace zarododi
