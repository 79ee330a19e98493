#pragma once

#include "batch/RunTerms.h"

#include <string>

namespace zarododi {

// What a front end shows of a job: the events of its run (RunObserver), and the job's notices.
class JobObserver : public RunObserver
{
public:
    // Something the user should know that does not stop the job (no report to resume yet, history lists that
    // could not be saved), as a whole sentence; on the thread of the job's call that gives it.
    virtual void notice(const std::string& /*text*/) {}
};

// How a front end stops a job: the request the run polls, and the exit status a stop means.
class JobStop
{
public:
    virtual ~JobStop() = default;
    virtual const StopRequest& request() const = 0;
    // The status of a job that was asked to stop, read when it ends; 0 while no stop was asked for.
    virtual int exitCode() const = 0;
};

} // namespace zarododi
