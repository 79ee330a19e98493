#pragma once

#include "batch/RunTally.h"
#include "job/JobObserver.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <utility>

namespace zarododi::cli {

// Shows a run's progress: on a terminal a bar redrawn in place with the count, the rate and the time left,
// otherwise one line per finished workbook. Counts how the workbooks ended for the summary at the end.
class RunProgress : public JobObserver
{
public:
    using Clock = std::chrono::steady_clock;

    using Now = std::function<Clock::time_point()>;

    // The clock gives the times the rate and the time left are figured from.
    RunProgress(std::ostream& out, bool terminal, Now now = Clock::now)
        : out_(out), terminal_(terminal), now_(std::move(now)), started_(now_())
    {
    }

    // Workbooks an earlier run already made, left out of this one; counted in the summary.
    void setSkipped(std::size_t skipped) { tally_.skipped = skipped; }

    void runStarted(std::size_t total) override;
    void workbookStarted(std::size_t index, const WorkItem& item) override;
    void workbookFinished(std::size_t index, const WorkItem& item, const std::string& note) override;
    void workbookFailed(std::size_t index, const WorkItem& item, const std::string& message) override;
    void workbookEnded(std::size_t index, const WorkItem& item, const WorkbookOutcome& outcome) override;
    // Ends the bar's line so that what follows starts on a line of its own.
    void finish();
    // "Processed 4, failed 0, skipped 0 in 2.1 s (1.90 workbooks/s)", and how many were interrupted if any.
    std::string summary() const { return summary(now_()); }
    std::string summary(Clock::time_point now) const;

private:
    void drawBar(std::size_t done, const std::string& name);

    std::ostream& out_;
    bool terminal_;
    Now now_;
    std::size_t total_ = 0;
    bool barShown_ = false;
    Clock::time_point started_;
    RunTally tally_;
};

// The rate and the time left as the bar shows them: "3.5/s 0:42 left"; "" before the first workbook ended.
std::string RateAndTimeLeft(std::size_t ended, std::size_t total, double elapsedSeconds);

} // namespace zarododi::cli
