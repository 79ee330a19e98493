#pragma once

#include "batch/RunExecution.h"

#include <QWidget>

#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace zarododi::ui {

// The Results page: a summary line, one row a workbook of the last run (failures first, then the results, then
// the workbooks skipped or never started, each group in source order), and the selected row's whole text below.
// A row is copied with Ctrl+C or its context menu; a double-click asks for its result to be opened.
class ResultsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ResultsPage(QWidget* parent = nullptr);

    void clear();
    // index: the workbook's place in the run's list; shownName: its path as the page shows it.
    void add(int index, const std::string& source, const std::string& shownName, const std::string& target,
             WorkbookStatus status, const std::string& message);
    void setSummary(const std::string& text);

signals:
    // A row was activated: the workbook and its result.
    void openRequested(const std::string& source, const std::string& target);
    // Ctrl+PgUp (-1) or Ctrl+PgDn (1), which the list and the details would otherwise take for themselves.
    void pageStepRequested(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDetails();
    void copyRow();

    QLabel* summary_;
    QTreeWidget* list_;
    QPlainTextEdit* details_;
    QAction* copyAction_;
};

// The word of the Results page for a status: Done, Failed, Skipped, Not started.
const char* StatusCaption(WorkbookStatus status);

} // namespace zarododi::ui
