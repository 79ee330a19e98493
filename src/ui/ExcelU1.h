#pragma once

#include "libraries/MacroCatalogue.h"
#include "settings/Options.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace zarododi::ui {

class TAboutBox;
class TActForm;
class TLibPropFrm;
class TMacroInfoFrm;
class UserInterface;

// The main window: the File page (macro, source and target, Start), the Library page, the menus and the
// status bar. Every rule comes from the core; this class reads the controls, calls it and shows the answer.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // Runs the start-up stages (FormCreate); the first of arguments, when given, names a parameter file.
    TForm1(UserInterface& ui, const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    // The dialogs the window shows; they are created after the window, as the program creates its forms.
    void attachForms(TLibPropFrm* libProp, TMacroInfoFrm* macroInfo, TAboutBox* about, TActForm* actions);

    // Controls, named as their Qt object names.
    QFrame* Bevel1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet3;
    QGroupBox* GroupBox1;
    QComboBox* ComboBox1; // library box
    QPushButton* Button4; // "Load..."
    QComboBox* ComboBox2; // macro box
    QPushButton* Button5; // "Info..."
    QComboBox* ComboBox3; // parameters box
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1; // "File"
    QRadioButton* RadioButton2; // "Folder"
    QComboBox* ComboBox4;       // source box
    QPushButton* Button2;
    QComboBox* ComboBox5; // target box
    QPushButton* Button3;
    QCheckBox* CheckBox1; // "Target = Source"
    QCheckBox* CheckBox2; // "Include subfolders"
    QProgressBar* ProgressBar1;
    QPushButton* Button1; // "Start"
    QGroupBox* GroupBox3;
    QRadioButton* RadioButton3;
    QComboBox* ComboBox6; // library list
    QRadioButton* RadioButton4;
    QLineEdit* Edit1;
    QPushButton* Button6;
    QGroupBox* GroupBox4;
    QPushButton* Button7; // "Information"
    QPushButton* Button8; // "Open library"
    QPushButton* Button9; // "User manual"
    QStatusBar* StatusBar1;
    QAction* Openparameters1;
    QAction* Saveparameters1;
    QAction* Opensource1;
    QAction* Opentarget1;
    QAction* Exit1;
    QAction* Processxlsfiles1;
    QAction* Processxlsxfiles1;
    QAction* Workers1; // number of office processes of a folder run
    QAction* Help2;
    QAction* About1;

    // Flags a loaded parameter file sets.
    bool StartAfterLoading = false;
    bool MinimizeAfterStart = false;
    bool ExitAfterEnd = false;

    // Handlers. Each shows an error it meets in the default error dialog.
    void FormCreate(const QStringList& arguments);
    void FormActivate();
    void FormResize();
    void FormDestroy();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void ComboBox1Click();
    void ComboBox4Change();
    void ComboBox5Change();
    void RadioButton1Click();
    void CheckBox1Click();
    void Openparameters1Click();
    void Saveparameters1Click();
    void Opensource1Click();
    void Opentarget1Click();
    void Exit1Click();
    void Processxlsfiles1Click();
    void Processxlsxfiles1Click();
    void Workers1Click();
    void Help2Click();
    void About1Click();

    void SaveParametersToFile(const std::string& fileName);
    void LoadParametersFromFile(const std::string& fileName);

    const std::string& libraryFolder() const { return libraryFolder_; }
    const MacroEntryList& macroItems() const { return macroItems_; }
    bool running() const { return running_; }
    int workers() const { return workers_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void connectHandlers();
    // Runs a handler; an error it raises goes to the default error dialog.
    void guarded(const std::function<void()>& handler);

    void refillMacroBox(const std::string& libraryPath, bool selectFirst = true);
    void SetLibCombo();
    void LoadComboBoxes();
    void SaveComboBoxes();
    void LoadSourceTargetComboBoxes(bool folder);
    void SaveSourceTargetComboBoxes(bool folder);
    void LoadOptions();
    void SaveOptions();
    void browse(QComboBox* box, void (TForm1::*changeHandler)());
    std::string libraryPageChoice() const;
    void ShowHelpTopic(const std::string& page);
    void automaticStart();
    void runCommand();

    UserInterface& ui_;
    TLibPropFrm* libPropFrm_ = nullptr;
    TMacroInfoFrm* macroInfoFrm_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TActForm* actForm_ = nullptr;

    std::string libraryFolder_;
    MacroEntryList macroItems_; // the records behind the macro box's entries, in the same order
    int workers_ = 0;
    bool activated_ = false;
    bool running_ = false;
    bool closeRequested_ = false;
    bool autoStartPending_ = false; // a loaded file asked for a start that has not happened yet
    bool destroyed_ = false;
};

} // namespace zarododi::ui
