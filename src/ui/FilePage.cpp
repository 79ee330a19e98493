/*
 * Builds a page of controls for picking a library, macro, parameters, source and target, and turns
 * their state into plain values and back. A caller fills the boxes through the setters, reads the
 * lot with choices(), and brackets a run with showRunStarted() and showRunEnded(), feeding the
 * progress bar in between. The tick in the "Target = Source" box links the two path boxes: source
 * edits are copied to the target, and a differing target clears the tick. Text set by code does
 * not run the edit handlers, so the choose methods call them directly. Files dropped on the
 * library or source box are checked in the event filter and passed on as signals, except during a
 * run.
 */
#include "ui/FilePage.h"

#include "core/PathRules.h"
#include "ui/ComboBoxText.h"
#include "ui/PageControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace zarododi::ui {

FilePage::FilePage(QWidget* parent) : QWidget(parent)
{
    setObjectName("filePage");

    // The letters after '&' on this page all differ. A new control needs a free one, because a
    // letter shared by two controls moves the focus between them instead of triggering one.
    auto* macroGroup = new QGroupBox("Select macro", this);
    macroGroup->setObjectName("macroGroup");
    // Tab visits controls in the order they are created, so moving these lines changes keyboard
    // navigation even though the grid fixes the positions.
    libraryBox_ = HistoryBox(macroGroup, "libraryBox");
    auto* loadLibraryButton = PageButton(macroGroup, "loadLibraryButton", "Lo&ad...");
    macroBox_ = ListBox(macroGroup, "macroBox");
    auto* macroInfoButton = PageButton(macroGroup, "macroInfoButton", "I&nfo...");
    parametersBox_ = HistoryBox(macroGroup, "parametersBox");
    auto* macroGrid = new QGridLayout(macroGroup);
    macroGrid->addWidget(BuddyLabel(macroGroup, "&Library", libraryBox_), 0, 0);
    macroGrid->addWidget(libraryBox_, 0, 1);
    macroGrid->addWidget(loadLibraryButton, 0, 2);
    macroGrid->addWidget(BuddyLabel(macroGroup, "&Macro", macroBox_), 1, 0);
    macroGrid->addWidget(macroBox_, 1, 1);
    macroGrid->addWidget(macroInfoButton, 1, 2);
    macroGrid->addWidget(BuddyLabel(macroGroup, "&Parameters", parametersBox_), 2, 0);
    macroGrid->addWidget(parametersBox_, 2, 1);
    macroGrid->setColumnStretch(1, 1);

    auto* applyToGroup = new QGroupBox("Apply macro to", this);
    applyToGroup->setObjectName("applyToGroup");
    fileModeButton_ = new QRadioButton("Fil&e", applyToGroup);
    fileModeButton_->setObjectName("fileModeButton");
    folderModeButton_ = new QRadioButton("Fol&der", applyToGroup);
    folderModeButton_->setObjectName("folderModeButton");
    // Radio buttons with the same parent exclude each other, so this also leaves the file button
    // off. Folder mode goes with the subfolder box being shown.
    folderModeButton_->setChecked(true);
    sourceBox_ = HistoryBox(applyToGroup, "sourceBox");
    auto* browseSourceButton = PageButton(applyToGroup, "browseSourceButton", "&Browse...");
    targetBox_ = HistoryBox(applyToGroup, "targetBox");
    auto* browseTargetButton = PageButton(applyToGroup, "browseTargetButton", "Bro&wse...");
    targetIsSourceBox_ = new QCheckBox("Tar&get = Source", applyToGroup);
    targetIsSourceBox_->setObjectName("targetIsSourceBox");
    includeSubfoldersBox_ = new QCheckBox("In&clude subfolders", applyToGroup);
    includeSubfoldersBox_->setObjectName("includeSubfoldersBox");
    includeSubfoldersBox_->setChecked(true);
    // Hidden in file mode, the box keeps its place: nothing else moves.
    QSizePolicy kept = includeSubfoldersBox_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    includeSubfoldersBox_->setSizePolicy(kept);

    // These rows start without a parent; addLayout() below gives them to the grid, which then owns
    // them. They span all three columns, so they do not affect the label and button widths.
    auto* modes = new QHBoxLayout;
    modes->addWidget(fileModeButton_);
    modes->addWidget(folderModeButton_);
    modes->addStretch();
    auto* checks = new QHBoxLayout;
    checks->addWidget(targetIsSourceBox_);
    checks->addWidget(includeSubfoldersBox_);
    checks->addStretch();
    auto* applyGrid = new QGridLayout(applyToGroup);
    applyGrid->addLayout(modes, 0, 0, 1, 3);
    applyGrid->addWidget(BuddyLabel(applyToGroup, "So&urce", sourceBox_), 1, 0);
    applyGrid->addWidget(sourceBox_, 1, 1);
    applyGrid->addWidget(browseSourceButton, 1, 2);
    applyGrid->addWidget(BuddyLabel(applyToGroup, "&Target", targetBox_), 2, 0);
    applyGrid->addWidget(targetBox_, 2, 1);
    applyGrid->addWidget(browseTargetButton, 2, 2);
    applyGrid->addLayout(checks, 3, 0, 1, 3);
    applyGrid->setColumnStretch(1, 1);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("progressBar");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    // The ignored width keeps a long text in the bar from widening the window; the stretch in the
    // row gives the bar its actual width.
    progressBar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    startButton_ = PageButton(this, "startButton", "&Start");
    // Escape, as in a dialog: the letters of the tabs and controls leave none for it.
    cancelButton_ = PageButton(this, "cancelButton", "Cancel");
    cancelButton_->setShortcut(QKeySequence::Cancel);
    cancelButton_->setToolTip("Cancel the run once the workbooks in progress are saved (Esc)");
    cancelButton_->setEnabled(false);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(progressBar_, 1);
    runRow->addWidget(startButton_);
    runRow->addWidget(cancelButton_);

    auto* page = new QVBoxLayout(this);
    page->addWidget(macroGroup);
    page->addWidget(applyToGroup);
    page->addStretch();
    page->addLayout(runRow);

    // The line edit inside an editable box receives drags itself, so both widgets need the filter.
    // A box without a line edit would yield null here.
    for (QComboBox* box : {libraryBox_, sourceBox_}) {
        for (QWidget* dropTarget : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
            dropTarget->setAcceptDrops(true);
            dropTarget->installEventFilter(this);
        }
    }

    connect(startButton_, &QPushButton::clicked, this, &FilePage::startClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &FilePage::cancelClicked);
    connect(browseSourceButton, &QPushButton::clicked, this, &FilePage::browseSourceClicked);
    connect(browseTargetButton, &QPushButton::clicked, this, &FilePage::browseTargetClicked);
    connect(loadLibraryButton, &QPushButton::clicked, this, &FilePage::loadLibraryClicked);
    connect(macroInfoButton, &QPushButton::clicked, this, &FilePage::macroInfoClicked);
    // activated fires when the user picks an entry, not when setCurrentIndex() is called, so
    // showLibrary() does not trigger libraryChosen.
    connect(libraryBox_, &QComboBox::activated, this, &FilePage::libraryChosen);
    // Change events come from the user only: typing or picking an entry.
    connect(sourceBox_->lineEdit(), &QLineEdit::textEdited, this, &FilePage::sourceEdited);
    connect(sourceBox_, &QComboBox::activated, this, &FilePage::sourceEdited);
    connect(targetBox_->lineEdit(), &QLineEdit::textEdited, this, &FilePage::targetEdited);
    connect(targetBox_, &QComboBox::activated, this, &FilePage::targetEdited);
    // clicked, unlike toggled, stays silent when setFolderMode() checks a button. It also fires on
    // a click on the button already chosen, a case in which showChosenMode() returns false.
    connect(fileModeButton_, &QRadioButton::clicked, this, &FilePage::modeClicked);
    connect(folderModeButton_, &QRadioButton::clicked, this, &FilePage::modeClicked);
    // toggled also fires when targetEdited() clears the tick; the slot then does nothing, so the
    // target the user typed stays.
    connect(targetIsSourceBox_, &QCheckBox::toggled, this, &FilePage::targetIsSourceToggled);
}

RunChoices FilePage::choices() const
{
    RunChoices choices;
    choices.library = BoxText(libraryBox_);
    choices.macro = BoxText(macroBox_);
    choices.parameters = BoxText(parametersBox_);
    choices.folderMode = !fileModeButton_->isChecked();
    choices.source = BoxText(sourceBox_);
    choices.target = BoxText(targetBox_);
    choices.includeSubfolders = includeSubfoldersBox_->isChecked();
    return choices;
}

// Applies parameters, source, target and the subfolder tick only; the library, macro and mode in
// the choices are left to the caller. A box that already shows the value is not touched.
void FilePage::showLoadedChoices(const RunChoices& choices)
{
    for (auto [box, value] : {std::pair{parametersBox_, &choices.parameters},
                              {sourceBox_, &choices.source},
                              {targetBox_, &choices.target}}) {
        if (*value != BoxText(box))
            SetBoxText(box, *value);
    }
    includeSubfoldersBox_->setChecked(choices.includeSubfolders);
}

// ---- Library and macro ----

std::string FilePage::library() const
{
    return BoxText(libraryBox_);
}

void FilePage::setLibrary(const std::string& text)
{
    SetBoxText(libraryBox_, text);
}

void FilePage::showLibrary(const std::string& library)
{
    const QSignalBlocker block(libraryBox_);
    // Looks for the whole text with matching case. Selecting a found entry keeps the list position
    // in step with the text; a library outside the list is shown as plain text.
    const int entry =
        libraryBox_->findText(QString::fromStdString(library), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (entry >= 0)
        libraryBox_->setCurrentIndex(entry);
    else
        SetBoxText(libraryBox_, library);
}

std::vector<std::string> FilePage::libraryEntries() const
{
    return BoxEntries(libraryBox_);
}

void FilePage::addLibraryEntries(const std::vector<std::string>& names)
{
    const QSignalBlocker block(libraryBox_);
    // Adding the first item to an empty box selects it and overwrites the edit text, so the shown
    // text is saved here and put back after the loop. Names already in the list are added again.
    const QString shown = libraryBox_->currentText();
    for (const auto& name : names)
        libraryBox_->addItem(QString::fromStdString(name));
    libraryBox_->setEditText(shown);
}

void FilePage::setMacros(const std::vector<std::string>& names)
{
    macroBox_->clear();
    for (const auto& name : names)
        macroBox_->addItem(QString::fromStdString(name));
    // Qt selects the first item added to an empty box. Resetting to -1 leaves no macro chosen
    // until a select method or the user picks one; macroIndex() returns that -1, otherwise the
    // position in the names passed here.
    macroBox_->setCurrentIndex(-1);
}

int FilePage::macroIndex() const
{
    return macroBox_->currentIndex();
}

void FilePage::selectFirstMacro()
{
    if (macroBox_->count() > 0)
        macroBox_->setCurrentIndex(0);
}

void FilePage::selectMacroNamed(const std::string& name)
{
    const int macro = FindEntryIgnoringCase(macroBox_, name);
    // A name that is not found clears the selection, so a different macro does not stay chosen by
    // mistake. An empty name without a match keeps the current selection.
    if (macro >= 0 || !name.empty())
        macroBox_->setCurrentIndex(macro);
}

void FilePage::setMacroChoiceEnabled(bool enabled)
{
    macroBox_->setEnabled(enabled);
}

// ---- Mode, source and target ----

bool FilePage::folderMode() const
{
    return folderModeButton_->isChecked();
}

void FilePage::setFolderMode(bool folder)
{
    (folder ? folderModeButton_ : fileModeButton_)->setChecked(true);
}

// Brings the subfolder box in line with the mode and tells whether anything changed. The box's
// hidden flag serves as the record of the mode last shown: if file mode hid it and folder is now
// checked, true is compared with false, so the box is shown and true returned; a second call
// returns false.
bool FilePage::showChosenMode()
{
    const bool folder = folderModeButton_->isChecked();
    // isHidden() reflects the box's own flag. isVisible() would also be false while the window or
    // the tab around it is not shown, and would give a false change.
    if (folder == !includeSubfoldersBox_->isHidden())
        return false;
    includeSubfoldersBox_->setVisible(folder);
    return true;
}

// Both boxes end up equal, so a tick in "Target = Source" still holds.
void FilePage::clearSourceAndTarget()
{
    SetBoxText(sourceBox_, "");
    SetBoxText(targetBox_, "");
}

std::string FilePage::source() const
{
    return BoxText(sourceBox_);
}

std::string FilePage::target() const
{
    return BoxText(targetBox_);
}

void FilePage::chooseSource(const std::string& path)
{
    SetBoxText(sourceBox_, path);
    // Setting the text does not emit textEdited, so the handler is called here to copy the path to
    // the target when the tick is set.
    sourceEdited();
}

void FilePage::chooseTarget(const std::string& path)
{
    SetBoxText(targetBox_, path);
    targetEdited();
}

void FilePage::sourceEdited()
{
    if (targetIsSourceBox_->isChecked())
        SetBoxText(targetBox_, BoxText(sourceBox_));
}

void FilePage::targetEdited()
{
    // Case is ignored, so a target of "c:\data" beside a source of "C:\Data" keeps the tick.
    if (!SameTextIgnoringCase(BoxText(sourceBox_), BoxText(targetBox_)))
        targetIsSourceBox_->setChecked(false);
}

void FilePage::targetIsSourceToggled()
{
    if (targetIsSourceBox_->isChecked())
        SetBoxText(targetBox_, BoxText(sourceBox_));
}

// ---- History lists ----

HistoryLists FilePage::history() const
{
    HistoryLists lists;
    lists.parameters = BoxEntries(parametersBox_);
    lists.sources = BoxEntries(sourceBox_);
    lists.targets = BoxEntries(targetBox_);
    return lists;
}

void FilePage::setHistory(const HistoryLists& lists)
{
    SetBoxEntries(parametersBox_, lists.parameters);
    setSourceTargetHistory(lists);
}

// Separate from setHistory() so that the two path lists can be exchanged, as for another mode,
// without touching the parameters list.
void FilePage::setSourceTargetHistory(const HistoryLists& lists)
{
    SetBoxEntries(sourceBox_, lists.sources);
    SetBoxEntries(targetBox_, lists.targets);
}

// ---- The run ----

void FilePage::focusChoice(RunField field)
{
    // The order must follow the numeric values of RunField, from 0 for the library to 4 for the
    // parameters. A new or moved enumerator needs the same change here, or the index picks the
    // wrong box or runs past the array.
    QWidget* focus[] = {libraryBox_, macroBox_, sourceBox_, targetBox_, parametersBox_};
    focus[static_cast<int>(field)]->setFocus();
}

void FilePage::setStartEnabled(bool enabled)
{
    startButton_->setEnabled(enabled);
}

void FilePage::setCancelEnabled(bool enabled)
{
    cancelButton_->setEnabled(enabled);
}

void FilePage::showRunStarted()
{
    // Makes the event filter refuse drops until showRunEnded() clears it.
    running_ = true;
    // The focus stays on the run's buttons: Start gives it to Cancel, which gives it back at the end.
    const bool startHadFocus = startButton_->hasFocus();
    // Cancel is enabled before it gets the focus, since a disabled button cannot take it. The
    // Start button's focus was read earlier because disabling a focused button loses it.
    cancelButton_->setEnabled(true);
    startButton_->setEnabled(false);
    if (startHadFocus || !QApplication::focusWidget())
        cancelButton_->setFocus();
}

void FilePage::showRunEnded()
{
    running_ = false;
    // Read before the buttons change, for the same reason as at the start. If the user moved the
    // focus to another control during the run, it stays there.
    const bool cancelHadFocus = cancelButton_->hasFocus();
    startButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    if (cancelHadFocus || !QApplication::focusWidget())
        startButton_->setFocus();
}

void FilePage::startProgress(int total)
{
    // With a total of 12, setProgress(3) fills a quarter of the bar. A total of 0 makes Qt show a
    // busy indicator instead of a fraction.
    progressBar_->setRange(0, total);
    progressBar_->setValue(0);
}

void FilePage::showWorkbookInProgress(const QString& text)
{
    progressBar_->setFormat(text);
    progressBar_->setTextVisible(true);
}

void FilePage::setProgress(int ended)
{
    progressBar_->setValue(ended);
}

void FilePage::resetProgress()
{
    // The range of the last run stays until the next startProgress(); only the fill and the text
    // go.
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
}

// ---- Drag and drop ----

bool FilePage::isSourceBox(const QObject* watched) const
{
    return watched == sourceBox_ || watched == sourceBox_->lineEdit();
}

// The source box takes a folder or a workbook, the library box a file.
bool FilePage::acceptsDrop(const QObject* target, const QString& path) const
{
    const QFileInfo file(path);
    // The name test is a substring match, so "Book.XLSX" and "Book.xlsm" pass as well as
    // "Book.xls". Anything that does not exist on disk is refused.
    if (isSourceBox(target))
        return file.isDir() || (file.isFile() && file.fileName().contains(".xls", Qt::CaseInsensitive));
    return file.isFile();
}

bool FilePage::eventFilter(QObject* watched, QEvent* event)
{
    // Drag enter and move events are answered like the drop itself, so the cursor shows beforehand
    // whether the file will be taken. Their classes derive from QDropEvent, which makes the cast
    // below valid.
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    // Two files at once, or a web address, give an empty path and are refused.
    const QString path = urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
    if (running_ || path.isEmpty() || !acceptsDrop(watched, path)) {
        drop->ignore();
        // Returning true keeps the event from the line edit, which would otherwise insert the
        // dropped address as text.
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // The box text is not changed here; the receiver of the signal decides what to do with the
        // path.
        if (isSourceBox(watched))
            emit sourceDropped(path);
        else
            emit libraryDropped(path);
    }
    return true;
}

} // namespace zarododi::ui
