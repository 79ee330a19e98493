#pragma once

#include "batch/RunExecution.h"
#include "batch/RunTally.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QThread;

namespace zarododi::ui {

// How a run on the worker thread ended.
struct RunOutcome
{
    enum class Kind { Finished, Failed, Cancelled };
    Kind kind = Kind::Finished;
    RunTally tally;                    // how every workbook of the plan ended
    std::optional<RunFailure> failure; // Kind::Failed by a workbook
    std::string error;                 // Kind::Failed by anything else (the engine could not start, ...)
};

// Executes a run plan on a thread of its own, so that the window keeps answering. What happens is reported
// through queued signals on the window's thread. cancel() stops the run after the workbooks in progress: none is
// cut off halfway, none starts after it, and those in progress are reported with what they reached.
class BackgroundRun : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundRun(Office& office, QObject* parent = nullptr);
    ~BackgroundRun() override;

    // Starts the plan; only one run at a time.
    void start(RunPlan plan, RunSettings settings);
    void cancel();
    bool active() const { return thread_ != nullptr; }
    // Valid in the slots of ended().
    const RunOutcome& outcome() const { return outcome_; }

signals:
    // In source order.
    void workbookStarted(int index, int total, const QString& source);
    // Once for every workbook of the plan, as it ends (those the run never started at its end): status is a
    // WorkbookStatus; message the engine's text of a failure, its note on a result, or why it was not processed.
    void workbookEnded(int index, const QString& source, const QString& target, int status, const QString& message);
    void ended();

private:
    void execute();

    Office& office_;
    RunPlan plan_;
    RunSettings settings_;
    RunOutcome outcome_;
    std::unique_ptr<StopRequest> stop_; // a fresh one for each run: a request never goes back
    QThread* thread_ = nullptr;
};

} // namespace zarododi::ui
