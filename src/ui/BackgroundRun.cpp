/*
 * Runs a job on a worker thread and turns its observer calls into Qt signals. start() stores the
 * job, its choices and a new stop object as members, because the thread works on them until it
 * ends. The thread's finished signal is then handled on this object's thread, where the thread is
 * released and ended() is emitted.
 */
#include "ui/BackgroundRun.h"

#include "job/ExitCodes.h"
#include "job/RunJob.h"

#include <QThread>

#include <iostream>

namespace zarododi::ui {

class BackgroundRun::SignallingObserver : public JobObserver
{
public:
    explicit SignallingObserver(BackgroundRun& run) : run_(run) {}

    void notice(const std::string& text) override { std::cerr << text << '\n'; }
    void runStarted(std::size_t total) override { total_ = static_cast<int>(total); }
    void workbookStarted(std::size_t index, const WorkItem& item) override
    {
        // Called while the job executes. The values are copied into ints and QStrings, which can
        // travel through a queued connection to the window's thread.
        emit run_.workbookStarted(static_cast<int>(index), total_, QString::fromStdString(item.source));
    }
    void workbookEnded(std::size_t index, const WorkItem& item, const WorkbookOutcome& outcome) override
    {
        emit run_.workbookEnded(static_cast<int>(index), QString::fromStdString(item.source),
                                QString::fromStdString(item.target), static_cast<int>(outcome.status),
                                QString::fromStdString(outcome.message));
    }

private:
    BackgroundRun& run_;
    int total_ = 0;
};

// The window's Cancel: a run it stopped ends with the status of a failed run.
class BackgroundRun::CancelButton : public JobStop
{
public:
    const StopRequest& request() const override { return request_; }
    int exitCode() const override { return request_.level() == StopLevel::None ? 0 : ExitRunFailure; }
    void press() { request_.request(StopLevel::Finish); }

private:
    StopRequest request_;
};

BackgroundRun::BackgroundRun(Office& office, QObject* parent)
    : QObject(parent), office_(office), observer_(std::make_unique<SignallingObserver>(*this))
{
}

BackgroundRun::~BackgroundRun()
{
    if (thread_) {
        // The thread uses members of this object, so it has to end before they are destroyed;
        // cancelling first shortens the wait to the workbooks in progress.
        cancel();
        thread_->wait();
    }
}

JobObserver& BackgroundRun::observer()
{
    return *observer_;
}

void BackgroundRun::cancel()
{
    if (stop_)
        stop_->press();
}

void BackgroundRun::start(std::unique_ptr<RunJob> job, const ExecutionChoices& execution)
{
    job_ = std::move(job);
    execution_ = execution;
    outcome_ = {};
    stop_ = std::make_unique<CancelButton>();
    thread_ = QThread::create(
        [this] { outcome_ = job_->execute(execution_, stop_.get(), WorkbookRunner::OnOffice(office_)); });
    connect(thread_, &QThread::finished, this, [this] {
        thread_->deleteLater();
        // Cleared before ended() is emitted, so a slot sees active() as false and may start the
        // next run.
        thread_ = nullptr;
        emit ended();
    });
    thread_->start();
}

} // namespace zarododi::ui
