#include "ui/MainWindow.h"

#include "batch/RunExecution.h"
#include "core/ValidationError.h"
#include "core/WholeFile.h"
#include "job/ExecutionChoices.h"
#include "job/PrepareRun.h"
#include "job/RunHistory.h"
#include "job/RunMessages.h"
#include "settings/Options.h"
#include "ui/BackgroundRun.h"
#include "ui/BackgroundTask.h"
#include "ui/ComboBoxText.h"
#include "ui/UserInterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <iostream>

// The main window's run: validated and started on the window's thread, carried out on a worker thread, its
// outcome shown when it has ended.

namespace zarododi::ui {

namespace {

// Exit statuses of an unattended run, as the command line gives them.
constexpr int ExitValidationFailure = 2;
constexpr int ExitRunFailure = 3;

std::string RunFailureText(const std::string& message, const std::string& workbook, const std::string& macro,
                           std::size_t done, std::size_t total)
{
    return DefaultErrorText(message) + "\n\nWorkbook: " + workbook + "\nMacro: " + macro + "\n" + std::to_string(done) +
           " of " + std::to_string(total) + " workbooks were processed before the failure.";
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
        ui_.showError(this, e.what());
        QWidget* focus[] = {libraryBox, macroBox, sourceBox, targetBox, parametersBox};
        focus[static_cast<int>(e.field())]->setFocus();
        return;
    }

    const std::vector<WorkItem> notWorkbooks = TakeOutNonRegularFiles(plan);
    if (plan.folderMode) {
        progressBar->setRange(0, std::max<int>(1, static_cast<int>(plan.items.size())));
        progressBar->setValue(0);
    }
    // Merged into the list files at once, as the command line does, so that runs of other windows and programs
    // meanwhile keep their entries; the lists show what the files hold then.
    HistoryLists history;
    try {
        history = AddRunToHistoryFiles(choices);
    } catch (const Error& e) {
        history.parameters = BoxEntries(parametersBox);
        history.sources = BoxEntries(sourceBox);
        history.targets = BoxEntries(targetBox);
        AddRunToHistory(history, choices);
        std::cerr << "Warning: the history lists were not saved: " << e.what() << '\n';
    }
    SetBoxEntries(parametersBox, history.parameters);
    SetBoxEntries(sourceBox, history.sources);
    SetBoxEntries(targetBox, history.targets);
    resultsList->clear();
    for (const WorkItem& item : notWorkbooks)
        addResult(QString::fromStdString(item.source), "Skipped", NotRegularFileWords, false);
    statusLine->showMessage(RunMessages::Started);
    if (minimizeAfterStart)
        showMinimized();

    running_ = true;
    runFolderMode_ = plan.folderMode;
    runMacro_ = plan.macro;
    runTarget_ = choices.target;
    runTotal_ = plan.items.size();
    startButton->setEnabled(false);
    cancelButton->setEnabled(true);
    run_->start(std::move(plan), RunSettingsFor(ExecutionChoicesFromOptions(shownOptions())));
}

void MainWindow::cancelRun()
{
    if (!running_)
        return;
    run_->cancel();
    cancelButton->setEnabled(false);
    statusLine->showMessage("Cancelling: the workbooks in progress are finished first ...");
}

void MainWindow::runFinished()
{
    running_ = false;
    startButton->setEnabled(true);
    cancelButton->setEnabled(false);
    progressBar->setTextVisible(false);
    const RunOutcome& outcome = run_->outcome();
    if (outcome.kind == RunOutcome::Kind::Failed) {
        const std::string message = outcome.failure
                                        ? RunFailureText(outcome.failure->what(), outcome.failure->item().source,
                                                         runMacro_, outcome.failure->done(), runTotal_)
                                        : DefaultErrorText(outcome.error);
        showRunFailure(message, ExitRunFailure);
        return;
    }
    statusLine->clearMessage();
    if (runFolderMode_)
        progressBar->setValue(0);
    if (outcome.kind == RunOutcome::Kind::Cancelled) {
        const std::string message = "Cancelled: " + std::to_string(outcome.done) + " of " + std::to_string(runTotal_) +
                                    " workbooks were processed into " + runTarget_ + ".";
        if (exitAfterEnd)
            std::cerr << message << std::endl;
        else
            ui_.showMessage(this, message);
        exitStatus_ = exitAfterEnd ? ExitRunFailure : 0;
    } else if (!exitAfterEnd) {
        ui_.showMessage(this, std::string(RunMessages::Finished) + "\n\n" + std::to_string(outcome.done) + " of " +
                                  std::to_string(runTotal_) + " workbooks were processed into " + runTarget_ + ".");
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

void MainWindow::addResult(const QString& source, const QString& status, const QString& message, bool failed)
{
    auto* row = new QTreeWidgetItem({source, status, message});
    row->setToolTip(2, message); // the whole text where the column cuts it
    if (failed) {
        // Failures stay above the workbooks that went well, in the order they came.
        int position = 0;
        while (position < resultsList->topLevelItemCount() &&
               resultsList->topLevelItem(position)->data(0, Qt::UserRole).toBool())
            ++position;
        row->setData(0, Qt::UserRole, true);
        row->setForeground(1, QColor(Qt::red));
        resultsList->insertTopLevelItem(position, row);
    } else {
        resultsList->addTopLevelItem(row);
    }
}

} // namespace zarododi::ui
