#pragma once

#include "batch/RunExecution.h"

#include <cstddef>

namespace zarododi {

// How the workbooks of a run ended, counted from RunObserver::workbookEnded: every workbook whose result was saved
// is done, also one that finished while a stop or a failure ended the run; those the run never started or gave up
// are interrupted.
struct RunTally
{
    std::size_t done = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t interrupted = 0;

    void count(WorkbookStatus status);
    // The workbooks the office worked on to their end: done or failed.
    std::size_t ended() const { return done + failed; }
};

} // namespace zarododi
