#pragma once

#include "job/ExecutionChoices.h"
#include "job/JobObserver.h"
#include "job/JobOutcome.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace zarododi {
class RunJob;
}

namespace zarododi::ui {

// Executes a job on a thread of its own, so that the window keeps answering. What happens is reported through
// queued signals on the window's thread. cancel() stops the run after the workbooks in progress: none is cut off
// halfway, none starts after it, and those in progress are reported with what they reached.
class BackgroundRun : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundRun(Office& office, QObject* parent = nullptr);
    ~BackgroundRun() override;

    // The observer a job executed here is made with: its run's events become the signals below, its notices go
    // to the standard error stream.
    JobObserver& observer();
    // Executes the job, whose begin() has been called; only one run at a time.
    void start(std::unique_ptr<RunJob> job, const ExecutionChoices& execution);
    void cancel();
    bool active() const { return thread_ != nullptr; }
    // Valid in the slots of ended().
    const JobOutcome& outcome() const { return outcome_; }

signals:
    // In source order.
    void workbookStarted(int index, int total, const QString& source);
    // Once for every workbook of the plan, as it ends (those the run never started at its end): status is a
    // WorkbookStatus; message the engine's text of a failure, its note on a result, or why it was not processed.
    void workbookEnded(int index, const QString& source, const QString& target, int status, const QString& message);
    void ended();

private:
    class SignallingObserver;
    class CancelButton;

    Office& office_;
    std::unique_ptr<SignallingObserver> observer_;
    std::unique_ptr<RunJob> job_;
    ExecutionChoices execution_;
    JobOutcome outcome_;
    std::unique_ptr<CancelButton> stop_; // a fresh one for each run: a request never goes back
    QThread* thread_ = nullptr;
};

} // namespace zarododi::ui
