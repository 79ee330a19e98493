#include "ui/BackgroundRun.h"

#include <QThread>

#include <exception>

namespace zarododi::ui {

namespace {

// Raised through the run by the observer once a cancel was asked for: the run stops starting workbooks and
// waits for those in progress.
struct RunCancelled : std::exception
{
    const char* what() const noexcept override { return "cancelled"; }
};

class SignallingObserver : public RunObserver
{
public:
    SignallingObserver(BackgroundRun& run, const std::atomic<bool>& cancel, std::size_t& done)
        : run_(run), cancel_(cancel), done_(done)
    {
    }

    void runStarted(std::size_t total) override { total_ = static_cast<int>(total); }
    void workbookStarted(std::size_t index, const WorkItem& item) override
    {
        stopIfCancelled();
        emit run_.workbookStarted(static_cast<int>(index), total_, QString::fromStdString(item.source));
    }
    void workbookFinished(std::size_t index, const WorkItem& item, const std::string& note) override
    {
        ++done_;
        emit run_.workbookFinished(static_cast<int>(index), QString::fromStdString(item.source),
                                   QString::fromStdString(note));
        stopIfCancelled();
    }
    void workbookFailed(std::size_t index, const WorkItem& item, const std::string& message) override
    {
        emit run_.workbookFailed(static_cast<int>(index), QString::fromStdString(item.source),
                                 QString::fromStdString(message));
    }
    void idle() override { stopIfCancelled(); }

private:
    void stopIfCancelled() const
    {
        if (cancel_)
            throw RunCancelled();
    }

    BackgroundRun& run_;
    const std::atomic<bool>& cancel_;
    std::size_t& done_;
    int total_ = 0;
};

} // namespace

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent) {}

BackgroundRun::~BackgroundRun()
{
    if (thread_) {
        cancel();
        thread_->wait();
    }
}

void BackgroundRun::start(RunPlan plan, RunSettings settings)
{
    plan_ = std::move(plan);
    settings_ = settings;
    outcome_ = {};
    cancelRequested_ = false;
    thread_ = QThread::create([this] { execute(); });
    connect(thread_, &QThread::finished, this, [this] {
        thread_->deleteLater();
        thread_ = nullptr;
        emit ended();
    });
    thread_->start();
}

void BackgroundRun::execute()
{
    SignallingObserver observer(*this, cancelRequested_, outcome_.done);
    try {
        ExecuteRun(plan_, observer, {}, settings_);
        outcome_.kind = RunOutcome::Kind::Finished;
    } catch (const RunCancelled&) {
        outcome_.kind = RunOutcome::Kind::Cancelled;
    } catch (const RunFailure& failure) {
        outcome_.kind = RunOutcome::Kind::Failed;
        outcome_.failure = failure;
        emit workbookFailed(static_cast<int>(failure.done()), QString::fromStdString(failure.item().source),
                            QString::fromStdString(failure.what()));
    } catch (const std::exception& e) {
        outcome_.kind = RunOutcome::Kind::Failed;
        outcome_.error = e.what();
    }
}

} // namespace zarododi::ui
