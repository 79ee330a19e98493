#include "ui/MainWindow.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "job/LoadedChoices.h"
#include "job/ParameterFile.h"
#include "job/RunChoices.h"
#include "job/RunMessages.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryWorkbook.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"
#include "settings/Options.h"
#include "settings/RecentFiles.h"
#include "settings/WindowGeometry.h"
#include "ui/AboutDialog.h"
#include "ui/AppInfo.h"
#include "ui/BackgroundRun.h"
#include "ui/BackgroundTask.h"
#include "ui/ComboBoxText.h"
#include "ui/LibraryPropertiesDialog.h"
#include "ui/MacroSourceDialog.h"
#include "ui/ParameterFileActionsDialog.h"
#include "ui/ProgramIcon.h"
#include "ui/ResultsView.h"
#include "ui/UserInterface.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <iostream>

namespace zarododi::ui {

namespace {

// The hint of a start that found no library. Excel lists none when it does not trust programmatic access to the
// libraries' code; the office on Linux needs no such setting, so there the folder is really empty.
#ifdef _WIN32
std::string LibraryHint(const std::string&)
{
    return "If you get the message \"Programmatic access to Visual Basic Project is not trusted\" adjust the security "
           "settings in Excel's Tools | Macro dialog | Security. On the \"Trusted Sources\" tab check the \"Trust "
           "Access to Visual Basic Project\" property. Then restart the Zarododi.";
}
#else
std::string LibraryHint(const std::string& libraryFolder)
{
    return "No macro library was found in the library folder " + libraryFolder +
           ". Copy a library (an Excel workbook with macros, or an .izi file) into it, or choose one with Load...";
}
#endif
constexpr const char* WorkbookFilter = "Excel files (*.xls*)";
constexpr const char* ParameterFilter = "Parameters (*.zez)";
// The window's width at the desktop's standard font, before its contents ask for more.
constexpr int DefaultWidth = 480;

} // namespace

MainWindow::MainWindow(UserInterface& ui, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), ui_(ui), run_(new BackgroundRun(this)), tasks_(new BackgroundTasks(this))
{
    setObjectName("mainWindow");
    setWindowTitle(ApplicationTitle);
    setWindowIcon(ProgramIcon());

    pages = new QTabWidget(this);
    pages->setObjectName("pages");
    setCentralWidget(pages);
    createFilePage();
    createLibraryPage();
    createResultsPage();
    statusLine = new QStatusBar(this);
    statusLine->setObjectName("statusLine");
    statusLine->setSizeGripEnabled(false);
    setStatusBar(statusLine);
    createMenus();
    connectHandlers();

    libraryPropertiesDialog = new LibraryPropertiesDialog(this);
    macroSourceDialog = new MacroSourceDialog(this);
    aboutDialog = new AboutDialog(ui, this);
    parameterFileActionsDialog = new ParameterFileActionsDialog(this);
    // The description reads better in Calibri, two points larger, where that font is installed.
    if (QFontDatabase::families().contains("Calibri", Qt::CaseInsensitive)) {
        QFont font = libraryPropertiesDialog->descriptionEdit->font();
        font.setPointSizeF(font.pointSizeF() + 2);
        font.setFamily("Calibri");
        libraryPropertiesDialog->descriptionEdit->setFont(font);
    }

    resize(std::max(DefaultWidth, minimumSizeHint().width()), sizeHint().height());

    // The start-up stages stop at the first error; it is shown once the parameter file has said whether a
    // person is there to see it.
    try {
        CreateDataFolder();
        libraryFolder_ = GetLibraryFolder();
        SetBoxText(libraryBox, DefaultLibraryName);
        refillMacroBox(libraryFolder_ + DefaultLibraryName, false);
        fillLibraryLists();
        if (macroBox->count() > 0)
            macroBox->setCurrentIndex(0);
        loadHistory();
        loadOptions();
    } catch (const std::exception& e) {
        startupErrors_.push_back(DefaultErrorText(e.what()));
    }
    // The parameter file is read whatever became of the stages before it: it says whether a person is there to
    // see their errors, and an unattended run must end with its status rather than wait before a message box.
    try {
        if (!arguments.isEmpty())
            loadParametersFrom(arguments.first().toStdString());
    } catch (const std::exception& e) {
        startupErrors_.push_back(DefaultErrorText(e.what()));
    }
    // The window's place does not depend on the stages above.
    try {
        restoreGeometry();
    } catch (const std::exception& e) {
        startupErrors_.push_back(DefaultErrorText(e.what()));
    }
    for (const auto& error : startupErrors_)
        reportError(error);
}

void MainWindow::switchPage(int step)
{
    const int count = pages->count();
    pages->setCurrentIndex((pages->currentIndex() + step + count) % count);
}

bool MainWindow::busy() const
{
    return tasks_->busy();
}

MainWindow::~MainWindow()
{
    saveOptionsOnce();
}
void MainWindow::connectHandlers()
{
    auto on = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(startButton, &QPushButton::clicked, &MainWindow::startRun);
    on(cancelButton, &QPushButton::clicked, &MainWindow::cancelRun);
    on(browseSourceButton, &QPushButton::clicked, &MainWindow::browseSource);
    on(browseTargetButton, &QPushButton::clicked, &MainWindow::browseTarget);
    on(loadLibraryButton, &QPushButton::clicked, &MainWindow::loadLibrary);
    on(macroInfoButton, &QPushButton::clicked, &MainWindow::showMacroSource);
    on(browseLibraryButton, &QPushButton::clicked, &MainWindow::browseLibraryFile);
    on(libraryInformationButton, &QPushButton::clicked, &MainWindow::editLibraryProperties);
    on(openLibraryButton, &QPushButton::clicked, &MainWindow::openLibrary);
    on(userManualButton, &QPushButton::clicked, &MainWindow::showUserManual);
    on(libraryBox, &QComboBox::activated, &MainWindow::libraryChosen);
    // The Library page's choice is the one last touched: a path typed or browsed, or an entry of the list.
    connect(libraryFileEdit, &QLineEdit::textEdited, libraryFromFileButton,
            [this] { libraryFromFileButton->setChecked(true); });
    connect(libraryListBox, &QComboBox::activated, libraryFromListButton,
            [this] { libraryFromListButton->setChecked(true); });
    // Change events come from the user only: typing or picking an entry.
    on(sourceBox->lineEdit(), &QLineEdit::textEdited, &MainWindow::sourceEdited);
    on(sourceBox, &QComboBox::activated, &MainWindow::sourceEdited);
    on(targetBox->lineEdit(), &QLineEdit::textEdited, &MainWindow::targetEdited);
    on(targetBox, &QComboBox::activated, &MainWindow::targetEdited);
    on(fileModeButton, &QRadioButton::clicked, &MainWindow::modeChosen);
    on(folderModeButton, &QRadioButton::clicked, &MainWindow::modeChosen);
    on(targetIsSourceBox, &QCheckBox::toggled, &MainWindow::targetIsSourceToggled);
    on(openParametersAction, &QAction::triggered, &MainWindow::openParameters);
    on(recentParametersMenu, &QMenu::aboutToShow, &MainWindow::fillRecentParametersMenu);
    // Ctrl+PgUp and Ctrl+PgDn go through the pages, F10 to the menu bar, as elsewhere on the desktop.
    auto* previousPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previousPage, &QShortcut::activated, this, [this] { switchPage(-1); });
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(nextPage, &QShortcut::activated, this, [this] { switchPage(1); });
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(menuBar()->actions().first()); });
    on(saveParametersAction, &QAction::triggered, &MainWindow::saveParameters);
    on(openSourceAction, &QAction::triggered, &MainWindow::openSource);
    on(openTargetAction, &QAction::triggered, &MainWindow::openTarget);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    on(processXlsAction, &QAction::triggered, &MainWindow::xlsToggled);
    on(processXlsxAction, &QAction::triggered, &MainWindow::xlsxToggled);
    on(workersAction, &QAction::triggered, &MainWindow::chooseWorkers);
    on(helpAction, &QAction::triggered, &MainWindow::showHelp);
    on(aboutAction, &QAction::triggered, &MainWindow::showAbout);

    connect(run_, &BackgroundRun::workbookStarted, this, [this](int index, int total, const QString& source) {
        if (!runFolderMode_)
            return;
        const QString name = QFileInfo(source).fileName();
        progressBar->setFormat(QString("%1/%2 %3").arg(index + 1).arg(total).arg(name));
        progressBar->setTextVisible(true);
    });
    connect(run_, &BackgroundRun::workbookEnded, this,
            [this](int index, const QString& source, const QString& target, int status, const QString& message) {
                const auto ending = static_cast<WorkbookStatus>(status);
                if (ending == WorkbookStatus::Done || ending == WorkbookStatus::Failed) {
                    ++runEnded_;
                    if (runFolderMode_)
                        progressBar->setValue(static_cast<int>(runEnded_));
                    showRunProgress();
                }
                addResult(index, source.toStdString(), target.toStdString(), ending, message.toStdString());
            });
    resultsList->installEventFilter(this);
    results->details->installEventFilter(this);
    connect(results, &ResultsView::openRequested, this,
            [this](QTreeWidgetItem* row) { guarded([this, row] { openResult(row); }); });
    connect(run_, &BackgroundRun::ended, this, [this] { guarded([this] { runFinished(); }); });
}

void MainWindow::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(DefaultErrorText(e.what()));
    }
}

void MainWindow::reportError(const std::string& text)
{
    if (unattended())
        std::cerr << text << std::endl;
    else
        ui_.showError(this, text);
}

// ---- Start-up and window behaviour ----

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        QTimer::singleShot(0, this, [this] { guarded([this] { firstShown(); }); });
    }
}

void MainWindow::firstShown()
{
    automaticStart();
    if (libraryBox->count() == 0 && !closeRequested_ && !unattended() && isVisible())
        ui_.showError(this, LibraryHint(libraryFolder_));
}

// A loaded file's automatic start happens once.
void MainWindow::automaticStart()
{
    if (startAfterLoading && autoStartPending_ && !running_) {
        autoStartPending_ = false;
        startRun();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window closes once the run has finished; Cancel shortens the wait.
    if (running_) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::saveOptionsOnce()
{
    if (saved_)
        return;
    saved_ = true;
    guarded([this] { saveOptions(); });
}

// ---- Drag and drop ----

bool MainWindow::acceptsDrop(QObject* target, const QString& path) const
{
    const QFileInfo file(path);
    if (target == sourceBox || target == sourceBox->lineEdit())
        return file.isDir() || (file.isFile() && file.fileName().contains(".xls", Qt::CaseInsensitive));
    return file.isFile();
}

void MainWindow::dropPath(QObject* target, const QString& path)
{
    const std::string chosen = QDir::toNativeSeparators(path).toStdString();
    if (target == sourceBox || target == sourceBox->lineEdit()) {
        const bool folder = QFileInfo(path).isDir();
        (folder ? folderModeButton : fileModeButton)->setChecked(true);
        modeChosen();
        SetBoxText(sourceBox, folder ? WithTrailingDelimiter(chosen) : chosen);
        sourceEdited();
        return;
    }
    if (SameTextIgnoringCase(DirectoryPart(chosen), libraryFolder_))
        SetBoxText(libraryBox, FileNamePart(chosen));
    else
        SetBoxText(libraryBox, chosen);
    listMacrosInBackground(chosen);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Lists and text boxes take Ctrl+PgUp/PgDn for themselves; in this window those keys go through the pages.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) &&
            key->modifiers() == Qt::ControlModifier && (watched == resultsList || watched == results->details)) {
            if (event->type() == QEvent::KeyPress)
                switchPage(key->key() == Qt::Key_PageUp ? -1 : 1);
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return QMainWindow::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    const QString path = urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
    if (running_ || path.isEmpty() || !acceptsDrop(watched, path)) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        guarded([&] { dropPath(watched, path); });
    return true;
}

// ---- Libraries and macros ----

void MainWindow::refillMacroBox(const std::string& libraryPath, bool selectFirst)
{
    MacroEntryList entries;
    std::string error;
    try {
        ListLibraryMacros(libraryPath, entries);
    } catch (const Error& e) {
        error = e.what();
    }
    showMacros(std::move(entries), error, selectFirst);
}

// The entries listed so far; a failure to start the office gets its own box, any other the default error dialog.
void MainWindow::showMacros(MacroEntryList entries, const std::string& error, bool selectFirst)
{
    macroItems_ = std::move(entries);
    macroBox->clear();
    for (const auto& entry : macroItems_)
        macroBox->addItem(QString::fromStdString(entry.name));
    macroBox->setCurrentIndex(-1);
    if (error == ExcelNotFoundMessage) {
        ui_.showError(this, ExcelNotFoundMessage);
        return;
    }
    if (!error.empty())
        throw Error(error);
    if (selectFirst && macroBox->count() > 0)
        macroBox->setCurrentIndex(0);
}

// A library the user picked: listed on a worker thread; only the last pick is shown.
void MainWindow::listMacrosInBackground(const std::string& libraryPath, const std::function<void()>& then)
{
    const int pick = ++libraryPicks_;
    auto entries = std::make_shared<MacroEntryList>();
    macroBox->setEnabled(false);
    startButton->setEnabled(false);
    tasks_->start([entries, libraryPath] { ListLibraryMacros(libraryPath, *entries); },
                  [this, entries, pick, then](const std::string& error) {
                      if (pick != libraryPicks_)
                          return;
                      macroBox->setEnabled(true);
                      startButton->setEnabled(!running_);
                      guarded([&] {
                          showMacros(std::move(*entries), error, true);
                          if (then)
                              then();
                      });
                  });
}

void MainWindow::fillLibraryLists()
{
    const std::vector<std::string> names = ListLibraryFiles(libraryFolder_);
    libraryListBox->clear();
    for (const auto& name : names)
        libraryListBox->addItem(QString::fromStdString(name));
    libraryListBox->setCurrentIndex(names.empty() ? -1 : 0);
    const QSignalBlocker block(libraryBox);
    const QString shown = libraryBox->currentText();
    for (const auto& name : names)
        libraryBox->addItem(QString::fromStdString(name));
    libraryBox->setEditText(shown);
}

void MainWindow::libraryChosen()
{
    listMacrosInBackground(shownLibraryPath());
}

void MainWindow::loadLibrary()
{
    const auto chosen = ui_.openFile(this, WorkbookFilter);
    if (!chosen)
        return;
    if (SameTextIgnoringCase(DirectoryPart(*chosen), libraryFolder_))
        SetBoxText(libraryBox, FileNamePart(*chosen));
    else
        SetBoxText(libraryBox, *chosen);
    listMacrosInBackground(*chosen);
}

void MainWindow::showMacroSource()
{
    const int index = macroBox->currentIndex();
    if (index < 0 || index >= static_cast<int>(macroItems_.size()))
        return;
    macroSourceDialog->codeView->setPlainText(QString::fromStdString(macroItems_[index].code));
    ui_.execDialog(*macroSourceDialog);
}

void MainWindow::browseLibraryFile()
{
    if (const auto chosen = ui_.openFile(this, WorkbookFilter)) {
        libraryFileEdit->setText(QString::fromStdString(*chosen));
        libraryFromFileButton->setChecked(true);
    }
}

std::string MainWindow::libraryPageChoice() const
{
    if (libraryFromListButton->isChecked())
        return libraryFolder_ + BoxText(libraryListBox);
    return libraryFileEdit->text().toStdString();
}

void MainWindow::editLibraryProperties()
{
    const std::string path = libraryPageChoice();
    if (!FileExists(path)) {
        ui_.showValidationError(this, RunMessages::LibraryNotFound);
        libraryFileEdit->setFocus();
        return;
    }
    // Read and written on a worker thread; the dialog comes between.
    auto item = std::make_shared<LibraryProperties>();
    libraryActionsGroup->setEnabled(false);
    tasks_->start([item, path] { ReadLibraryProperties(*item, path); },
                  [this, item, path](const std::string& error) {
                      libraryActionsGroup->setEnabled(true);
                      if (!error.empty()) {
                          reportError(DefaultErrorText(error));
                          return;
                      }
                      libraryPropertiesDialog->titleEdit->setText(QString::fromStdString(item->Title));
                      libraryPropertiesDialog->authorEdit->setText(QString::fromStdString(item->Author));
                      libraryPropertiesDialog->descriptionEdit->setPlainText(QString::fromStdString(item->Comments));
                      if (ui_.execDialog(*libraryPropertiesDialog) != QDialog::Accepted)
                          return;
                      item->Title = libraryPropertiesDialog->titleEdit->text().toStdString();
                      item->Author = libraryPropertiesDialog->authorEdit->text().toStdString();
                      item->Comments = libraryPropertiesDialog->descriptionEdit->toPlainText().toStdString();
                      libraryActionsGroup->setEnabled(false);
                      tasks_->start([item, path] { WriteLibraryProperties(*item, path); },
                                    [this](const std::string& writeError) {
                                        libraryActionsGroup->setEnabled(true);
                                        if (!writeError.empty())
                                            reportError(DefaultErrorText(writeError));
                                    });
                  });
}

void MainWindow::openLibrary()
{
    const std::string path = libraryPageChoice();
    if (!FileExists(path)) {
        ui_.showValidationError(this, RunMessages::LibraryNotFound);
        libraryFileEdit->setFocus();
        return;
    }
    openWithDesktop(path);
}

// ---- Source, target, mode and formats ----

void MainWindow::browse(QComboBox* box, void (MainWindow::*changeHandler)())
{
    if (fileModeButton->isChecked()) {
        const auto chosen = ui_.openFile(this, WorkbookFilter);
        if (!chosen)
            return;
        SetBoxText(box, *chosen);
        (this->*changeHandler)();
        return;
    }
    std::string folder = BoxText(box);
    if (!FolderExists(folder))
        folder.clear();
    if (const auto chosen = ui_.browseFolder(this, folder))
        folder = *chosen;
    if (folder.empty())
        return;
    SetBoxText(box, WithTrailingDelimiter(folder));
    (this->*changeHandler)();
}

void MainWindow::browseSource()
{
    browse(sourceBox, &MainWindow::sourceEdited);
}

void MainWindow::browseTarget()
{
    browse(targetBox, &MainWindow::targetEdited);
}

void MainWindow::sourceEdited()
{
    if (targetIsSourceBox->isChecked())
        SetBoxText(targetBox, BoxText(sourceBox));
}

void MainWindow::targetEdited()
{
    if (!SameTextIgnoringCase(BoxText(sourceBox), BoxText(targetBox)))
        targetIsSourceBox->setChecked(false);
}

void MainWindow::targetIsSourceToggled()
{
    if (targetIsSourceBox->isChecked())
        SetBoxText(targetBox, BoxText(sourceBox));
}

void MainWindow::modeChosen()
{
    const bool folder = folderModeButton->isChecked();
    if (folder == !includeSubfoldersBox->isHidden())
        return;
    includeSubfoldersBox->setVisible(folder);
    loadSourceTargetHistory(folder);
    SetBoxText(sourceBox, "");
    SetBoxText(targetBox, "");
}

void MainWindow::xlsToggled()
{
    // The menu has already inverted the item's check.
    if (!processXlsAction->isChecked() && !processXlsxAction->isChecked())
        processXlsxAction->setChecked(true);
}

void MainWindow::xlsxToggled()
{
    if (!processXlsAction->isChecked() && !processXlsxAction->isChecked())
        processXlsAction->setChecked(true);
}

void MainWindow::chooseWorkers()
{
    bool ok = false;
    const int value = QInputDialog::getInt(this, ApplicationTitle,
                                           "Office processes that work on a folder at once\n"
                                           "(0: a new office for every workbook; takes effect at the next start):",
                                           workers_, 0, MaxWorkers, 1, &ok);
    if (ok)
        workers_ = value;
}

void MainWindow::openSource()
{
    openWithDesktop(BoxText(sourceBox));
}

void MainWindow::openTarget()
{
    openWithDesktop(BoxText(targetBox));
}

// ---- History lists and options ----

void MainWindow::loadSourceTargetHistory(bool folder)
{
    const HistoryLists lists = LoadSourceTargetLists(GetDataFolder(), folder);
    SetBoxEntries(sourceBox, lists.sources);
    SetBoxEntries(targetBox, lists.targets);
}

void MainWindow::loadHistory()
{
    const HistoryLists lists = LoadHistoryLists(GetDataFolder(), folderModeButton->isChecked());
    SetBoxEntries(sourceBox, lists.sources);
    SetBoxEntries(targetBox, lists.targets);
    SetBoxText(parametersBox, "");
    SetBoxEntries(parametersBox, lists.parameters);
}

void MainWindow::loadOptions()
{
    const Options options = zarododi::LoadOptions(GetDataFolder());
    processXlsAction->setChecked(options.enableXls);
    processXlsxAction->setChecked(options.enableXlsx);
    workers_ = options.workers;
}

Options MainWindow::shownOptions() const
{
    Options options;
    options.enableXls = processXlsAction->isChecked();
    options.enableXlsx = processXlsxAction->isChecked();
    options.workers = workers_;
    return options;
}

void MainWindow::saveOptions()
{
    zarododi::SaveOptions(GetDataFolder(), shownOptions());
    // The place and width of a window the user has seen.
    if (activated_) {
        const QRect shown = isMinimized() || isMaximized() ? normalGeometry() : geometry();
        SaveWindowGeometry(GetDataFolder(), {pos().x(), pos().y(), shown.width()});
    }
}

void MainWindow::restoreGeometry()
{
    const auto geometry = LoadWindowGeometry(GetDataFolder());
    if (!geometry)
        return;
    resize(std::max(geometry->width, minimumSizeHint().width()), height());
    // A place on a screen that is no longer there is not used.
    if (QGuiApplication::screenAt(QPoint(geometry->left, geometry->top) + QPoint(width() / 2, 0))) {
        move(geometry->left, geometry->top);
        positionRemembered_ = true;
    }
}

// ---- Parameter files ----

RunChoices MainWindow::shownChoices() const
{
    RunChoices choices;
    choices.library = BoxText(libraryBox);
    choices.macro = BoxText(macroBox);
    choices.parameters = BoxText(parametersBox);
    choices.folderMode = !fileModeButton->isChecked();
    choices.source = BoxText(sourceBox);
    choices.target = BoxText(targetBox);
    choices.includeSubfolders = includeSubfoldersBox->isChecked();
    choices.enableXls = processXlsAction->isChecked();
    choices.enableXlsx = processXlsxAction->isChecked();
    return choices;
}

void MainWindow::saveParametersTo(const std::string& fileName)
{
    ParameterFileActions actions;
    actions.startAfterLoading = parameterFileActionsDialog->startAfterLoadingBox->isChecked();
    actions.minimizeAfterStart = parameterFileActionsDialog->minimizeAfterStartBox->isChecked();
    actions.exitAfterEnd = parameterFileActionsDialog->exitAfterEndBox->isChecked();
    zarododi::SaveParametersToFile(fileName, shownChoices(), actions);
}

void MainWindow::loadParametersFrom(const std::string& fileName)
{
    const ParameterFileContents file = zarododi::LoadParametersFromFile(fileName);
    // The file's macro is looked up in the library's list at once.
    if (showParameterLibrary(file)) {
        const std::string library = shownLibraryPath();
        if (FileExists(library))
            refillMacroBox(library);
        else
            showMacros({}, "", false);
    }
    applyParameters(file);
}

// Shows the library the file names, as a run without the window takes it (LibraryNamedByFile): the entry of the
// library box's list, or the text itself (a path outside the library folder, or a library that is not there,
// which the run's validation then refuses). False when the file names no library.
bool MainWindow::showParameterLibrary(const ParameterFileContents& file)
{
    if (file.choices.library.empty())
        return false;
    const std::string library = LibraryNamedByFile(file.choices.library, BoxEntries(libraryBox));
    const QSignalBlocker block(libraryBox);
    const int entry =
        libraryBox->findText(QString::fromStdString(library), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (entry >= 0)
        libraryBox->setCurrentIndex(entry);
    else
        SetBoxText(libraryBox, library);
    return true;
}

std::string MainWindow::shownLibraryPath() const
{
    return ResolveLibraryReference(BoxText(libraryBox), libraryFolder_);
}

// Everything of the file after its library, the macro first.
void MainWindow::applyParameters(const ParameterFileContents& file)
{
    // A macro the library does not have selects none, which the run refuses: another macro must never run instead.
    const int macro = FindEntryIgnoringCase(macroBox, file.choices.macro);
    if (macro >= 0 || !file.choices.macro.empty())
        macroBox->setCurrentIndex(macro);
    RunChoices choices = shownChoices();
    ApplyLoadedChoices(choices, file.choices);
    for (auto [box, value] :
         {std::pair{parametersBox, &choices.parameters}, {sourceBox, &choices.source}, {targetBox, &choices.target}}) {
        if (*value != BoxText(box))
            SetBoxText(box, *value);
    }
    includeSubfoldersBox->setChecked(choices.includeSubfolders);
    processXlsAction->setChecked(choices.enableXls);
    processXlsxAction->setChecked(choices.enableXlsx);
    startAfterLoading = file.actions.startAfterLoading;
    minimizeAfterStart = file.actions.minimizeAfterStart;
    exitAfterEnd = file.actions.exitAfterEnd;
    autoStartPending_ = startAfterLoading;
}

void MainWindow::saveParameters()
{
    if (ui_.execDialog(*parameterFileActionsDialog) != QDialog::Accepted)
        return;
    const auto chosen = ui_.saveFile(this, ParameterFilter, ParameterFileExtension);
    if (!chosen)
        return;
    saveParametersTo(*chosen);
    rememberParameterFile(*chosen);
}

void MainWindow::openParameters()
{
    if (const auto chosen = ui_.openFile(this, ParameterFilter))
        openParametersFile(*chosen);
}

void MainWindow::openParametersFile(const std::string& fileName)
{
    const ParameterFileContents file = zarododi::LoadParametersFromFile(fileName);
    rememberParameterFile(fileName);
    auto applyAndStart = [this, file] {
        applyParameters(file);
        if (startAfterLoading) {
            autoStartPending_ = false;
            startRun();
        }
    };
    // The library is listed on a worker thread; the rest of the file follows once its macros are there. A library
    // that is not there lists none: the run's validation says so.
    if (!showParameterLibrary(file)) {
        applyAndStart();
    } else if (!FileExists(shownLibraryPath())) {
        ++libraryPicks_; // a listing still under way is not shown over it
        showMacros({}, "", false);
        applyAndStart();
    } else {
        listMacrosInBackground(shownLibraryPath(), applyAndStart);
    }
}

// Recent files are a convenience: a data folder that cannot be written must not stop the command.
void MainWindow::rememberParameterFile(const std::string& fileName)
{
    try {
        AddRecentParameterFile(GetDataFolder(),
                               QFileInfo(QString::fromStdString(fileName)).absoluteFilePath().toStdString());
    } catch (const Error& e) {
        std::cerr << "Warning: the list of recent parameter files was not saved: " << e.what() << '\n';
    }
}

void MainWindow::fillRecentParametersMenu()
{
    recentParametersMenu->clear();
    std::vector<std::string> files;
    try {
        files = LoadRecentParameterFiles(GetDataFolder());
    } catch (const Error& e) {
        std::cerr << "Warning: " << e.what() << '\n';
    }
    int number = 0;
    for (const auto& file : files) {
        const QString path = QString::fromStdString(file);
        QAction* item =
            recentParametersMenu->addAction(QString("&%1 %2").arg(++number).arg(QString(path).replace("&", "&&")));
        // A file gone since is named, rather than read as one whose every key takes its default.
        connect(item, &QAction::triggered, this, [this, file] {
            guarded([this, file] {
                if (FileExists(file))
                    openParametersFile(file);
                else
                    ui_.showValidationError(this, RunMessages::ParameterFileNotFound + file);
            });
        });
    }
    if (files.empty())
        recentParametersMenu->addAction("No recent parameter files")->setEnabled(false);
}

// ---- Help and About ----

void MainWindow::showHelpTopic(const std::string& page)
{
#ifdef _WIN32
    // The compiled help file beside the program, opened at the page by the HTML Help viewer (loaded when first
    // needed, so the program needs no import library of it). Without the file, the HTML pages below.
    const QString compiled = QDir(QCoreApplication::applicationDirPath()).filePath("darezer.chm");
    if (QFileInfo::exists(compiled)) {
        using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
        static const auto htmlHelp = [] {
            HMODULE viewer = LoadLibraryW(L"hhctrl.ocx");
            return viewer ? reinterpret_cast<HtmlHelpFunction>(GetProcAddress(viewer, "HtmlHelpW")) : nullptr;
        }();
        if (htmlHelp) {
            const std::wstring topic = QDir::toNativeSeparators(compiled).toStdWString() + L"::/html/" +
                                       QString::fromStdString(page).toStdWString();
            htmlHelp(reinterpret_cast<HWND>(winId()), topic.c_str(), 0 /* HH_DISPLAY_TOPIC */, 0);
            return;
        }
    }
#endif
    // Installed beside the program (bin/../share/zarododi/help/html), else the source tree's copy.
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath("../share/zarododi/help/html/") +
                              QString::fromStdString(page);
    const QString source = QString(ZARODODI_SOURCE_HELP) + "/html/" + QString::fromStdString(page);
    const QString path = QFileInfo::exists(installed) ? installed : source;
    ui_.showHelpPage(this, QFileInfo(path).absoluteFilePath().toStdString());
}

void MainWindow::showHelp()
{
    showHelpTopic("filepage.htm");
}

void MainWindow::showUserManual()
{
    showHelpTopic("instruction.htm");
}

void MainWindow::showAbout()
{
    if (aboutDialog)
        ui_.execDialog(*aboutDialog);
}

} // namespace zarododi::ui
