#include "ui/BackgroundRun.h"

#include <QThread>

#include <exception>

namespace zarododi::ui {

namespace {

class SignallingObserver : public RunObserver
{
public:
    SignallingObserver(BackgroundRun& run, RunTally& tally) : run_(run), tally_(tally) {}

    void runStarted(std::size_t total) override { total_ = static_cast<int>(total); }
    void workbookStarted(std::size_t index, const WorkItem& item) override
    {
        emit run_.workbookStarted(static_cast<int>(index), total_, QString::fromStdString(item.source));
    }
    void workbookEnded(std::size_t index, const WorkItem& item, const WorkbookOutcome& outcome) override
    {
        tally_.count(outcome.status);
        emit run_.workbookEnded(static_cast<int>(index), QString::fromStdString(item.source),
                                QString::fromStdString(item.target), static_cast<int>(outcome.status),
                                QString::fromStdString(outcome.message));
    }

private:
    BackgroundRun& run_;
    RunTally& tally_;
    int total_ = 0;
};

} // namespace

BackgroundRun::BackgroundRun(Office& office, QObject* parent) : QObject(parent), office_(office) {}

BackgroundRun::~BackgroundRun()
{
    if (thread_) {
        cancel();
        thread_->wait();
    }
}

void BackgroundRun::cancel()
{
    if (stop_)
        stop_->request(StopLevel::Finish);
}

void BackgroundRun::start(RunPlan plan, RunSettings settings)
{
    plan_ = std::move(plan);
    settings_ = settings;
    outcome_ = {};
    stop_ = std::make_unique<StopRequest>();
    settings_.stop = stop_.get();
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
    SignallingObserver observer(*this, outcome_.tally);
    try {
        ExecuteRun(plan_, observer, WorkbookRunner::OnOffice(office_), settings_);
        outcome_.kind = RunOutcome::Kind::Finished;
    } catch (const RunInterrupted&) {
        outcome_.kind = RunOutcome::Kind::Cancelled;
    } catch (const RunFailure& failure) {
        outcome_.kind = RunOutcome::Kind::Failed;
        outcome_.failure = failure;
    } catch (const std::exception& e) {
        outcome_.kind = RunOutcome::Kind::Failed;
        outcome_.error = e.what();
    }
}

} // namespace zarododi::ui
