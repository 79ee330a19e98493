#pragma once

#include "job/JobObserver.h"

namespace zarododi::cli {

// While it lives, SIGINT and SIGTERM stop a run instead of ending the program: the first asks the run to start
// no further workbook and to let those under way finish, the second to give those up as well. The handler only
// sets the request and writes a line to stderr; the run ends its offices itself. One object at a time.
class StopSignals : public JobStop
{
public:
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const StopRequest& request() const override;
    // ExitForSignal of the first signal (130 for SIGINT, 143 for SIGTERM); 0 when none came.
    int exitCode() const override;
};

} // namespace zarododi::cli
