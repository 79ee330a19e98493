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
#include "ui/FilePage.h"
#include "ui/LibraryPage.h"
#include "ui/LibraryPropertiesDialog.h"
#include "ui/MacroSourceDialog.h"
#include "ui/ParameterFileActionsDialog.h"
#include "ui/ProgramIcon.h"
#include "ui/ResultsPage.h"
#include "ui/UserInterface.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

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

    pages_ = new QTabWidget(this);
    pages_->setObjectName("pages");
    setCentralWidget(pages_);
    filePage_ = new FilePage;
    pages_->addTab(filePage_, "F&ile");
    libraryPage_ = new LibraryPage;
    pages_->addTab(libraryPage_, "Librar&y");
    resultsPage_ = new ResultsPage;
    pages_->addTab(resultsPage_, "&Results");
    statusLine_ = new QStatusBar(this);
    statusLine_->setObjectName("statusLine");
    statusLine_->setSizeGripEnabled(false);
    setStatusBar(statusLine_);
    createMenus();
    connectHandlers();

    libraryPropertiesDialog_ = new LibraryPropertiesDialog(this);
    macroSourceDialog_ = new MacroSourceDialog(this);
    aboutDialog_ = new AboutDialog(ui, this);
    parameterFileActionsDialog_ = new ParameterFileActionsDialog(this);

    resize(std::max(DefaultWidth, minimumSizeHint().width()), sizeHint().height());

    // The start-up stages stop at the first error; it is shown once the parameter file has said whether a
    // person is there to see it.
    try {
        CreateDataFolder();
        libraryFolder_ = GetLibraryFolder();
        filePage_->setLibrary(DefaultLibraryName);
        refillMacroBox(libraryFolder_ + DefaultLibraryName, false);
        fillLibraryLists();
        filePage_->selectFirstMacro();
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
    const int count = pages_->count();
    pages_->setCurrentIndex((pages_->currentIndex() + step + count) % count);
}

void MainWindow::setOfficeName(const QString& office)
{
    libraryPage_->setOfficeName(office);
}

bool MainWindow::busy() const
{
    return tasks_->busy();
}

MainWindow::~MainWindow()
{
    saveOptionsOnce();
    ClearCatalogue(macroItems_);
}
void MainWindow::connectHandlers()
{
    auto on = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(filePage_, &FilePage::startClicked, &MainWindow::startRun);
    on(filePage_, &FilePage::cancelClicked, &MainWindow::cancelRun);
    on(filePage_, &FilePage::browseSourceClicked, &MainWindow::browseSource);
    on(filePage_, &FilePage::browseTargetClicked, &MainWindow::browseTarget);
    on(filePage_, &FilePage::loadLibraryClicked, &MainWindow::loadLibrary);
    on(filePage_, &FilePage::macroInfoClicked, &MainWindow::showMacroSource);
    on(libraryPage_, &LibraryPage::browseClicked, &MainWindow::browseLibraryFile);
    on(libraryPage_, &LibraryPage::informationClicked, &MainWindow::editLibraryProperties);
    on(libraryPage_, &LibraryPage::openClicked, &MainWindow::openLibrary);
    on(libraryPage_, &LibraryPage::userManualClicked, &MainWindow::showUserManual);
    on(filePage_, &FilePage::libraryChosen, &MainWindow::libraryChosen);
    on(filePage_, &FilePage::modeClicked, &MainWindow::modeChosen);
    connect(filePage_, &FilePage::sourceDropped, this,
            [this](const QString& path) { guarded([this, &path] { sourceDropped(path); }); });
    connect(filePage_, &FilePage::libraryDropped, this,
            [this](const QString& path) { guarded([this, &path] { libraryDropped(path); }); });
    on(openParametersAction_, &QAction::triggered, &MainWindow::openParameters);
    on(recentParametersMenu_, &QMenu::aboutToShow, &MainWindow::fillRecentParametersMenu);
    // Ctrl+PgUp and Ctrl+PgDn go through the pages, F10 to the menu bar, as elsewhere on the desktop.
    auto* previousPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previousPage, &QShortcut::activated, this, [this] { switchPage(-1); });
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(nextPage, &QShortcut::activated, this, [this] { switchPage(1); });
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(menuBar()->actions().first()); });
    on(saveParametersAction_, &QAction::triggered, &MainWindow::saveParameters);
    on(openSourceAction_, &QAction::triggered, &MainWindow::openSource);
    on(openTargetAction_, &QAction::triggered, &MainWindow::openTarget);
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    on(processXlsAction_, &QAction::triggered, &MainWindow::xlsToggled);
    on(processXlsxAction_, &QAction::triggered, &MainWindow::xlsxToggled);
    on(workersAction_, &QAction::triggered, &MainWindow::chooseWorkers);
    on(helpAction_, &QAction::triggered, &MainWindow::showHelp);
    on(aboutAction_, &QAction::triggered, &MainWindow::showAbout);

    connect(run_, &BackgroundRun::workbookStarted, this, [this](int index, int total, const QString& source) {
        if (!runFolderMode_)
            return;
        const QString name = QFileInfo(source).fileName();
        filePage_->showWorkbookInProgress(QString("%1/%2 %3").arg(index + 1).arg(total).arg(name));
    });
    connect(run_, &BackgroundRun::workbookEnded, this,
            [this](int index, const QString& source, const QString& target, int status, const QString& message) {
                const auto ending = static_cast<WorkbookStatus>(status);
                if (ending == WorkbookStatus::Done || ending == WorkbookStatus::Failed) {
                    ++runEnded_;
                    if (runFolderMode_)
                        filePage_->setProgress(static_cast<int>(runEnded_));
                    showRunProgress();
                }
                addResult(index, source.toStdString(), target.toStdString(), ending, message.toStdString());
            });
    // Lists and text boxes take Ctrl+PgUp/PgDn for themselves; in this window those keys go through the pages.
    connect(resultsPage_, &ResultsPage::pageStepRequested, this, &MainWindow::switchPage);
    connect(
        resultsPage_, &ResultsPage::openRequested, this,
        [this](const std::string& source, const std::string& target) { guarded([&] { openResult(source, target); }); });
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
    if (filePage_->libraryEntries().empty() && !closeRequested_ && !unattended() && isVisible())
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

void MainWindow::sourceDropped(const QString& path)
{
    const std::string chosen = QDir::toNativeSeparators(path).toStdString();
    const bool folder = QFileInfo(path).isDir();
    filePage_->setFolderMode(folder);
    modeChosen();
    filePage_->chooseSource(folder ? WithTrailingDelimiter(chosen) : chosen);
}

void MainWindow::libraryDropped(const QString& path)
{
    const std::string chosen = QDir::toNativeSeparators(path).toStdString();
    if (SameTextIgnoringCase(DirectoryPart(chosen), libraryFolder_))
        filePage_->setLibrary(FileNamePart(chosen));
    else
        filePage_->setLibrary(chosen);
    listMacrosInBackground(chosen);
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
    ClearCatalogue(macroItems_);
    macroItems_ = std::move(entries);
    std::vector<std::string> names;
    for (const auto& entry : macroItems_)
        names.push_back(entry.text);
    filePage_->setMacros(names);
    if (error == ExcelNotFoundMessage) {
        ui_.showError(this, ExcelNotFoundMessage);
        return;
    }
    if (!error.empty())
        throw Error(error);
    if (selectFirst)
        filePage_->selectFirstMacro();
}

// A library the user picked: listed on a worker thread; only the last pick is shown.
void MainWindow::listMacrosInBackground(const std::string& libraryPath, const std::function<void()>& then)
{
    const int pick = ++libraryPicks_;
    auto entries = std::make_shared<MacroEntryList>();
    filePage_->setMacroChoiceEnabled(false);
    filePage_->setStartEnabled(false);
    tasks_->start([entries, libraryPath] { ListLibraryMacros(libraryPath, *entries); },
                  [this, entries, pick, then](const std::string& error) {
                      if (pick != libraryPicks_)
                          return;
                      filePage_->setMacroChoiceEnabled(true);
                      filePage_->setStartEnabled(!running_);
                      guarded([&] {
                          showMacros(std::move(*entries), error, true);
                          if (then)
                              then();
                      });
                  });
}

void MainWindow::fillLibraryLists()
{
    std::vector<std::string> names;
    ListLibraryFiles(libraryFolder_, names);
    libraryPage_->setLibraries(names);
    filePage_->addLibraryEntries(names);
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
        filePage_->setLibrary(FileNamePart(*chosen));
    else
        filePage_->setLibrary(*chosen);
    listMacrosInBackground(*chosen);
}

void MainWindow::showMacroSource()
{
    const int index = filePage_->macroIndex();
    if (index < 0 || index >= static_cast<int>(macroItems_.size()))
        return;
    macroSourceDialog_->setCode(macroItems_[index].item->MacroCode);
    ui_.execDialog(*macroSourceDialog_);
}

void MainWindow::browseLibraryFile()
{
    if (const auto chosen = ui_.openFile(this, WorkbookFilter))
        libraryPage_->chooseFile(*chosen);
}

void MainWindow::editLibraryProperties()
{
    const std::string path = libraryPage_->chosenLibrary(libraryFolder_);
    if (!FileExists(path)) {
        ui_.showValidationError(this, RunMessages::LibraryNotFound);
        libraryPage_->focusFile();
        return;
    }
    // Read and written on a worker thread; the dialog comes between.
    auto item = std::make_shared<LibraryProperties>();
    libraryPage_->setActionsEnabled(false);
    tasks_->start([item, path] { ReadLibraryProperties(*item, path); },
                  [this, item, path](const std::string& error) {
                      libraryPage_->setActionsEnabled(true);
                      if (!error.empty()) {
                          reportError(DefaultErrorText(error));
                          return;
                      }
                      libraryPropertiesDialog_->setProperties(*item);
                      if (ui_.execDialog(*libraryPropertiesDialog_) != QDialog::Accepted)
                          return;
                      *item = libraryPropertiesDialog_->properties();
                      libraryPage_->setActionsEnabled(false);
                      tasks_->start([item, path] { WriteLibraryProperties(*item, path); },
                                    [this](const std::string& writeError) {
                                        libraryPage_->setActionsEnabled(true);
                                        if (!writeError.empty())
                                            reportError(DefaultErrorText(writeError));
                                    });
                  });
}

void MainWindow::openLibrary()
{
    const std::string path = libraryPage_->chosenLibrary(libraryFolder_);
    if (!FileExists(path)) {
        ui_.showValidationError(this, RunMessages::LibraryNotFound);
        libraryPage_->focusFile();
        return;
    }
    openWithDesktop(path);
}

// ---- Source, target, mode and formats ----

void MainWindow::browse(const std::string& current, void (FilePage::*choose)(const std::string&))
{
    if (!filePage_->folderMode()) {
        const auto chosen = ui_.openFile(this, WorkbookFilter);
        if (!chosen)
            return;
        (filePage_->*choose)(*chosen);
        return;
    }
    std::string folder = current;
    if (!FolderExists(folder))
        folder.clear();
    if (const auto chosen = ui_.browseFolder(this, folder))
        folder = *chosen;
    if (folder.empty())
        return;
    (filePage_->*choose)(WithTrailingDelimiter(folder));
}

void MainWindow::browseSource()
{
    browse(filePage_->source(), &FilePage::chooseSource);
}

void MainWindow::browseTarget()
{
    browse(filePage_->target(), &FilePage::chooseTarget);
}

void MainWindow::modeChosen()
{
    if (!filePage_->showChosenMode())
        return;
    loadSourceTargetHistory(filePage_->folderMode());
    filePage_->clearSourceAndTarget();
}

void MainWindow::xlsToggled()
{
    // The menu has already inverted the item's check.
    if (!processXlsAction_->isChecked() && !processXlsxAction_->isChecked())
        processXlsxAction_->setChecked(true);
}

void MainWindow::xlsxToggled()
{
    if (!processXlsAction_->isChecked() && !processXlsxAction_->isChecked())
        processXlsAction_->setChecked(true);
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
    openWithDesktop(filePage_->source());
}

void MainWindow::openTarget()
{
    openWithDesktop(filePage_->target());
}

// ---- History lists and options ----

void MainWindow::loadSourceTargetHistory(bool folder)
{
    HistoryLists lists;
    LoadSourceTargetLists(GetDataFolder(), folder, lists);
    filePage_->setSourceTargetHistory(lists);
}

void MainWindow::loadHistory()
{
    HistoryLists lists;
    LoadHistoryLists(GetDataFolder(), filePage_->folderMode(), lists);
    filePage_->setHistory(lists);
}

void MainWindow::loadOptions()
{
    const Options options = zarododi::LoadOptions(GetDataFolder());
    processXlsAction_->setChecked(options.enableXls);
    processXlsxAction_->setChecked(options.enableXlsx);
    workers_ = options.workers;
}

Options MainWindow::shownOptions() const
{
    Options options;
    options.enableXls = processXlsAction_->isChecked();
    options.enableXlsx = processXlsxAction_->isChecked();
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
    RunChoices choices = filePage_->choices();
    choices.enableXls = processXlsAction_->isChecked();
    choices.enableXlsx = processXlsxAction_->isChecked();
    return choices;
}

void MainWindow::saveParametersTo(const std::string& fileName)
{
    zarododi::SaveParametersToFile(fileName, shownChoices(), parameterFileActionsDialog_->actions());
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
    filePage_->showLibrary(LibraryNamedByFile(file.choices.library, filePage_->libraryEntries()));
    return true;
}

std::string MainWindow::shownLibraryPath() const
{
    return ResolveLibraryReference(filePage_->library(), libraryFolder_);
}

// Everything of the file after its library, the macro first.
void MainWindow::applyParameters(const ParameterFileContents& file)
{
    // A macro the library does not have selects none, which the run refuses: another macro must never run instead.
    filePage_->selectMacroNamed(file.choices.macro);
    RunChoices choices = shownChoices();
    ApplyLoadedChoices(choices, file.choices);
    filePage_->showLoadedChoices(choices);
    processXlsAction_->setChecked(choices.enableXls);
    processXlsxAction_->setChecked(choices.enableXlsx);
    startAfterLoading = file.actions.startAfterLoading;
    minimizeAfterStart = file.actions.minimizeAfterStart;
    exitAfterEnd = file.actions.exitAfterEnd;
    autoStartPending_ = startAfterLoading;
}

void MainWindow::saveParameters()
{
    if (ui_.execDialog(*parameterFileActionsDialog_) != QDialog::Accepted)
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
    recentParametersMenu_->clear();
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
            recentParametersMenu_->addAction(QString("&%1 %2").arg(++number).arg(QString(path).replace("&", "&&")));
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
        recentParametersMenu_->addAction("No recent parameter files")->setEnabled(false);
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
    if (aboutDialog_)
        ui_.execDialog(*aboutDialog_);
}

} // namespace zarododi::ui
