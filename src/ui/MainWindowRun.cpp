#include "ui/MainWindow.h"

#include "batch/RunExecution.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "core/WholeFile.h"
#include "job/ExecutionChoices.h"
#include "job/PrepareRun.h"
#include "job/RunHistory.h"
#include "job/RunMessages.h"
#include "settings/Options.h"
#include "ui/AppInfo.h"
#include "ui/BackgroundRun.h"
#include "ui/BackgroundTask.h"
#include "ui/FilePage.h"
#include "ui/ResultsPage.h"
#include "ui/UserInterface.h"

#include <QApplication>
#include <QDateTime>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <iostream>

// The main window's run: validated and started on the window's thread, carried out on a worker thread, its
// outcome shown when it has ended.

namespace zarododi::ui {

namespace {

// Exit statuses of an unattended run, as the command line gives them.
constexpr int ExitValidationFailure = 2;
constexpr int ExitRunFailure = 3;
// A run that lasts longer asks for the user's attention at its end when the window is not active.
constexpr qint64 NotableRunMilliseconds = 60000;

std::string Count(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

} // namespace

// ---- The run ----

void MainWindow::startRun()
{
    // A Start while a run is in progress (a second click, the automatic start) is ignored, as is one while a
    // picked library is still being listed.
    if (running_ || tasks_->busy())
        return;
    const RunChoices choices = shownChoices();

    RunPlan plan;
    try {
        plan = PrepareRun(choices, libraryFolder_);
    } catch (const ValidationError& e) {
        if (unattended()) {
            showRunFailure(e.what(), ExitValidationFailure);
            return;
        }
        ui_.showValidationError(this, e.what());
        filePage_->focusChoice(e.field());
        return;
    }

    const std::vector<WorkItem> notWorkbooks = TakeOutNonRegularFiles(plan);
    if (plan.folderMode)
        filePage_->startProgress(std::max<int>(1, static_cast<int>(plan.items.size())));
    // Merged into the list files at once, as the command line does, so that runs of other windows and programs
    // meanwhile keep their entries; the lists show what the files hold then.
    HistoryLists history;
    try {
        history = AddRunToHistoryFiles(choices);
    } catch (const Error& e) {
        history = filePage_->history();
        AddRunToHistory(history, choices);
        std::cerr << "Warning: the history lists were not saved: " << e.what() << '\n';
    }
    filePage_->setHistory(history);

    running_ = true;
    runFolderMode_ = plan.folderMode;
    runMacro_ = plan.macro;
    runTarget_ = choices.target;
    runSourceFolder_ = plan.folderMode ? WithTrailingDelimiter(choices.source) : std::string();
    runTotal_ = plan.items.size();
    runEnded_ = 0;
    runSkipped_ = notWorkbooks.size();
    runStartedAt_ = QDateTime::currentMSecsSinceEpoch();
    resultsPage_->clear();
    for (std::size_t i = 0; i < notWorkbooks.size(); ++i)
        addResult(static_cast<int>(i), notWorkbooks[i].source, notWorkbooks[i].target, WorkbookStatus::Skipped,
                  NotRegularFileWords);
    statusLine_->showMessage(RunMessages::Started);
    showRunProgress();
    if (minimizeAfterStart)
        showMinimized();
    filePage_->showRunStarted();
    run_->start(std::move(plan), RunSettingsFor(ExecutionChoicesFromOptions(shownOptions())));
}

void MainWindow::cancelRun()
{
    if (!running_)
        return;
    run_->cancel();
    filePage_->setCancelEnabled(false);
    statusLine_->showMessage("Cancelling: the workbooks in progress are finished first ...");
}

std::string MainWindow::runCountText(const RunTally& tally) const
{
    std::string text = std::to_string(tally.done) + " of " + std::to_string(runTotal_) +
                       " workbooks were processed into " + runTarget_ + ".";
    if (tally.failed > 0)
        text += " " + std::to_string(tally.failed) + " failed.";
    if (tally.interrupted > 0)
        text += " " + Count(tally.interrupted, " was", " were") + " not started.";
    if (runSkipped_ > 0)
        text += " " + Count(runSkipped_, " file was", " files were") + " skipped.";
    return text;
}

void MainWindow::resetRunState()
{
    statusLine_->clearMessage();
    filePage_->resetProgress();
    setWindowTitle(ApplicationTitle);
}

// The title gives the share of the run done, so that it shows in the task bar while the window is minimized.
void MainWindow::showRunProgress()
{
    const std::size_t percent = runTotal_ == 0 ? 0 : runEnded_ * 100 / runTotal_;
    setWindowTitle(QString("%1% (%2/%3) - %4").arg(percent).arg(runEnded_).arg(runTotal_).arg(ApplicationTitle));
}

void MainWindow::runFinished()
{
    running_ = false;
    filePage_->showRunEnded();
    resetRunState();
    const RunOutcome& outcome = run_->outcome();
    if (QDateTime::currentMSecsSinceEpoch() - runStartedAt_ > NotableRunMilliseconds && !isActiveWindow())
        QApplication::alert(this);
    const std::string counts = runCountText(outcome.tally);
    if (outcome.kind == RunOutcome::Kind::Failed) {
        std::string message = DefaultErrorText(outcome.error);
        if (outcome.failure)
            message = DefaultErrorText(outcome.failure->what()) + "\n\nWorkbook: " + outcome.failure->item().source +
                      "\nMacro: " + runMacro_ + "\n" + counts;
        resultsPage_->setSummary("Failed. " + counts);
        pages_->setCurrentWidget(resultsPage_);
        showRunFailure(message, ExitRunFailure);
        return;
    }
    if (outcome.kind == RunOutcome::Kind::Cancelled) {
        const std::string message = "Cancelled: " + counts;
        resultsPage_->setSummary(message);
        if (exitAfterEnd)
            std::cerr << message << std::endl;
        else
            ui_.showMessage(this, message);
        exitStatus_ = exitAfterEnd ? ExitRunFailure : 0;
    } else {
        resultsPage_->setSummary(counts);
        if (!exitAfterEnd)
            ui_.showMessage(this, std::string(RunMessages::Finished) + "\n\n" + counts);
    }
    if (exitAfterEnd)
        closeRequested_ = true;
    emit runEnded();
    if (closeRequested_)
        close();
}
// A run that could not start or stopped at a workbook. Unattended, the message goes to the standard error stream
// and the program ends with the status; otherwise the error box shows it and the window stays.
void MainWindow::showRunFailure(const std::string& text, int status)
{
    if (unattended()) {
        std::cerr << text << std::endl;
        exitStatus_ = status;
        closeRequested_ = true;
    } else {
        ui_.showRunError(this, text);
    }
    emit runEnded();
    if (closeRequested_)
        close();
}

void MainWindow::addResult(int index, const std::string& source, const std::string& target, WorkbookStatus status,
                           const std::string& message)
{
    // Folder mode: the path below the source folder, as the target folder repeats it; file mode: the file's name.
    std::string shown = FileNamePart(source);
    if (runFolderMode_ && source.size() > runSourceFolder_.size() &&
        source.compare(0, runSourceFolder_.size(), runSourceFolder_) == 0)
        shown = source.substr(runSourceFolder_.size());
    resultsPage_->add(index, source, shown, target, status, message);
}

// The result when it is there, else the folder it would be in, else the source's folder.
void MainWindow::openResult(const std::string& source, const std::string& target)
{
    if (FileExists(target))
        openWithDesktop(target);
    else if (FolderExists(DirectoryPart(target)))
        openWithDesktop(DirectoryPart(target));
    else
        openWithDesktop(DirectoryPart(source));
}

void MainWindow::openWithDesktop(const std::string& path)
{
    if (path.empty())
        return;
    if (!ui_.openWithShell(path))
        ui_.showError(this, "No program on this desktop opens " + path);
}

} // namespace zarododi::ui
