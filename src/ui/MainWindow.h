#pragma once

#include "batch/RunExecution.h"
#include "batch/RunTally.h"
#include "libraries/MacroCatalogue.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QStatusBar;
class QTabWidget;

namespace zarododi {
struct Options;
struct ParameterFileContents;
struct RunChoices;
} // namespace zarododi

namespace zarododi::ui {

class AboutDialog;
class BackgroundRun;
class BackgroundTasks;
class FilePage;
class LibraryPage;
class LibraryPropertiesDialog;
class MacroSourceDialog;
class ParameterFileActionsDialog;
class ResultsPage;
class UserInterface;

// The main window: the File page (macro, source and target, Start), the Library page, the results of the last
// run, the menus and the status bar. Every rule comes from the core; this class reads the pages, calls it and
// shows the answer on them; each page owns its controls. Runs go on a worker thread, so the window keeps answering
// while they last.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Fills the lists from the data folder; the first of arguments, when given, names a parameter file.
    MainWindow(UserInterface& ui, const QStringList& arguments, QWidget* parent = nullptr);
    // Saves the history lists and the options.
    ~MainWindow() override;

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

private:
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
    void modeChosen();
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
    // A workbook (file mode) or folder for the source or target box showing current.
    void browse(const std::string& current, void (FilePage::*choose)(const std::string&));
    void showHelpTopic(const std::string& page);
    void automaticStart();
    // A workbook or folder dropped on the source box, a library on the library box.
    void sourceDropped(const QString& path);
    void libraryDropped(const QString& path);
    void addResult(int index, const std::string& source, const std::string& target, WorkbookStatus status,
                   const std::string& message);
    // The run's counts, as the summary line and the completion box both give them.
    std::string runCountText(const RunTally& tally) const;
    // Status text, bar and title as they are between runs.
    void resetRunState();
    void showRunProgress();
    void openResult(const std::string& source, const std::string& target);
    // Opens a file or folder with the desktop's program; says so when there is none.
    void openWithDesktop(const std::string& path);

    UserInterface& ui_;
    QTabWidget* pages_;
    FilePage* filePage_;
    LibraryPage* libraryPage_;
    // A summary line and one row a workbook of the last run, failures first.
    ResultsPage* resultsPage_;
    QStatusBar* statusLine_;
    // Menus.
    QAction* openParametersAction_;
    QAction* saveParametersAction_;
    QMenu* recentParametersMenu_; // the parameter files opened or saved last
    QAction* openSourceAction_;
    QAction* openTargetAction_;
    QAction* exitAction_;
    QAction* processXlsAction_;
    QAction* processXlsxAction_;
    QAction* workersAction_; // number of office processes of a folder run
    QAction* helpAction_;
    QAction* aboutAction_;

    // The dialogs, kept between uses.
    LibraryPropertiesDialog* libraryPropertiesDialog_;
    MacroSourceDialog* macroSourceDialog_;
    AboutDialog* aboutDialog_;
    ParameterFileActionsDialog* parameterFileActionsDialog_;

    BackgroundRun* run_;
    BackgroundTasks* tasks_;
    int libraryPicks_ = 0;
    std::string libraryFolder_;
    MacroEntryList macroItems_; // the records behind the macro box's entries, in the same order
    std::vector<std::string> startupErrors_;
    std::string runMacro_; // the macro and target of the run in progress, for its messages
    std::string runTarget_;
    std::string runSourceFolder_; // folder mode: the source folder, ending in a delimiter
    std::size_t runTotal_ = 0;
    std::size_t runEnded_ = 0; // workbooks of the run in progress that ended
    std::size_t runSkipped_ = 0;
    qint64 runStartedAt_ = 0; // ms since the epoch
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
