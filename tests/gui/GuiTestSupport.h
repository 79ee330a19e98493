#pragma once

// The window under test: a user interface that answers from queues and records what it was shown, and a fixture
// that gives each test its own data folder and the shared office.

#include "automation/AutomationFactory.h"
#include "integration/SharedOffice.h"
#include "ui/MainWindow.h"
#include "ui/UserInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;

namespace zarododi::ui {
class AboutDialog;
class LibraryPropertiesDialog;
class MacroSourceDialog;
class ParameterFileActionsDialog;
} // namespace zarododi::ui

namespace zarododi::test {

class TestUserInterface : public ui::UserInterface
{
public:
    // Every box shown, in order: "error: <text>", "run error: <text>", "validation error: <text>" or
    // "message: <text>".
    std::vector<std::string> shown;
    std::deque<std::optional<std::string>> fileAnswers;   // open and save dialogs
    std::deque<std::optional<std::string>> folderAnswers; // folder browser
    std::deque<std::function<int(QDialog&)>> dialogAnswers;
    std::vector<std::string> opened; // what went to the shell
    bool desktopOpens = true;        // whether the desktop has a program for what goes to the shell
    std::vector<std::string> browserStarts;

    void showError(QWidget*, const std::string& text) override { shown.push_back("error: " + text); }
    void showRunError(QWidget*, const std::string& text) override { shown.push_back("run error: " + text); }
    void showValidationError(QWidget*, const std::string& text) override
    {
        shown.push_back("validation error: " + text);
    }
    void showMessage(QWidget*, const std::string& text) override { shown.push_back("message: " + text); }
    std::optional<std::string> openFile(QWidget*, const std::string&) override { return next(fileAnswers); }
    std::optional<std::string> saveFile(QWidget*, const std::string&, const std::string&) override
    {
        return next(fileAnswers);
    }
    std::optional<std::string> browseFolder(QWidget*, const std::string& start) override
    {
        browserStarts.push_back(start);
        return next(folderAnswers);
    }
    int execDialog(QDialog& dialog) override
    {
        if (dialogAnswers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        auto answer = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        return answer(dialog);
    }
    bool openWithShell(const std::string& path) override
    {
        opened.push_back(path);
        return desktopOpens;
    }
    void showHelpPage(QWidget*, const std::string& path) override { opened.push_back(path); }

private:
    std::optional<std::string> next(std::deque<std::optional<std::string>>& answers)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Each test: a data folder of its own (XDG_DATA_HOME) and the shared office as the engine.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string dataFolder() const; // ends with "/"
    std::string libraryFolder() const { return dataFolder() + "lib/"; }
    // Puts the test library into the library folder under a name (RozirUzez.izi by default).
    void installLibrary(const std::string& name = "RozirUzez.izi");
    void writeFile(const std::string& path, const std::string& contents);
    std::string readFile(const std::string& path);

    // Creates the main window as the program does, arguments as on its command line.
    ui::MainWindow& start(const QStringList& arguments = {});
    // Destroys the window (the history lists and options are saved then).
    void finish() { window_.reset(); }

    TestUserInterface ui;
    std::unique_ptr<TestFolder> folder;

private:
    std::unique_ptr<ScopedAutomationFactory> engine_;
    std::unique_ptr<ui::MainWindow> window_;
};

// A library made once per test binary: Module1 and Module2 of the engine tests.
const std::string& SharedTestLibrary();

// Lets queued events run (deferred handlers, repaints).
void ProcessEvents();

// Clicks Start and lets the window's events run until the run it started has ended (at most two minutes).
void RunAndWait(ui::MainWindow& window);
// Lets the window's events run until the run in progress has ended (at most two minutes).
void WaitForRun(ui::MainWindow& window);

// Lets the window's events run until its work on a worker thread (macro listing, library properties) has ended.
void WaitWhileBusy(ui::MainWindow& window);

// The entries of a combo box's list.
std::vector<std::string> Entries(const QComboBox* box);

// The object of a type and name below parent; a missing one fails the test.
template <class Found> Found* Named(const QObject& parent, const char* name)
{
    auto* found = parent.findChild<Found*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no ") + Found::staticMetaObject.className() + " named " + name + " in " +
                                 parent.objectName().toStdString());
    return found;
}

// The window's pages, controls, menu items and dialogs that the tests address, found by their object names (each
// page's controls on that page).
struct WindowControls
{
    explicit WindowControls(const ui::MainWindow& window);

    QTabWidget* pages;
    QWidget* filePage;
    QWidget* libraryPage;
    QWidget* resultsPage;
    // File page.
    QComboBox* libraryBox;
    QPushButton* loadLibraryButton;
    QComboBox* macroBox;
    QPushButton* macroInfoButton;
    QComboBox* parametersBox;
    QRadioButton* fileModeButton;
    QRadioButton* folderModeButton;
    QComboBox* sourceBox;
    QPushButton* browseSourceButton;
    QComboBox* targetBox;
    QPushButton* browseTargetButton;
    QCheckBox* targetIsSourceBox;
    QCheckBox* includeSubfoldersBox;
    QProgressBar* progressBar;
    QPushButton* startButton;
    QPushButton* cancelButton;
    // Library page.
    QRadioButton* libraryFromListButton;
    QComboBox* libraryListBox;
    QRadioButton* libraryFromFileButton;
    QLineEdit* libraryFileEdit;
    QPushButton* browseLibraryButton;
    QPushButton* libraryInformationButton;
    QPushButton* openLibraryButton;
    QPushButton* userManualButton;
    QLabel* openLibraryLabel;
    // Results page.
    QLabel* resultsSummary;
    QTreeWidget* resultsList;
    QPlainTextEdit* resultDetails;
    QAction* copyResultAction;
    QStatusBar* statusLine;
    // Menus.
    QAction* openParametersAction;
    QAction* saveParametersAction;
    QMenu* recentParametersMenu;
    QAction* processXlsAction;
    QAction* processXlsxAction;
    QAction* workersAction;
    QAction* helpAction;
    QAction* aboutAction;
    // Dialogs.
    ui::LibraryPropertiesDialog* libraryPropertiesDialog;
    ui::MacroSourceDialog* macroSourceDialog;
    ui::AboutDialog* aboutDialog;
    ui::ParameterFileActionsDialog* parameterFileActionsDialog;
};

} // namespace zarododi::test
