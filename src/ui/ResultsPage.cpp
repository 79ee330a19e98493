/*
 * Shows the outcome of a run as an ordered list of rows above the full text of the current one.
 * add() finds a row's place and stores the uncut texts and the sort key in data roles of column 0;
 * the details, the copied line and the open request are read back from there, as the columns may
 * show shortened forms. A change of the current row refreshes the details through a signal. An
 * event filter on the list and the details turns Ctrl+PgUp and Ctrl+PgDn into a signal of the
 * page.
 */
#include "ui/ResultsPage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zarododi::ui {

namespace {

// Kept in column 0 of a row beside its shown text; counting from Qt::UserRole stays clear of Qt's
// own roles.
enum Role { SourceRole = Qt::UserRole, TargetRole, GroupRole, IndexRole, MessageRole };

// The groups of rows, top to bottom.
int GroupOf(WorkbookStatus status)
{
    // Without a default label a compiler can warn of a status added later; until it gets a case it
    // would share group 3 with Interrupted.
    switch (status) {
    case WorkbookStatus::Failed:
        return 0;
    case WorkbookStatus::Done:
        return 1;
    case WorkbookStatus::Skipped:
        return 2;
    case WorkbookStatus::Interrupted:
        break;
    }
    return 3;
}

// The first line of a message, which the column shows; the whole text is the tooltip and the details.
QString FirstLine(const QString& message)
{
    // "Disk full\nRetry" gives "Disk full ..."; a text without a line break, the empty one
    // included, comes back unchanged.
    const qsizetype end = message.indexOf('\n');
    return end < 0 ? message : message.left(end) + " ...";
}

// The row as one line of text: workbook, status, message and result, separated by tabs.
QString RowText(const QTreeWidgetItem& row)
{
    // Workbook and message come from the roles because their columns hold shortened forms; the
    // status has no role and is read from its column.
    return QStringList{row.data(0, SourceRole).toString(), row.text(1), row.data(0, MessageRole).toString(),
                       row.data(0, TargetRole).toString()}
        .join('\t');
}

} // namespace

const char* StatusCaption(WorkbookStatus status)
{
    switch (status) {
    case WorkbookStatus::Done:
        return "Done";
    case WorkbookStatus::Failed:
        return "Failed";
    case WorkbookStatus::Skipped:
        return "Skipped";
    case WorkbookStatus::Interrupted:
        break;
    }
    return "Not started";
}

ResultsPage::ResultsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("resultsPage");
    summary_ = new QLabel(this);
    summary_->setObjectName("resultsSummary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The list and the details are made without a parent: the splitter takes ownership when they
    // are added to it.
    list_ = new QTreeWidget;
    list_->setObjectName("resultsList");
    list_->setHeaderLabels({"Workbook", "Status", "Message"});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->header()->setStretchLastSection(true);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    copyAction_ = new QAction("&Copy", list_);
    copyAction_->setObjectName("copyResultAction");
    copyAction_->setShortcut(QKeySequence::Copy);
    // The shortcut works while the list itself has the focus, so Ctrl+C in the details still
    // copies the text selected there.
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(copyAction_);

    details_ = new QPlainTextEdit;
    details_->setObjectName("resultDetails");
    details_->setReadOnly(true);
    details_->setAccessibleName("Details of the selected workbook");

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(list_);
    splitter->addWidget(details_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary_);
    layout->addWidget(splitter, 1);

    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { showDetails(); });
    connect(list_, &QTreeWidget::itemActivated, this, [this](const QTreeWidgetItem* row) {
        if (row)
            emit openRequested(row->data(0, SourceRole).toString().toStdString(),
                               row->data(0, TargetRole).toString().toStdString());
    });
    connect(copyAction_, &QAction::triggered, this, [this] { copyRow(); });
    list_->installEventFilter(this);
    details_->installEventFilter(this);
}

bool ResultsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Qt first offers a key as ShortcutOverride; accepting it keeps a shortcut from taking the
    // key, which then arrives as a KeyPress. The signal is sent for the KeyPress alone, or one
    // stroke would step two pages.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) &&
            key->modifiers() == Qt::ControlModifier && (watched == list_ || watched == details_)) {
            if (event->type() == QEvent::KeyPress)
                emit pageStepRequested(key->key() == Qt::Key_PageUp ? -1 : 1);
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ResultsPage::clear()
{
    list_->clear();
    details_->clear();
    summary_->clear();
}

void ResultsPage::add(int index, const std::string& source, const std::string& shownName, const std::string& target,
                      WorkbookStatus status, const std::string& message)
{
    const QString text = QString::fromStdString(message);
    auto* row = new QTreeWidgetItem({QString::fromStdString(shownName), StatusCaption(status), FirstLine(text)});
    row->setData(0, SourceRole, QString::fromStdString(source));
    row->setData(0, TargetRole, QString::fromStdString(target));
    // Group and index together are the sort key that later calls of add() compare with.
    row->setData(0, GroupRole, GroupOf(status));
    row->setData(0, IndexRole, index);
    row->setData(0, MessageRole, text);
    row->setToolTip(0, QString::fromStdString(source));
    row->setToolTip(2, text);
    if (status == WorkbookStatus::Failed)
        row->setForeground(1, QColor(Qt::red));
    // Rows come in the order the workbooks end; each goes to its group's place in source order.
    const auto before = [&](const QTreeWidgetItem* other) {
        // With Done 1, Done 4 and Skipped 2 in the list, a new Done 3 passes Done 1 and stops at
        // Done 4, so it goes to position 1. The scan relies on the rows being in this order
        // already.
        const int group = other->data(0, GroupRole).toInt();
        return group > GroupOf(status) || (group == GroupOf(status) && other->data(0, IndexRole).toInt() > index);
    };
    int position = 0;
    while (position < list_->topLevelItemCount() && !before(list_->topLevelItem(position)))
        ++position;
    list_->insertTopLevelItem(position, row);
    // The first row becomes current, and so does a failure that lands on top: Failed 2 takes over
    // from Failed 5, while Failed 7 goes below and leaves the current row alone.
    if (list_->topLevelItemCount() == 1 || (position == 0 && status == WorkbookStatus::Failed))
        list_->setCurrentItem(row);
    // The message column is left out because the header stretches the last section.
    for (int column = 0; column < 2; ++column)
        list_->resizeColumnToContents(column);
}

void ResultsPage::setSummary(const std::string& text)
{
    summary_->setText(QString::fromStdString(text));
}

void ResultsPage::showDetails()
{
    const QTreeWidgetItem* row = list_->currentItem();
    if (!row) {
        details_->clear();
        return;
    }
    QString text = "Workbook: " + row->data(0, SourceRole).toString() +
                   "\nResult: " + row->data(0, TargetRole).toString() + "\nStatus: " + row->text(1);
    const QString message = row->data(0, MessageRole).toString();
    if (!message.isEmpty())
        text += "\n\n" + message;
    details_->setPlainText(text);
}

void ResultsPage::copyRow()
{
    // Without a current row the clipboard keeps what it holds.
    if (const QTreeWidgetItem* row = list_->currentItem())
        QApplication::clipboard()->setText(RowText(*row));
}

} // namespace zarododi::ui
