#pragma once

#include "batch/RunJob.h"

#include <ostream>

namespace zarododi::cli {

// Shows a run's progress: on a terminal a bar redrawn in place, otherwise one line per finished workbook.
class RunProgress : public RunObserver
{
public:
    RunProgress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

    void runStarted(std::size_t total) override;
    void workbookStarted(std::size_t index, const WorkItem& item) override;
    void workbookFinished(std::size_t index, const WorkItem& item) override;
    void workbookFailed(std::size_t index, const WorkItem& item, const std::string& message) override;
    // Ends the bar's line so that what follows starts on a line of its own.
    void finish();

private:
    void drawBar(std::size_t done, const std::string& name);

    std::ostream& out_;
    bool terminal_;
    std::size_t total_ = 0;
    bool barShown_ = false;
};

} // namespace zarododi::cli
