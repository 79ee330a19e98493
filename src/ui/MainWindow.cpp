#include "ui/MainWindow.h"

#include "batch/RunJob.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "libraries/LibraryFiles.h"
#include "libraries/VBEPlus.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"
#include "settings/Options.h"
#include "settings/ParameterFile.h"
#include "settings/WindowGeometry.h"
#include "ui/AboutDialog.h"
#include "ui/AppInfo.h"
#include "ui/BackgroundRun.h"
#include "ui/BackgroundTask.h"
#include "ui/LibraryPropertiesDialog.h"
#include "ui/MacroSourceDialog.h"
#include "ui/ParameterFileActionsDialog.h"
#include "ui/ProgramIcon.h"
#include "ui/UserInterface.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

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
// Exit statuses of an unattended run, as the command line gives them.
constexpr int ExitValidationFailure = 2;
constexpr int ExitRunFailure = 3;
// The window's width at the desktop's standard font, before its contents ask for more.
constexpr int DefaultWidth = 480;

std::string text(const QComboBox* box)
{
    return box->currentText().toStdString();
}

void setText(QComboBox* box, const std::string& value)
{
    const QSignalBlocker block(box);
    box->setEditText(QString::fromStdString(value));
}

std::vector<std::string> items(const QComboBox* box)
{
    std::vector<std::string> list;
    for (int i = 0; i < box->count(); ++i)
        list.push_back(box->itemText(i).toStdString());
    return list;
}

// Replaces a history box's list; its shown text stays.
void setItems(QComboBox* box, const std::vector<std::string>& list)
{
    const QSignalBlocker block(box);
    const QString shown = box->currentText();
    box->clear();
    for (const auto& entry : list)
        box->addItem(QString::fromStdString(entry));
    box->setEditText(shown);
}

int findIgnoringCase(const QComboBox* box, const std::string& value)
{
    for (int i = 0; i < box->count(); ++i)
        if (SameTextIgnoringCase(box->itemText(i).toStdString(), value))
            return i;
    return -1;
}

// A box that grows with the window but asks for no more width than a short path needs: long paths widen the
// window only as far as the user drags it.
template <class Box> Box* stretching(Box* box)
{
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 12);
    return box;
}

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

QLabel* label(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

// The message of a run that stopped at a workbook: the office's text, then the workbook, the macro and how far
// the run got.
std::string RunFailureText(const std::string& message, const std::string& workbook, const std::string& macro,
                           std::size_t done, std::size_t total)
{
    return DefaultErrorText(message) + "\n\nWorkbook: " + workbook + "\nMacro: " + macro + "\n" + std::to_string(done) +
           " of " + std::to_string(total) + " workbooks were processed before the failure.";
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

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
        setText(libraryBox, DefaultLibraryName);
        refillMacroBox(libraryFolder_ + DefaultLibraryName, false);
        fillLibraryLists();
        if (macroBox->count() > 0)
            macroBox->setCurrentIndex(0);
        loadHistory();
        loadOptions();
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

bool MainWindow::busy() const
{
    return tasks_->busy();
}

MainWindow::~MainWindow()
{
    saveHistoryAndOptions();
    ClearMacroItems(macroItems_);
}

void MainWindow::createFilePage()
{
    filePage = new QWidget;
    filePage->setObjectName("filePage");
    pages->addTab(filePage, "File");

    macroGroup = new QGroupBox("Select macro", filePage);
    macroGroup->setObjectName("macroGroup");
    libraryBox = historyCombo(macroGroup, "libraryBox");
    loadLibraryButton = button(macroGroup, "loadLibraryButton", "Lo&ad...");
    macroBox = stretching(new QComboBox(macroGroup));
    macroBox->setObjectName("macroBox");
    macroBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    macroBox->setMinimumContentsLength(12);
    macroInfoButton = button(macroGroup, "macroInfoButton", "&Info...");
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
    macroGrid->setColumnStretch(1, 1);

    applyToGroup = new QGroupBox("Apply macro to", filePage);
    applyToGroup->setObjectName("applyToGroup");
    fileModeButton = new QRadioButton("Fil&e", applyToGroup);
    fileModeButton->setObjectName("fileModeButton");
    folderModeButton = new QRadioButton("Fol&der", applyToGroup);
    folderModeButton->setObjectName("folderModeButton");
    folderModeButton->setChecked(true);
    sourceBox = historyCombo(applyToGroup, "sourceBox");
    browseSourceButton = button(applyToGroup, "browseSourceButton", "&Browse...");
    targetBox = historyCombo(applyToGroup, "targetBox");
    browseTargetButton = button(applyToGroup, "browseTargetButton", "Bro&wse...");
    targetIsSourceBox = new QCheckBox("Target = Sou&rce", applyToGroup);
    targetIsSourceBox->setObjectName("targetIsSourceBox");
    includeSubfoldersBox = new QCheckBox("I&nclude subfolders", applyToGroup);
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
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    startButton = button(filePage, "startButton", "&Start");
    cancelButton = button(filePage, "cancelButton", "&Cancel");
    cancelButton->setEnabled(false);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(progressBar, 1);
    runRow->addWidget(startButton);
    runRow->addWidget(cancelButton);

    auto* page = new QVBoxLayout(filePage);
    page->addWidget(macroGroup);
    page->addWidget(applyToGroup);
    page->addStretch();
    page->addLayout(runRow);

    for (QComboBox* box : {libraryBox, sourceBox}) {
        for (QWidget* dropTarget : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
            dropTarget->setAcceptDrops(true);
            dropTarget->installEventFilter(this);
        }
    }
}

void MainWindow::createLibraryPage()
{
    libraryPage = new QWidget;
    libraryPage->setObjectName("libraryPage");
    pages->addTab(libraryPage, "Library");

    selectLibraryGroup = new QGroupBox("Select library", libraryPage);
    selectLibraryGroup->setObjectName("selectLibraryGroup");
    libraryFromListButton = new QRadioButton(selectLibraryGroup);
    libraryFromListButton->setObjectName("libraryFromListButton");
    libraryFromListButton->setChecked(true);
    libraryFromListButton->setAccessibleName("Library of the library folder");
    libraryListBox = stretching(new QComboBox(selectLibraryGroup));
    libraryListBox->setObjectName("libraryListBox");
    libraryListBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    libraryListBox->setMinimumContentsLength(12);
    libraryFromFileButton = new QRadioButton(selectLibraryGroup);
    libraryFromFileButton->setObjectName("libraryFromFileButton");
    libraryFromFileButton->setAccessibleName("Library file");
    libraryFileEdit = stretching(new QLineEdit(selectLibraryGroup));
    libraryFileEdit->setObjectName("libraryFileEdit");
    browseLibraryButton = button(selectLibraryGroup, "browseLibraryButton", "&Browse...");
    auto* selectGrid = new QGridLayout(selectLibraryGroup);
    selectGrid->addWidget(libraryFromListButton, 0, 0);
    selectGrid->addWidget(libraryListBox, 0, 1, 1, 2);
    selectGrid->addWidget(libraryFromFileButton, 1, 0);
    selectGrid->addWidget(libraryFileEdit, 1, 1);
    selectGrid->addWidget(browseLibraryButton, 1, 2);
    selectGrid->setColumnStretch(1, 1);

    libraryActionsGroup = new QGroupBox("Working with library", libraryPage);
    libraryActionsGroup->setObjectName("libraryActionsGroup");
    libraryInformationButton = button(libraryActionsGroup, "libraryInformationButton", "&Information");
    openLibraryButton = button(libraryActionsGroup, "openLibraryButton", "Open &library");
    userManualButton = button(libraryActionsGroup, "userManualButton", "&User manual");
    auto* actionsGrid = new QGridLayout(libraryActionsGroup);
    const std::pair<QPushButton*, const char*> actions[] = {
        {libraryInformationButton, "Information about selected library"},
        {openLibraryButton, "Open selected library with MS Excel"},
        {userManualButton, "How to add your own macros/libraries"}};
    int row = 0;
    for (const auto& [action, description] : actions) {
        actionsGrid->addWidget(action, row, 0);
        actionsGrid->addWidget(new QLabel(description, libraryActionsGroup), row, 1);
        ++row;
    }
    actionsGrid->setColumnStretch(1, 1);

    auto* page = new QVBoxLayout(libraryPage);
    page->addWidget(selectLibraryGroup);
    page->addWidget(libraryActionsGroup);
    page->addStretch();
}

void MainWindow::createResultsPage()
{
    resultsPage = new QWidget;
    resultsPage->setObjectName("resultsPage");
    pages->addTab(resultsPage, "Results");
    resultsList = new QTreeWidget(resultsPage);
    resultsList->setObjectName("resultsList");
    resultsList->setHeaderLabels({"Workbook", "Status", "Message"});
    resultsList->setRootIsDecorated(false);
    resultsList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    resultsList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* page = new QVBoxLayout(resultsPage);
    page->addWidget(resultsList);
}

void MainWindow::createMenus()
{
    auto* menu = menuBar();
    menu->setObjectName("mainMenu");
    auto add = [this](QMenu* parent, const char* name, const char* caption, QKeySequence shortcut = {}) {
        auto* action = parent->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    QMenu* file = menu->addMenu("&File");
    file->setObjectName("fileMenu");
    openParametersAction = add(file, "openParametersAction", "&Open parameters", QKeySequence("Ctrl+O"));
    saveParametersAction = add(file, "saveParametersAction", "&Save parameters", QKeySequence("Ctrl+S"));
    file->addSeparator();
    openSourceAction = add(file, "openSourceAction", "Open so&urce");
    openTargetAction = add(file, "openTargetAction", "Open &target");
    file->addSeparator();
    exitAction = add(file, "exitAction", "E&xit", QKeySequence("Ctrl+Q"));

    QMenu* options = menu->addMenu("&Options");
    options->setObjectName("optionsMenu");
    processXlsAction = add(options, "processXlsAction", "Process .xls files (Excel &97-2003)");
    processXlsxAction = add(options, "processXlsxAction", "Process .xlsx files (Excel &2007)");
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
    // Change events come from the user only: typing or picking an entry.
    on(sourceBox->lineEdit(), &QLineEdit::textEdited, &MainWindow::sourceEdited);
    on(sourceBox, &QComboBox::activated, &MainWindow::sourceEdited);
    on(targetBox->lineEdit(), &QLineEdit::textEdited, &MainWindow::targetEdited);
    on(targetBox, &QComboBox::activated, &MainWindow::targetEdited);
    on(fileModeButton, &QRadioButton::clicked, &MainWindow::modeChosen);
    on(folderModeButton, &QRadioButton::clicked, &MainWindow::modeChosen);
    on(targetIsSourceBox, &QCheckBox::toggled, &MainWindow::targetIsSourceToggled);
    on(openParametersAction, &QAction::triggered, &MainWindow::openParameters);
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
        const QString name = fileName(source);
        progressBar->setFormat(QString("%1/%2 %3").arg(index + 1).arg(total).arg(name));
        progressBar->setTextVisible(true);
    });
    connect(run_, &BackgroundRun::workbookFinished, this, [this](int index, const QString& source) {
        if (runFolderMode_)
            progressBar->setValue(std::max(progressBar->value(), index + 1));
        addResult(source, "Done", QString(), false);
    });
    connect(run_, &BackgroundRun::workbookFailed, this,
            [this](int, const QString& source, const QString& message) { addResult(source, "Failed", message, true); });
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
    setFixedHeight(height());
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

void MainWindow::saveHistoryAndOptions()
{
    if (saved_)
        return;
    saved_ = true;
    guarded([this] {
        saveHistory();
        saveOptions();
    });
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
        setText(sourceBox, folder ? WithTrailingDelimiter(chosen) : chosen);
        sourceEdited();
        return;
    }
    if (SameTextIgnoringCase(DirectoryPart(chosen), libraryFolder_))
        setText(libraryBox, FileNamePart(chosen));
    else
        setText(libraryBox, chosen);
    listMacrosInBackground(chosen);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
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
    ClearMacroItems(macroItems_);
    macroItems_ = std::move(entries);
    macroBox->clear();
    for (const auto& entry : macroItems_)
        macroBox->addItem(QString::fromStdString(entry.text));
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
    std::vector<std::string> names;
    ListLibraryFiles(libraryFolder_, names);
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
    listMacrosInBackground(ResolveLibraryReference(text(libraryBox), libraryFolder_));
}

void MainWindow::loadLibrary()
{
    const auto chosen = ui_.openFile(this, WorkbookFilter);
    if (!chosen)
        return;
    if (SameTextIgnoringCase(DirectoryPart(*chosen), libraryFolder_))
        setText(libraryBox, FileNamePart(*chosen));
    else
        setText(libraryBox, *chosen);
    listMacrosInBackground(*chosen);
}

void MainWindow::showMacroSource()
{
    const int index = macroBox->currentIndex();
    if (index < 0 || index >= static_cast<int>(macroItems_.size()))
        return;
    macroSourceDialog->codeView->setPlainText(QString::fromStdString(macroItems_[index].item->MacroCode));
    ui_.execDialog(*macroSourceDialog);
}

void MainWindow::browseLibraryFile()
{
    if (const auto chosen = ui_.openFile(this, WorkbookFilter))
        libraryFileEdit->setText(QString::fromStdString(*chosen));
}

std::string MainWindow::libraryPageChoice() const
{
    if (libraryFromListButton->isChecked())
        return libraryFolder_ + text(libraryListBox);
    return libraryFileEdit->text().toStdString();
}

void MainWindow::editLibraryProperties()
{
    const std::string path = libraryPageChoice();
    if (!FileExists(path)) {
        ui_.showError(this, RunMessages::LibraryNotFound);
        libraryFileEdit->setFocus();
        return;
    }
    // Read and written on a worker thread; the dialog comes between.
    auto item = std::make_shared<TDocPropItem>();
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
        ui_.showError(this, RunMessages::LibraryNotFound);
        libraryFileEdit->setFocus();
        return;
    }
    ui_.openWithShell(path);
}

// ---- Source, target, mode and formats ----

void MainWindow::browse(QComboBox* box, void (MainWindow::*changeHandler)())
{
    if (fileModeButton->isChecked()) {
        const auto chosen = ui_.openFile(this, WorkbookFilter);
        if (!chosen)
            return;
        setText(box, *chosen);
        (this->*changeHandler)();
        return;
    }
    std::string folder = text(box);
    if (!FolderExists(folder))
        folder.clear();
    if (const auto chosen = ui_.browseFolder(this, folder))
        folder = *chosen;
    if (folder.empty())
        return;
    setText(box, WithTrailingDelimiter(folder));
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
        setText(targetBox, text(sourceBox));
}

void MainWindow::targetEdited()
{
    if (!SameTextIgnoringCase(text(sourceBox), text(targetBox)))
        targetIsSourceBox->setChecked(false);
}

void MainWindow::targetIsSourceToggled()
{
    if (targetIsSourceBox->isChecked())
        setText(targetBox, text(sourceBox));
}

void MainWindow::modeChosen()
{
    const bool folder = folderModeButton->isChecked();
    if (folder == !includeSubfoldersBox->isHidden())
        return;
    includeSubfoldersBox->setVisible(folder);
    saveSourceTargetHistory(!folder);
    loadSourceTargetHistory(folder);
    setText(sourceBox, "");
    setText(targetBox, "");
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
                                           workers_, 0, 64, 1, &ok);
    if (ok)
        workers_ = value;
}

void MainWindow::openSource()
{
    ui_.openWithShell(text(sourceBox));
}

void MainWindow::openTarget()
{
    ui_.openWithShell(text(targetBox));
}

// ---- History lists and options ----

void MainWindow::saveSourceTargetHistory(bool folder)
{
    HistoryLists lists;
    lists.sources = items(sourceBox);
    lists.targets = items(targetBox);
    SaveSourceTargetLists(GetDataFolder(), folder, lists);
}

void MainWindow::loadSourceTargetHistory(bool folder)
{
    HistoryLists lists;
    LoadSourceTargetLists(GetDataFolder(), folder, lists);
    setItems(sourceBox, lists.sources);
    setItems(targetBox, lists.targets);
}

void MainWindow::loadHistory()
{
    HistoryLists lists;
    LoadHistoryLists(GetDataFolder(), folderModeButton->isChecked(), lists);
    setItems(sourceBox, lists.sources);
    setItems(targetBox, lists.targets);
    setText(parametersBox, "");
    setItems(parametersBox, lists.parameters);
}

void MainWindow::saveHistory()
{
    HistoryLists lists;
    lists.parameters = items(parametersBox);
    lists.sources = items(sourceBox);
    lists.targets = items(targetBox);
    SaveHistoryLists(GetDataFolder(), folderModeButton->isChecked(), lists);
}

void MainWindow::loadOptions()
{
    const Options options = zarododi::LoadOptions(GetDataFolder());
    processXlsAction->setChecked(options.enableXls);
    processXlsxAction->setChecked(options.enableXlsx);
    workers_ = options.workers;
}

void MainWindow::saveOptions()
{
    Options options;
    options.enableXls = processXlsAction->isChecked();
    options.enableXlsx = processXlsxAction->isChecked();
    options.workers = workers_;
    zarododi::SaveOptions(GetDataFolder(), options);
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

void MainWindow::saveParametersTo(const std::string& fileName)
{
    ParameterSettings settings;
    settings.library = text(libraryBox);
    settings.macro = text(macroBox);
    settings.parameters = text(parametersBox);
    settings.source = text(sourceBox);
    settings.target = text(targetBox);
    settings.includeSubfolders = includeSubfoldersBox->isChecked();
    settings.enableXls = processXlsAction->isChecked();
    settings.enableXlsx = processXlsxAction->isChecked();
    settings.start = parameterFileActionsDialog->startAfterLoadingBox->isChecked();
    settings.minimize = parameterFileActionsDialog->minimizeAfterStartBox->isChecked();
    settings.exit = parameterFileActionsDialog->exitAfterEndBox->isChecked();
    zarododi::SaveParametersToFile(fileName, settings);
}

void MainWindow::loadParametersFrom(const std::string& fileName)
{
    const ParameterSettings settings = zarododi::LoadParametersFromFile(fileName);
    // The file's macro is looked up in the library's list at once.
    if (selectParameterLibrary(settings))
        refillMacroBox(ResolveLibraryReference(text(libraryBox), libraryFolder_));
    applyParameters(settings);
}

// Picks the file's library when the library box offers it.
bool MainWindow::selectParameterLibrary(const ParameterSettings& settings)
{
    const int library = findIgnoringCase(libraryBox, settings.library);
    if (library < 0)
        return false;
    const QSignalBlocker block(libraryBox);
    libraryBox->setCurrentIndex(library);
    return true;
}

// Everything of the file after its library, the macro first.
void MainWindow::applyParameters(const ParameterSettings& settings)
{
    const int macro = findIgnoringCase(macroBox, settings.macro);
    if (macro >= 0)
        macroBox->setCurrentIndex(macro);
    for (auto [box, value] : {std::pair{parametersBox, &settings.parameters},
                              {sourceBox, &settings.source},
                              {targetBox, &settings.target}}) {
        if (!value->empty())
            setText(box, *value);
    }
    includeSubfoldersBox->setChecked(settings.includeSubfolders);
    processXlsAction->setChecked(settings.enableXls);
    processXlsxAction->setChecked(settings.enableXlsx);
    startAfterLoading = settings.start;
    minimizeAfterStart = settings.minimize;
    exitAfterEnd = settings.exit;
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
}

void MainWindow::openParameters()
{
    const auto chosen = ui_.openFile(this, ParameterFilter);
    if (!chosen)
        return;
    const ParameterSettings settings = zarododi::LoadParametersFromFile(*chosen);
    auto applyAndStart = [this, settings] {
        applyParameters(settings);
        if (startAfterLoading) {
            autoStartPending_ = false;
            startRun();
        }
    };
    // The library is listed on a worker thread; the rest of the file follows once its macros are there.
    if (selectParameterLibrary(settings))
        listMacrosInBackground(ResolveLibraryReference(text(libraryBox), libraryFolder_), applyAndStart);
    else
        applyAndStart();
}

// ---- The run ----

void MainWindow::startRun()
{
    // A Start while a run is in progress (a second click, the automatic start) is ignored, as is one while a
    // picked library is still being listed.
    if (running_ || tasks_->busy())
        return;
    RunChoices choices;
    choices.library = text(libraryBox);
    choices.macro = text(macroBox);
    choices.parameters = text(parametersBox);
    choices.folderMode = !fileModeButton->isChecked();
    choices.source = text(sourceBox);
    choices.target = text(targetBox);
    choices.includeSubfolders = includeSubfoldersBox->isChecked();
    choices.enableXls = processXlsAction->isChecked();
    choices.enableXlsx = processXlsxAction->isChecked();

    RunPlan plan;
    try {
        plan = PrepareRun(choices, libraryFolder_);
    } catch (const ValidationError& e) {
        if (unattended()) {
            showRunFailure(e.what(), ExitValidationFailure);
            return;
        }
        ui_.showError(this, e.what());
        QWidget* focus[] = {libraryBox, macroBox, sourceBox, targetBox};
        focus[static_cast<int>(e.field())]->setFocus();
        return;
    }

    if (plan.folderMode) {
        progressBar->setRange(0, std::max<int>(1, static_cast<int>(plan.items.size())));
        progressBar->setValue(0);
    }
    std::vector<std::string> parameters = items(parametersBox), sources = items(sourceBox), targets = items(targetBox);
    AddItemToComboBoxes({{choices.parameters, parameters}, {choices.source, sources}, {choices.target, targets}});
    setItems(parametersBox, parameters);
    setItems(sourceBox, sources);
    setItems(targetBox, targets);
    resultsList->clear();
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
    RunSettings settings;
    settings.jobs = static_cast<std::size_t>(std::max(0, workers_));
    run_->start(std::move(plan), settings);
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
