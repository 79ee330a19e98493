/*
 * Fans the events of one run out to a list of observers, so that ExecuteRun can be handed a single
 * RunObserver. An exception from one observer leaves the loop, and those after it miss that event.
 * Observers must not be added from inside an event, since growing the list would invalidate the
 * loop over it.
 */
#pragma once

#include "batch/RunExecution.h"

#include <vector>

namespace zarododi {

// Passes every event of a run on to several observers, in the order they were added.
class RunObservers : public RunObserver
{
public:
    void add(RunObserver& observer) { observers_.push_back(&observer); }

    void runStarted(std::size_t total) override
    {
        for (auto* o : observers_)
            o->runStarted(total);
    }
    void workbookStarted(std::size_t index, const WorkItem& item) override
    {
        for (auto* o : observers_)
            o->workbookStarted(index, item);
    }
    void workbookFinished(std::size_t index, const WorkItem& item, const std::string& note) override
    {
        for (auto* o : observers_)
            o->workbookFinished(index, item, note);
    }
    void workbookFailed(std::size_t index, const WorkItem& item, const std::string& message) override
    {
        for (auto* o : observers_)
            o->workbookFailed(index, item, message);
    }
    void idle() override
    {
        for (auto* o : observers_)
            o->idle();
    }
    void workbookEnded(std::size_t index, const WorkItem& item, const WorkbookOutcome& outcome) override
    {
        for (auto* o : observers_)
            o->workbookEnded(index, item, outcome);
    }

private:
    // Not owned: an observer must outlive the last event passed on to it.
    std::vector<RunObserver*> observers_;
};

} // namespace zarododi
