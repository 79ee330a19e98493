#pragma once

#include "batch/RunExecution.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

class QThread;

namespace zarododi::ui {

// How a run on the worker thread ended.
struct RunOutcome
{
    enum class Kind { Finished, Failed, Cancelled };
    Kind kind = Kind::Finished;
    std::size_t done = 0;              // workbooks processed
    std::optional<RunFailure> failure; // Kind::Failed by a workbook
    std::string error;                 // Kind::Failed by anything else (the engine could not start, ...)
};

// Executes a run plan on a thread of its own, so that the window keeps answering. What happens is reported
// through queued signals on the window's thread, in source order. cancel() stops the run after the workbooks
// in progress: none is cut off halfway, none starts after it.
class BackgroundRun : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundRun(QObject* parent = nullptr);
    ~BackgroundRun() override;

    // Starts the plan; only one run at a time.
    void start(RunPlan plan, RunSettings settings);
    void cancel() { cancelRequested_ = true; }
    bool active() const { return thread_ != nullptr; }
    // Valid in the slots of ended().
    const RunOutcome& outcome() const { return outcome_; }

signals:
    void workbookStarted(int index, int total, const QString& source);
    // note: the engine's note on the result, empty when there is none.
    void workbookFinished(int index, const QString& source, const QString& note);
    void workbookFailed(int index, const QString& source, const QString& message);
    void ended();

private:
    void execute();

    RunPlan plan_;
    RunSettings settings_;
    RunOutcome outcome_;
    std::atomic<bool> cancelRequested_{false};
    QThread* thread_ = nullptr;
};

} // namespace zarododi::ui
