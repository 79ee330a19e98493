/*
 * Sets up the surroundings a window test needs and drives the window from the test's own thread.
 * SetUp gives the test its data folder and engine before start() builds the window, and TearDown
 * takes them away in the opposite order. The wait functions keep handing out Qt events while they
 * poll the window's state, because a test that simply slept would block the window too.
 * WindowControls looks up the controls once, so a test can set and read them directly.
 */
#include "gui/GuiTestSupport.h"

#include "ui/AboutDialog.h"
#include "ui/LibraryPropertiesDialog.h"
#include "ui/MacroSourceDialog.h"
#include "ui/ParameterFileActionsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarododi::test {

namespace fs = std::filesystem;

void WindowTest::SetUp()
{
    folder = std::make_unique<TestFolder>();
    // The final 1 makes setenv replace an existing value; with 0, a later test in the same process
    // would keep the folder of an earlier one. This has to happen before start().
    fs::create_directories(folder->folder() / "data");
    ::setenv("XDG_DATA_HOME", folder->path("data").c_str(), 1);
    engine_ = std::make_unique<ScopedAutomationFactory>(Office().factory());
}

void WindowTest::TearDown()
{
    // The window goes first because its destruction saves lists and options, which needs the data
    // folder to be there still. After finish() the pointer is already null and this reset does
    // nothing.
    window_.reset();
    engine_.reset();
    folder.reset();
}

std::string WindowTest::dataFolder() const
{
    // If path("data") is /tmp/t/data, this gives /tmp/t/data/Vovarev/, and libraryFolder() appends
    // lib/ without adding a separator of its own.
    return folder->path("data") + "/Vovarev/";
}

void WindowTest::installLibrary(const std::string& name)
{
    fs::create_directories(libraryFolder());
    // Tests get a copy, so the file shared by the whole binary stays as it was made. Without
    // overwrite_existing, installing the same name twice would throw.
    fs::copy_file(SharedTestLibrary(), libraryFolder() + name, fs::copy_options::overwrite_existing);
}

void WindowTest::writeFile(const std::string& path, const std::string& contents)
{
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, contents);
}

std::string WindowTest::readFile(const std::string& path)
{
    return ReadBytes(path);
}

// The new window is built before the assignment destroys the old one, so a second call without
// finish() has both alive for a moment, and the old one saves last. References from an earlier
// call then dangle.
ui::MainWindow& WindowTest::start(const QStringList& arguments)
{
    window_ = std::make_unique<ui::MainWindow>(ui, arguments);
    return *window_;
}

const std::string& SharedTestLibrary()
{
    // The initializer runs on the first call only; later calls return the same path. If it throws,
    // the next call tries again.
    static const std::string path = [] {
        const std::string file = (TemporaryRoot() / "shared-library.xlsm").string();
        Office().createLibrary(file, {EngineModule("Module1.bas"), EngineModule("Module2.bas")}, LibraryFormat::Xlsm);
        return file;
    }();
    return path;
}

void ProcessEvents()
{
    QElapsedTimer timer;
    timer.start();
    // The loop lasts the full 50 ms even when the queue is empty, so short timers and events
    // posted by other handlers get their turn.
    while (timer.elapsed() < 50)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WaitForRun(ui::MainWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    while (window.running() && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // ASSERT leaves only this function: after a timeout the failure is recorded, but the calling
    // test carries on.
    ASSERT_FALSE(window.running()) << "the run did not end";
}

void WaitWhileBusy(ui::MainWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    while (window.busy() && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(window.busy()) << "the window's work did not end";
}

void RunAndWait(ui::MainWindow& window)
{
    // The wait relies on running() being true when click() returns. If the click starts no run,
    // such as on a disabled button, WaitForRun returns at once without a failure.
    Named<QPushButton>(*Named<QWidget>(window, "filePage"), "startButton")->click();
    WaitForRun(window);
}

// Members are initialized in the order of their declaration, so the pages must stay declared
// before the controls looked up on them, and resultsList before copyResultAction. Named throws on
// a missing object, so no pointer is null afterwards. The window owns the objects; use this only
// while it lives.
WindowControls::WindowControls(const ui::MainWindow& window)
    : pages(Named<QTabWidget>(window, "pages")), filePage(Named<QWidget>(*pages, "filePage")),
      libraryPage(Named<QWidget>(*pages, "libraryPage")), resultsPage(Named<QWidget>(*pages, "resultsPage")),
      libraryBox(Named<QComboBox>(*filePage, "libraryBox")),
      loadLibraryButton(Named<QPushButton>(*filePage, "loadLibraryButton")),
      macroBox(Named<QComboBox>(*filePage, "macroBox")),
      macroInfoButton(Named<QPushButton>(*filePage, "macroInfoButton")),
      parametersBox(Named<QComboBox>(*filePage, "parametersBox")),
      fileModeButton(Named<QRadioButton>(*filePage, "fileModeButton")),
      folderModeButton(Named<QRadioButton>(*filePage, "folderModeButton")),
      sourceBox(Named<QComboBox>(*filePage, "sourceBox")),
      browseSourceButton(Named<QPushButton>(*filePage, "browseSourceButton")),
      targetBox(Named<QComboBox>(*filePage, "targetBox")),
      browseTargetButton(Named<QPushButton>(*filePage, "browseTargetButton")),
      targetIsSourceBox(Named<QCheckBox>(*filePage, "targetIsSourceBox")),
      includeSubfoldersBox(Named<QCheckBox>(*filePage, "includeSubfoldersBox")),
      progressBar(Named<QProgressBar>(*filePage, "progressBar")),
      startButton(Named<QPushButton>(*filePage, "startButton")),
      cancelButton(Named<QPushButton>(*filePage, "cancelButton")),
      libraryFromListButton(Named<QRadioButton>(*libraryPage, "libraryFromListButton")),
      libraryListBox(Named<QComboBox>(*libraryPage, "libraryListBox")),
      libraryFromFileButton(Named<QRadioButton>(*libraryPage, "libraryFromFileButton")),
      libraryFileEdit(Named<QLineEdit>(*libraryPage, "libraryFileEdit")),
      browseLibraryButton(Named<QPushButton>(*libraryPage, "browseLibraryButton")),
      libraryInformationButton(Named<QPushButton>(*libraryPage, "libraryInformationButton")),
      openLibraryButton(Named<QPushButton>(*libraryPage, "openLibraryButton")),
      userManualButton(Named<QPushButton>(*libraryPage, "userManualButton")),
      openLibraryLabel(Named<QLabel>(*libraryPage, "openLibraryLabel")),
      resultsSummary(Named<QLabel>(*resultsPage, "resultsSummary")),
      resultsList(Named<QTreeWidget>(*resultsPage, "resultsList")),
      resultDetails(Named<QPlainTextEdit>(*resultsPage, "resultDetails")),
      copyResultAction(Named<QAction>(*resultsList, "copyResultAction")),
      statusLine(Named<QStatusBar>(window, "statusLine")),
      openParametersAction(Named<QAction>(window, "openParametersAction")),
      saveParametersAction(Named<QAction>(window, "saveParametersAction")),
      recentParametersMenu(Named<QMenu>(window, "recentParametersMenu")),
      processXlsAction(Named<QAction>(window, "processXlsAction")),
      processXlsxAction(Named<QAction>(window, "processXlsxAction")),
      workersAction(Named<QAction>(window, "workersAction")), helpAction(Named<QAction>(window, "helpAction")),
      aboutAction(Named<QAction>(window, "aboutAction")),
      libraryPropertiesDialog(Named<ui::LibraryPropertiesDialog>(window, "libraryPropertiesDialog")),
      macroSourceDialog(Named<ui::MacroSourceDialog>(window, "macroSourceDialog")),
      aboutDialog(Named<ui::AboutDialog>(window, "aboutDialog")),
      parameterFileActionsDialog(Named<ui::ParameterFileActionsDialog>(window, "parameterFileActionsDialog"))
{
}

// Gives the texts in list order, without text merely typed into an editable box. An empty box
// gives an empty vector; box must not be null.
std::vector<std::string> Entries(const QComboBox* box)
{
    std::vector<std::string> list;
    for (int i = 0; i < box->count(); ++i)
        list.push_back(box->itemText(i).toStdString());
    return list;
}

} // namespace zarododi::test
