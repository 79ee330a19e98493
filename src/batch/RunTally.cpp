/*
 * Sorts ended workbooks into one counter per status, so that a run can be summed up from its
 * workbookEnded events.
 */
#include "batch/RunTally.h"

namespace zarododi {

void RunTally::count(WorkbookStatus status)
{
    switch (status) {
    case WorkbookStatus::Done:
        ++done;
        break;
    case WorkbookStatus::Failed:
        ++failed;
        break;
    case WorkbookStatus::Skipped:
        ++skipped;
        break;
    case WorkbookStatus::Interrupted:
        ++interrupted;
        break;
    }
}

} // namespace zarododi
