/*
 * Presents the workbooks of a run in a list ordered by outcome, with the current row's whole text
 * below it. add() is where rows are made: it puts the uncut texts and the sort key into data roles
 * of column 0, and sourceOf(), targetOf(), messageOf(), rowText() and showDetails() read them back
 * from the row. Activating a row emits the row itself, so a receiver gets its texts through those
 * readers. clear() deletes the rows, and pointers to them must not be kept beyond it.
 */
#include "ui/ResultsView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zarododi::ui {

namespace {

// The roles add() fills; the readers below depend on the same column, 0, as well as on the same
// role.
enum Role { SourceRole = Qt::UserRole, TargetRole, GroupRole, IndexRole, MessageRole };

// The groups of rows, top to bottom.
int GroupOf(WorkbookStatus status)
{
    // The numbers are compared by add(), where a smaller one stands higher in the list.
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
    // The cut is made at the first line break: "A\nB\nC" gives "A ...", and a break at the very
    // start leaves just " ...".
    const qsizetype end = message.indexOf('\n');
    return end < 0 ? message : message.left(end) + " ...";
}

} // namespace

const char* StatusCaption(WorkbookStatus status)
{
    // The results are string literals, so callers may keep the pointer and have nothing to free.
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

ResultsView::ResultsView(QWidget* parent) : QWidget(parent)
{
    setObjectName("resultsView");
    summary = new QLabel(this);
    summary->setObjectName("resultsSummary");
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // No parent is given here or to the details, since adding them to the splitter below makes it
    // their owner.
    list = new QTreeWidget;
    list->setObjectName("resultsList");
    list->setHeaderLabels({"Workbook", "Status", "Message"});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->header()->setStretchLastSection(true);
    // This policy builds the context menu from the list's own actions, so adding copyAction to the
    // list gives it both the menu entry and the shortcut.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    copyAction = new QAction("&Copy", list);
    copyAction->setObjectName("copyResultAction");
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(copyAction);

    details = new QPlainTextEdit;
    details->setObjectName("resultDetails");
    details->setReadOnly(true);
    details->setAccessibleName("Details of the selected workbook");

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(list);
    splitter->addWidget(details);
    // Extra height is shared three to one between the list and the details, and neither can be
    // dragged shut.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary);
    layout->addWidget(splitter, 1);

    // This also runs when add() makes a row current, so the details follow without a call from
    // there.
    connect(list, &QTreeWidget::currentItemChanged, this, [this] { showDetails(); });
    connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) { emit openRequested(row); });
    connect(copyAction, &QAction::triggered, this, [this] { copyRow(); });
}

void ResultsView::clear()
{
    list->clear();
    details->clear();
    summary->clear();
}

void ResultsView::add(int index, const std::string& source, const std::string& shownName, const std::string& target,
                      WorkbookStatus status, const std::string& message)
{
    const QString text = QString::fromStdString(message);
    auto* row = new QTreeWidgetItem({QString::fromStdString(shownName), StatusCaption(status), FirstLine(text)});
    row->setData(0, SourceRole, QString::fromStdString(source));
    row->setData(0, TargetRole, QString::fromStdString(target));
    row->setData(0, GroupRole, GroupOf(status));
    row->setData(0, IndexRole, index);
    row->setData(0, MessageRole, text);
    row->setToolTip(0, QString::fromStdString(source));
    row->setToolTip(2, text);
    if (status == WorkbookStatus::Failed)
        row->setForeground(1, QColor(Qt::red));
    // Rows come in the order the workbooks end; each goes to its group's place in source order.
    const auto before = [&](const QTreeWidgetItem* other) {
        // True when the new row must stand above the other: the other's group is lower down, or
        // the group is the same and its index larger. For a new Failed 3, Failed 1 gives false and
        // Failed 6 or Done 0 gives true.
        const int group = other->data(0, GroupRole).toInt();
        return group > GroupOf(status) || (group == GroupOf(status) && other->data(0, IndexRole).toInt() > index);
    };
    int position = 0;
    // If no row has to come after the new one, the loop ends at the row count and the row is
    // appended.
    while (position < list->topLevelItemCount() && !before(list->topLevelItem(position)))
        ++position;
    list->insertTopLevelItem(position, row);
    // A failure reaching the top replaces the current row, even one the user picked; other rows
    // arriving later leave the choice as it is.
    if (list->topLevelItemCount() == 1 || (position == 0 && status == WorkbookStatus::Failed))
        list->setCurrentItem(row);
    for (int column = 0; column < 2; ++column)
        list->resizeColumnToContents(column);
}

void ResultsView::setSummary(const std::string& text)
{
    summary->setText(QString::fromStdString(text));
}

std::string ResultsView::sourceOf(const QTreeWidgetItem& row)
{
    // A row that add() did not make has no such data and yields an empty string.
    return row.data(0, SourceRole).toString().toStdString();
}

std::string ResultsView::targetOf(const QTreeWidgetItem& row)
{
    return row.data(0, TargetRole).toString().toStdString();
}

std::string ResultsView::messageOf(const QTreeWidgetItem& row)
{
    return row.data(0, MessageRole).toString().toStdString();
}

QString ResultsView::rowText(const QTreeWidgetItem& row)
{
    return QStringList{row.data(0, SourceRole).toString(), row.text(1), row.data(0, MessageRole).toString(),
                       row.data(0, TargetRole).toString()}
        .join('\t');
}

void ResultsView::showDetails()
{
    const QTreeWidgetItem* row = list->currentItem();
    // There is no current row when the list is empty, and the old text must not stay behind.
    if (!row) {
        details->clear();
        return;
    }
    QString text = "Workbook: " + row->data(0, SourceRole).toString() +
                   "\nResult: " + row->data(0, TargetRole).toString() + "\nStatus: " + row->text(1);
    const QString message = row->data(0, MessageRole).toString();
    // The blank line belongs to the message, so a workbook without one ends at its status.
    if (!message.isEmpty())
        text += "\n\n" + message;
    details->setPlainText(text);
}

void ResultsView::copyRow()
{
    if (const QTreeWidgetItem* row = list->currentItem())
        QApplication::clipboard()->setText(rowText(*row));
}

} // namespace zarododi::ui
