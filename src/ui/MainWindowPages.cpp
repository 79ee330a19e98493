/*
 * Builds the window's tab pages and its menu bar and leaves the controls in members for later use.
 * The File page is put together here control by control, while the other two pages are objects
 * that are only created and added as tabs. Both page functions append to the same tab widget,
 * which has to exist before they run, and the order of the calls is the order of the tabs. Apart
 * from the event filter for drops, nothing is hooked up to handlers here.
 */
#include "ui/MainWindow.h"

#include "ui/LibraryPage.h"
#include "ui/ResultsPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The main window's pages and menus, laid out with Qt layouts: every control gets the room its caption needs at
// the desktop's font and scale, and the boxes take the width that is left.

namespace zarododi::ui {

namespace {

// The minimum is measured in the box's font at the time of the call: with an average character of
// 7 pixels it is 84 pixels. A font set later does not change it.
template <class Box> Box* stretching(Box* box)
{
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 12);
    return box;
}

// With NoInsert, Return in the edit field does not append the typed text to the list, so entries
// get there only through code. The size hint follows the minimum of 12 characters and not the
// longest entry, so a long path in the list does not widen the window.
QComboBox* historyCombo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return stretching(box);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The buddy has to exist already, as its pointer is passed in; the access letter in the caption
// then moves the focus to it.
QLabel* label(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Tab moves through the controls in the order they are created, so each box is created just before
// its button. While this page shows, the access letters of menu titles, tabs and controls all
// differ: Alt+F opens the File menu, so the tab takes I. A new caption here can still use J, K, Q,
// V, X or Z; a letter used twice would only move the focus between its owners.
void MainWindow::createFilePage()
{
    filePage = new QWidget;
    filePage->setObjectName("filePage");
    pages->addTab(filePage, "F&ile");

    macroGroup = new QGroupBox("Select macro", filePage);
    macroGroup->setObjectName("macroGroup");
    libraryBox = historyCombo(macroGroup, "libraryBox");
    loadLibraryButton = button(macroGroup, "loadLibraryButton", "Lo&ad...");
    macroBox = stretching(new QComboBox(macroGroup));
    macroBox->setObjectName("macroBox");
    macroBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    macroBox->setMinimumContentsLength(12);
    macroInfoButton = button(macroGroup, "macroInfoButton", "I&nfo...");
    parametersBox = historyCombo(macroGroup, "parametersBox");
    auto* macroGrid = new QGridLayout(macroGroup);
    macroGrid->addWidget(label(macroGroup, "&Library", libraryBox), 0, 0);
    macroGrid->addWidget(libraryBox, 0, 1);
    macroGrid->addWidget(loadLibraryButton, 0, 2);
    macroGrid->addWidget(label(macroGroup, "&Macro", macroBox), 1, 0);
    macroGrid->addWidget(macroBox, 1, 1);
    macroGrid->addWidget(macroInfoButton, 1, 2);
    macroGrid->addWidget(label(macroGroup, "&Parameters", parametersBox), 2, 0);
    macroGrid->addWidget(parametersBox, 2, 1);
    // Only the middle column stretches, so extra width goes to the boxes while captions and
    // buttons keep theirs.
    macroGrid->setColumnStretch(1, 1);

    applyToGroup = new QGroupBox("Apply macro to", filePage);
    applyToGroup->setObjectName("applyToGroup");
    fileModeButton = new QRadioButton("Fil&e", applyToGroup);
    fileModeButton->setObjectName("fileModeButton");
    folderModeButton = new QRadioButton("Fol&der", applyToGroup);
    folderModeButton->setObjectName("folderModeButton");
    // Radio buttons with the same parent exclude each other, so checking this one is enough to
    // start in folder mode.
    folderModeButton->setChecked(true);
    sourceBox = historyCombo(applyToGroup, "sourceBox");
    browseSourceButton = button(applyToGroup, "browseSourceButton", "&Browse...");
    targetBox = historyCombo(applyToGroup, "targetBox");
    browseTargetButton = button(applyToGroup, "browseTargetButton", "Bro&wse...");
    targetIsSourceBox = new QCheckBox("Tar&get = Source", applyToGroup);
    targetIsSourceBox->setObjectName("targetIsSourceBox");
    includeSubfoldersBox = new QCheckBox("In&clude subfolders", applyToGroup);
    includeSubfoldersBox->setObjectName("includeSubfoldersBox");
    includeSubfoldersBox->setChecked(true);
    // Hidden in file mode, the box keeps its place: nothing else moves.
    QSizePolicy kept = includeSubfoldersBox->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    includeSubfoldersBox->setSizePolicy(kept);

    auto* modes = new QHBoxLayout;
    modes->addWidget(fileModeButton);
    modes->addWidget(folderModeButton);
    modes->addStretch();
    auto* checks = new QHBoxLayout;
    checks->addWidget(targetIsSourceBox);
    checks->addWidget(includeSubfoldersBox);
    checks->addStretch();
    auto* applyGrid = new QGridLayout(applyToGroup);
    // The row spans all three columns, as the check boxes do below, so its width is not forced on
    // the caption column.
    applyGrid->addLayout(modes, 0, 0, 1, 3);
    applyGrid->addWidget(label(applyToGroup, "So&urce", sourceBox), 1, 0);
    applyGrid->addWidget(sourceBox, 1, 1);
    applyGrid->addWidget(browseSourceButton, 1, 2);
    applyGrid->addWidget(label(applyToGroup, "&Target", targetBox), 2, 0);
    applyGrid->addWidget(targetBox, 2, 1);
    applyGrid->addWidget(browseTargetButton, 2, 2);
    applyGrid->addLayout(checks, 3, 0, 1, 3);
    applyGrid->setColumnStretch(1, 1);

    progressBar = new QProgressBar(filePage);
    progressBar->setObjectName("progressBar");
    // An idle bar needs a real range: with both ends at 0 Qt would show it as busy.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    // Ignored drops the bar's own width hint; with the stretch of 1 in the row it takes what the
    // two buttons leave.
    progressBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    startButton = button(filePage, "startButton", "&Start");
    // Escape, as in a dialog: the letters of the tabs and controls leave none for it.
    cancelButton = button(filePage, "cancelButton", "Cancel");
    cancelButton->setShortcut(QKeySequence::Cancel);
    cancelButton->setToolTip("Cancel the run once the workbooks in progress are saved (Esc)");
    // While the button is disabled its shortcut is dead too, so Escape does nothing before a run.
    cancelButton->setEnabled(false);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(progressBar, 1);
    runRow->addWidget(startButton);
    runRow->addWidget(cancelButton);

    auto* page = new QVBoxLayout(filePage);
    page->addWidget(macroGroup);
    page->addWidget(applyToGroup);
    // Spare height collects here, which keeps the progress row at the bottom edge of the page.
    page->addStretch();
    page->addLayout(runRow);

    // The edit field covers most of an editable box and gets its own drag events, so the filter
    // goes on both widgets; on the box alone it would miss drops on the text. lineEdit() is not
    // null because historyCombo made these boxes editable.
    for (QComboBox* box : {libraryBox, sourceBox}) {
        for (QWidget* dropTarget : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
            dropTarget->setAcceptDrops(true);
            dropTarget->installEventFilter(this);
        }
    }
}

// Has to run after createFilePage, or the File tab would not come first. The pages are created
// without a parent; addTab hands them to the tab widget, which deletes them.
void MainWindow::createLibraryAndResultsPages()
{
    libraryPage_ = new LibraryPage;
    pages->addTab(libraryPage_, "Librar&y");
    resultsPage_ = new ResultsPage;
    pages->addTab(resultsPage_, "&Results");
}

void MainWindow::createMenus()
{
    auto* menu = menuBar();
    menu->setObjectName("mainMenu");
    auto add = [](QMenu* parent, const char* name, const char* caption, const QKeySequence& shortcut = {}) {
        auto* action = parent->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    QMenu* file = menu->addMenu("&File");
    file->setObjectName("fileMenu");
    openParametersAction = add(file, "openParametersAction", "&Open parameters", QKeySequence("Ctrl+O"));
    saveParametersAction = add(file, "saveParametersAction", "&Save parameters", QKeySequence("Ctrl+S"));
    recentParametersMenu = file->addMenu("Open r&ecent");
    recentParametersMenu->setObjectName("recentParametersMenu");
    file->addSeparator();
    openSourceAction = add(file, "openSourceAction", "Open so&urce");
    openTargetAction = add(file, "openTargetAction", "Open &target");
    file->addSeparator();
    exitAction = add(file, "exitAction", "E&xit", QKeySequence("Ctrl+Q"));

    QMenu* options = menu->addMenu("&Options");
    options->setObjectName("optionsMenu");
    processXlsAction = add(options, "processXlsAction", "Process .xls files (Excel &97-2003)");
    processXlsxAction = add(options, "processXlsxAction", "Process .xlsx files (Excel &2007)");
    // Both formats start switched on; setting the marks here runs no handler, as these new actions
    // have no connections yet.
    for (QAction* item : {processXlsAction, processXlsxAction}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    options->addSeparator();
    workersAction = add(options, "workersAction", "Parallel &workers...");

    QMenu* help = menu->addMenu("&Help");
    help->setObjectName("helpMenu");
    helpAction = add(help, "helpAction", "&Help", QKeySequence(Qt::Key_F1));
    aboutAction = add(help, "aboutAction", "&About");
}

} // namespace zarododi::ui
