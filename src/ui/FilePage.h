#pragma once

#include "core/ValidationError.h"
#include "job/RunChoices.h"
#include "settings/HistoryLists.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zarododi::ui {

// The File page: the library, macro and parameters, the workbook or folder the macro is applied to and where the
// results go, and the run's progress with Start and Cancel. The page keeps the target tied to the source while
// "Target = Source" is checked and takes workbooks, folders and libraries dropped on its boxes; everything else it
// asks of the window through its signals.
class FilePage : public QWidget
{
    Q_OBJECT
public:
    explicit FilePage(QWidget* parent = nullptr);

    // The page's part of a job's choices: library, macro, parameters, mode, source, target and subfolders (the formats
    // are the Options menu's).
    RunChoices choices() const;
    // The parameters, source, target and subfolder choice of loaded choices; a text is set only when it differs.
    void showLoadedChoices(const RunChoices& choices);

    std::string library() const;
    // Sets the library box's text without reporting a choice.
    void setLibrary(const std::string& text);
    // The entry of the library box's list with exactly this text, else the text itself; no choice is reported.
    void showLibrary(const std::string& library);
    std::vector<std::string> libraryEntries() const;
    // Adds the libraries of the library folder to the library box's list; the text shown stays.
    void addLibraryEntries(const std::vector<std::string>& names);

    // The macro box's entries, none of them selected.
    void setMacros(const std::vector<std::string>& names);
    // The index of the macro chosen, or -1.
    int macroIndex() const;
    // Selects the first macro when there is one.
    void selectFirstMacro();
    // Selects the macro of that name in any letter case: a name the list lacks selects none, so that no other macro
    // runs in its place; an empty name leaves the choice as it is.
    void selectMacroNamed(const std::string& name);
    // Off while a library's macros are listed.
    void setMacroChoiceEnabled(bool enabled);

    bool folderMode() const;
    // Checks the mode's button without reporting a click; showChosenMode then shows the mode.
    void setFolderMode(bool folder);
    // Shows the subfolder box in folder mode only; false when the page showed the chosen mode already.
    bool showChosenMode();
    void clearSourceAndTarget();
    std::string source() const;
    std::string target() const;
    // A source browsed or dropped; the target follows it while tied to it.
    void chooseSource(const std::string& path);
    // A target browsed; one that differs from the source unties it.
    void chooseTarget(const std::string& path);

    // The history lists of the parameters, source and target boxes; setting them keeps the texts shown.
    HistoryLists history() const;
    void setHistory(const HistoryLists& lists);
    void setSourceTargetHistory(const HistoryLists& lists);

    // The box of a choice that failed validation takes the focus.
    void focusChoice(RunField field);
    void setStartEnabled(bool enabled);
    void setCancelEnabled(bool enabled);
    // Start and Cancel swap, and so does the focus when Start had it (or no control had it); nothing is dropped on the
    // page until the run has ended.
    void showRunStarted();
    void showRunEnded();
    // The progress bar of a folder run: the number of workbooks, the one in progress, the number ended.
    void startProgress(int total);
    void showWorkbookInProgress(const QString& text);
    void setProgress(int ended);
    // Empty and without text, as between runs.
    void resetProgress();

signals:
    void loadLibraryClicked();
    // An entry picked from the library box's list.
    void libraryChosen();
    void macroInfoClicked();
    void browseSourceClicked();
    void browseTargetClicked();
    // A click on a mode's button (the mode may be the one shown already).
    void modeClicked();
    void startClicked();
    void cancelClicked();
    // A workbook or folder dropped on the source box, a file on the library box.
    void sourceDropped(const QString& path);
    void libraryDropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sourceEdited();
    void targetEdited();
    void targetIsSourceToggled();
    bool isSourceBox(const QObject* watched) const;
    bool acceptsDrop(const QObject* target, const QString& path) const;

    QComboBox* libraryBox_;
    QComboBox* macroBox_;
    QComboBox* parametersBox_;
    QRadioButton* fileModeButton_;
    QRadioButton* folderModeButton_;
    QComboBox* sourceBox_;
    QComboBox* targetBox_;
    QCheckBox* targetIsSourceBox_;
    QCheckBox* includeSubfoldersBox_;
    QProgressBar* progressBar_;
    QPushButton* startButton_;
    QPushButton* cancelButton_;
    bool running_ = false;
};

} // namespace zarododi::ui
