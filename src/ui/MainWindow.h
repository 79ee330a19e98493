#pragma once

#include "batch/RunExecution.h"
#include "libraries/MacroCatalogue.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zarododi {
struct Options;
struct ParameterFileContents;
struct RunChoices;
} // namespace zarododi

namespace zarododi::ui {

class AboutDialog;
class BackgroundRun;
class BackgroundTasks;
class LibraryPropertiesDialog;
class MacroSourceDialog;
class ParameterFileActionsDialog;
class ResultsView;
class UserInterface;

// The main window: the File page (macro, source and target, Start), the Library page, the results of the last
// run, the menus and the status bar. Every rule comes from the core; this class reads the controls, calls it
// and shows the answer. Runs go on a worker thread, so the window keeps answering while they last.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Fills the lists from the data folder; the first of arguments, when given, names a parameter file.
    MainWindow(UserInterface& ui, const QStringList& arguments, QWidget* parent = nullptr);
    // Saves the history lists and the options.
    ~MainWindow() override;

    // File page.
    QTabWidget* pages;
    QWidget* filePage;
    QWidget* libraryPage;
    QWidget* resultsPage;
    QGroupBox* macroGroup;
    QComboBox* libraryBox;
    QPushButton* loadLibraryButton;
    QComboBox* macroBox;
    QPushButton* macroInfoButton;
    QComboBox* parametersBox;
    QGroupBox* applyToGroup;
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
    QGroupBox* selectLibraryGroup;
    QRadioButton* libraryFromListButton;
    QComboBox* libraryListBox;
    QRadioButton* libraryFromFileButton;
    QLineEdit* libraryFileEdit;
    QPushButton* browseLibraryButton;
    QGroupBox* libraryActionsGroup;
    QPushButton* libraryInformationButton;
    QPushButton* openLibraryButton;
    QPushButton* userManualButton;
    QLabel* openLibraryLabel;
    // Results page: a summary line and one row a workbook of the last run, failures first.
    ResultsView* results;
    QTreeWidget* resultsList; // results->list
    QStatusBar* statusLine;
    // Menus.
    QAction* openParametersAction;
    QAction* saveParametersAction;
    QMenu* recentParametersMenu; // the parameter files opened or saved last
    QAction* openSourceAction;
    QAction* openTargetAction;
    QAction* exitAction;
    QAction* processXlsAction;
    QAction* processXlsxAction;
    QAction* workersAction; // number of office processes of a folder run
    QAction* helpAction;
    QAction* aboutAction;

    // The dialogs.
    LibraryPropertiesDialog* libraryPropertiesDialog;
    MacroSourceDialog* macroSourceDialog;
    AboutDialog* aboutDialog;
    ParameterFileActionsDialog* parameterFileActionsDialog;

    // Flags a loaded parameter file sets.
    bool startAfterLoading = false;
    bool minimizeAfterStart = false;
    bool exitAfterEnd = false;

    // The office that runs the macros, as the Library page names it ("LibreOffice Calc").
    void setOfficeName(const QString& office);

    void saveParametersTo(const std::string& fileName);
    void loadParametersFrom(const std::string& fileName);

    const std::string& libraryFolder() const { return libraryFolder_; }
    const MacroEntryList& macroItems() const { return macroItems_; }
    bool running() const { return running_; }
    // True while a library's macros or properties are read or written on a worker thread.
    bool busy() const;
    int workers() const { return workers_; }
    // The program's exit status: 0, or after an unattended run that failed 2 (validation) or 3 (the run).
    int exitStatus() const { return exitStatus_; }
    // True when the window stands where it stood when it last closed.
    bool positionRemembered() const { return positionRemembered_; }

signals:
    // A run has ended (finished, failed or cancelled) and its outcome is shown.
    void runEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createFilePage();
    void createLibraryPage();
    void createResultsPage();
    void createMenus();
    void connectHandlers();
    // Runs a handler; an error it raises goes to the default error dialog.
    void guarded(const std::function<void()>& handler);
    // An error for the user: a box, or on an unattended run the standard error stream.
    void reportError(const std::string& text);
    bool unattended() const { return startAfterLoading && exitAfterEnd; }

    void startRun();
    void cancelRun();
    void runFinished();
    void showRunFailure(const std::string& text, int status);
    void browseSource();
    void browseTarget();
    void loadLibrary();
    void showMacroSource();
    void browseLibraryFile();
    void editLibraryProperties();
    void openLibrary();
    void showUserManual();
    void libraryChosen();
    void sourceEdited();
    void targetEdited();
    void modeChosen();
    void targetIsSourceToggled();
    void openParameters();
    void openParametersFile(const std::string& fileName);
    void rememberParameterFile(const std::string& fileName);
    void fillRecentParametersMenu();
    void switchPage(int step);
    void saveParameters();
    void openSource();
    void openTarget();
    void xlsToggled();
    void xlsxToggled();
    void chooseWorkers();
    void showHelp();
    void showAbout();
    void firstShown();

    void refillMacroBox(const std::string& libraryPath, bool selectFirst = true);
    void showMacros(MacroEntryList entries, const std::string& error, bool selectFirst);
    // then runs once the macros are shown.
    void listMacrosInBackground(const std::string& libraryPath, const std::function<void()>& then = {});
    bool showParameterLibrary(const ParameterFileContents& file);
    // The library the library box names, by the library reference rule.
    std::string shownLibraryPath() const;
    void applyParameters(const ParameterFileContents& file);
    // The job's choices and the options as the controls show them.
    RunChoices shownChoices() const;
    Options shownOptions() const;
    void fillLibraryLists();
    void loadHistory();
    void loadSourceTargetHistory(bool folder);
    void loadOptions();
    void saveOptions();
    void saveOptionsOnce();
    void restoreGeometry();
    void browse(QComboBox* box, void (MainWindow::*changeHandler)());
    std::string libraryPageChoice() const;
    void showHelpTopic(const std::string& page);
    void automaticStart();
    // A workbook or folder dropped on the source box, a library on the library box.
    bool acceptsDrop(QObject* target, const QString& path) const;
    void dropPath(QObject* target, const QString& path);
    void addResult(int index, const std::string& source, const std::string& target, WorkbookStatus status,
                   const std::string& message);
    // Status text, bar and title as they are between runs.
    void resetRunState();
    void showRunProgress();
    void openResult(QTreeWidgetItem* row);
    // Opens a file or folder with the desktop's program; says so when there is none.
    void openWithDesktop(const std::string& path);

    UserInterface& ui_;
    BackgroundRun* run_;
    BackgroundTasks* tasks_;
    int libraryPicks_ = 0;
    std::string libraryFolder_;
    MacroEntryList macroItems_; // the records behind the macro box's entries, in the same order
    std::vector<std::string> startupErrors_;
    std::string runSourceFolder_; // folder mode: the source folder, ending in a delimiter
    std::size_t runTotal_ = 0;
    std::size_t runEnded_ = 0; // workbooks of the run in progress that ended
    qint64 runStartedAt_ = 0;  // ms since the epoch
    int workers_ = 0;
    int exitStatus_ = 0;
    bool activated_ = false;
    bool running_ = false;
    bool runFolderMode_ = true;
    bool closeRequested_ = false;
    bool autoStartPending_ = false; // a loaded file asked for a start that has not happened yet
    bool saved_ = false;
    bool positionRemembered_ = false;
};

} // namespace zarododi::ui
