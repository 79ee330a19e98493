/*
 * Runs the main window: it builds the controls, fills them from the data folder, and turns the
 * user's choices into a run over one workbook or a folder. Handlers go through guarded, which
 * shows an exception as a message. Button1Click sets running_ around runCommand; automaticStart,
 * closeEvent and a second Start look at that flag, because the window goes on handling events
 * during a run. A close asked for meanwhile is remembered in closeRequested_ and made afterwards.
 * The rows of ComboBox2 match the entries of macroItems_, so one index serves both.
 */
#include "ui/ExcelU1.h"

#include "batch/RunJob.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "libraries/LibraryFiles.h"
#include "libraries/VBEPlus.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"
#include "settings/ParameterFile.h"
#include "ui/AboutU.h"
#include "ui/ActionU.h"
#include "ui/AppInfo.h"
#include "ui/Layout.h"
#include "ui/LibPropU.h"
#include "ui/MacroInfoU.h"
#include "ui/ProgramIcon.h"
#include "ui/UserInterface.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace zarododi::ui {

namespace {

constexpr const char* LibraryHint =
    "If you get the message \"Programmatic access to Visual Basic Project is not trusted\" adjust the security "
    "settings in Excel's Tools | Macro dialog | Security. On the \"Trusted Sources\" tab check the \"Trust Access to "
    "Visual Basic Project\" property. Then restart the Zarododi.";
constexpr const char* WorkbookFilter = "Excel files (*.xls*)";
constexpr const char* ParameterFilter = "Parameters (*.zez)";

std::string text(const QComboBox* box)
{
    return box->currentText().toStdString();
}

// The box's signals are blocked, so the change handlers stay quiet; the line edit's textEdited
// does not fire for text set by code either. A box that is not editable ignores the call.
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
    // clear() empties the edit field, and the first entry added to an empty box becomes current,
    // so the text is saved before the list is replaced.
    const QString shown = box->currentText();
    box->clear();
    for (const auto& entry : list)
        box->addItem(QString::fromStdString(entry));
    box->setEditText(shown);
}

// The first match wins: with "A.xls" above "a.xls", both spellings give the row of "A.xls".
// Without a match the result is -1, which callers must test before selecting a row.
int findIgnoringCase(const QComboBox* box, const std::string& value)
{
    for (int i = 0; i < box->count(); ++i)
        if (SameTextIgnoringCase(box->itemText(i).toStdString(), value))
            return i;
    return -1;
}

QComboBox* historyCombo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Pressing Enter adds nothing to the list. The histories of parameters, sources and targets
    // come from the data folder and grow in runCommand, when a run has passed its checks.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* caption, const Scale& s, int left, int top)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->adjustSize();
    l->move(s(left), s(top) - 1);
    return l;
}

// Shows a run's progress and lets the window repaint between workbooks.
class WindowProgress : public RunObserver
{
public:
    WindowProgress(QProgressBar* bar, bool folderMode) : bar_(bar), folderMode_(folderMode) {}

    void workbookFinished(std::size_t index, const WorkItem&) override
    {
        if (QThread::currentThread() != bar_->thread()) {
            // A report from a worker thread: the window's thread shows it.
            const int done = static_cast<int>(++doneElsewhere_);
            // The queued call captures the bar and the count, not this observer, because it may be
            // handled after runCommand has returned. Workers can finish out of order, so the
            // number of reports counts here instead of the index, and max keeps a smaller value
            // from moving the bar back.
            if (folderMode_)
                QMetaObject::invokeMethod(bar_, [bar = bar_, done] { bar->setValue(std::max(bar->value(), done)); });
            return;
        }
        // On the window's own thread the index gives the position: the workbook with index 2 moves
        // the bar to 3.
        if (folderMode_)
            bar_->setValue(std::max(bar_->value(), static_cast<int>(index) + 1));
        // Waiting clicks are handled here too, so other handlers of the window can run in the
        // middle of runCommand; running_ keeps them from starting a second run.
        QApplication::processEvents();
    }

    // While parallel workers run, the window keeps repainting and stays usable.
    void idle() override { QApplication::processEvents(); }

private:
    QProgressBar* bar_;
    bool folderMode_;
    std::atomic<std::size_t> doneElsewhere_{0};
};

} // namespace

TForm1::TForm1(UserInterface& ui, const QStringList& arguments, QWidget* parent) : QMainWindow(parent), ui_(ui)
{
    setObjectName("Form1");
    setWindowTitle(ApplicationTitle);
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The order matters: connectHandlers needs the pointers that the two calls before it set, and
    // FormCreate fills those same controls.
    createControls();
    createMenus();
    connectHandlers();
    FormCreate(arguments);
}

// Releases the macro items in case FormDestroy has not done so; after FormDestroy the list is
// already cleared.
TForm1::~TForm1()
{
    ClearMacroItems(macroItems_);
}

// Stores the pointers without taking ownership. This has to happen before the user can press
// Button7, whose handler uses libPropFrm_ directly; the handlers for the other three dialogs do
// nothing while their pointer is null.
void TForm1::attachForms(TLibPropFrm* libProp, TMacroInfoFrm* macroInfo, TAboutBox* about, TActForm* actions)
{
    libPropFrm_ = libProp;
    macroInfoFrm_ = macroInfo;
    aboutBox_ = about;
    actForm_ = actions;
}

void TForm1::createControls()
{
    // The numbers below are design units that s converts. A child's position counts from its
    // parent's corner, so ComboBox1 at 88, 24 is measured inside GroupBox1.
    const Scale s(*this);
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setProperty("zarododiDesignWidth", s(385));
    setCentralWidget(client);

    Bevel1 = new QFrame(client);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Place(Bevel1, s, 0, 0, 385, 2, Anchor::Stretches);

    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName("PageControl1");
    Place(PageControl1, s, 8, 8, 369, 337, Anchor::Stretches);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    for (QWidget* page : {TabSheet1, TabSheet3})
        page->setProperty("zarododiDesignWidth", s(361));
    PageControl1->addTab(TabSheet1, "File");
    PageControl1->addTab(TabSheet3, "Library");

    // Page "File".
    GroupBox1 = new QGroupBox("Select macro", TabSheet1);
    GroupBox1->setObjectName("GroupBox1");
    Place(GroupBox1, s, 8, 8, 345, 121, Anchor::Stretches);
    label(GroupBox1, "Label1", "Library", s, 16, 28);
    ComboBox1 = historyCombo(GroupBox1, "ComboBox1");
    Place(ComboBox1, s, 88, 24, 161, 21, Anchor::Stretches);
    Button4 = button(GroupBox1, "Button4", "Load...");
    Place(Button4, s, 264, 24, 65, 21, Anchor::Follows);
    label(GroupBox1, "Label2", "Macro", s, 16, 60);
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->setObjectName("ComboBox2");
    Place(ComboBox2, s, 88, 56, 161, 21, Anchor::Stretches);
    Button5 = button(GroupBox1, "Button5", "Info...");
    Place(Button5, s, 264, 56, 65, 21, Anchor::Follows);
    label(GroupBox1, "Label3", "Parameters", s, 16, 92);
    ComboBox3 = historyCombo(GroupBox1, "ComboBox3");
    Place(ComboBox3, s, 88, 88, 161, 21, Anchor::Stretches);

    GroupBox2 = new QGroupBox("Apply macro to", TabSheet1);
    GroupBox2->setObjectName("GroupBox2");
    Place(GroupBox2, s, 8, 136, 345, 129, Anchor::Stretches);
    RadioButton1 = new QRadioButton("File", GroupBox2);
    RadioButton1->setObjectName("RadioButton1");
    Place(RadioButton1, s, 48, 16, 113, 17);
    RadioButton2 = new QRadioButton("Folder", GroupBox2);
    RadioButton2->setObjectName("RadioButton2");
    // Folder mode is the starting state: this button is checked and CheckBox2 is not hidden.
    // RadioButton1Click compares exactly these two, so they have to agree from the start.
    RadioButton2->setChecked(true);
    Place(RadioButton2, s, 152, 16, 113, 17);
    label(GroupBox2, "Label4", "Source", s, 16, 44);
    ComboBox4 = historyCombo(GroupBox2, "ComboBox4");
    Place(ComboBox4, s, 64, 40, 185, 21, Anchor::Stretches);
    Button2 = button(GroupBox2, "Button2", "Browse...");
    Place(Button2, s, 264, 40, 65, 21, Anchor::Follows);
    label(GroupBox2, "Label5", "Target", s, 16, 76);
    ComboBox5 = historyCombo(GroupBox2, "ComboBox5");
    Place(ComboBox5, s, 64, 72, 185, 21, Anchor::Stretches);
    Button3 = button(GroupBox2, "Button3", "Browse...");
    Place(Button3, s, 264, 72, 65, 21, Anchor::Follows);
    CheckBox1 = new QCheckBox("Target = Source", GroupBox2);
    CheckBox1->setObjectName("CheckBox1");
    Place(CheckBox1, s, 16, 104, 105, 17);
    CheckBox2 = new QCheckBox("Include subfolders", GroupBox2);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setChecked(true);
    Place(CheckBox2, s, 136, 104, 129, 17);
    // The desktop's font may be wider than the design font: a caption is never cut.
    for (QWidget* box : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                         static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2)})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());

    ProgressBar1 = new QProgressBar(TabSheet1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Place(ProgressBar1, s, 16, 280, 225, 16, Anchor::Stretches);
    Button1 = button(TabSheet1, "Button1", "Start");
    Place(Button1, s, 264, 275, 75, 24, Anchor::Follows);

    // Page "Library".
    GroupBox3 = new QGroupBox("Select library", TabSheet3);
    GroupBox3->setObjectName("GroupBox3");
    Place(GroupBox3, s, 8, 8, 345, 97, Anchor::Stretches);
    RadioButton3 = new QRadioButton(GroupBox3);
    RadioButton3->setObjectName("RadioButton3");
    RadioButton3->setChecked(true);
    Place(RadioButton3, s, 16, 26, 49, 17);
    ComboBox6 = new QComboBox(GroupBox3);
    ComboBox6->setObjectName("ComboBox6");
    Place(ComboBox6, s, 48, 24, 281, 21, Anchor::Stretches);
    RadioButton4 = new QRadioButton(GroupBox3);
    RadioButton4->setObjectName("RadioButton4");
    Place(RadioButton4, s, 16, 58, 57, 17);
    Edit1 = new QLineEdit(GroupBox3);
    Edit1->setObjectName("Edit1");
    Place(Edit1, s, 48, 56, 201, 21, Anchor::Stretches);
    Button6 = button(GroupBox3, "Button6", "Browse...");
    Place(Button6, s, 264, 56, 65, 21, Anchor::Follows);
    // The radio buttons sit under the wider controls beside them; keep them in front.
    RadioButton3->raise();
    RadioButton4->raise();
    // These buttons have no caption and need little width. At first RadioButton3 reaches from 16
    // to 65 and covers part of ComboBox6, which begins at 48; with 20 units it ends at 36.
    RadioButton3->resize(s(20), s(17));
    RadioButton4->resize(s(20), s(17));

    GroupBox4 = new QGroupBox("Working with library", TabSheet3);
    GroupBox4->setObjectName("GroupBox4");
    Place(GroupBox4, s, 8, 112, 345, 153, Anchor::Stretches);
    Button7 = button(GroupBox4, "Button7", "Information");
    Place(Button7, s, 24, 32, 83, 25);
    Button8 = button(GroupBox4, "Button8", "Open library");
    Place(Button8, s, 24, 72, 83, 25);
    Button9 = button(GroupBox4, "Button9", "User manual");
    Place(Button9, s, 24, 112, 83, 25);
    label(GroupBox4, "Label6", "Information about selected library", s, 128, 36);
    label(GroupBox4, "Label7", "Open selected library with MS Excel", s, 128, 76);
    label(GroupBox4, "Label8", "How to add your own macros/libraries", s, 128, 116);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);

    // Tab order of the File page, then of the Library page.
    QWidget* order[] = {ComboBox1, Button4, ComboBox2, Button5, ComboBox3, RadioButton1, RadioButton2,
                        ComboBox4, Button2, ComboBox5, Button3, CheckBox1, CheckBox2,    Button1};
    // Starts at 1 because a call links a control to the one before it; 14 entries make 13 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget* libraryOrder[] = {RadioButton3, ComboBox6, RadioButton4, Edit1, Button6, Button7, Button8, Button9};
    for (std::size_t i = 1; i < std::size(libraryOrder); ++i)
        setTabOrder(libraryOrder[i - 1], libraryOrder[i]);

    // The height, 356 plus 19 units, is kept by FormCreate, which replaces just the width.
    resize(s(385), s(356) + s(19));
}

void TForm1::createMenus()
{
    auto* menu = menuBar();
    menu->setObjectName("MainMenu1");
    auto add = [this](QMenu* parent, const char* name, const char* caption) {
        auto* action = parent->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    QMenu* file = menu->addMenu("File");
    file->setObjectName("File1");
    Openparameters1 = add(file, "Openparameters1", "Open parameters");
    Saveparameters1 = add(file, "Saveparameters1", "Save parameters");
    file->addSeparator()->setObjectName("N2");
    Opensource1 = add(file, "Opensource1", "Open source");
    Opentarget1 = add(file, "Opentarget1", "Open target");
    file->addSeparator()->setObjectName("N1");
    Exit1 = add(file, "Exit1", "Exit");

    QMenu* options = menu->addMenu("Options");
    options->setObjectName("Options1");
    Processxlsfiles1 = add(options, "Processxlsfiles1", "Process .xls files (Excel 97-2003)");
    Processxlsxfiles1 = add(options, "Processxlsxfiles1", "Process .xlsx files (Excel 2007)");
    // Both formats are on until LoadOptions puts the saved choice in their place.
    for (QAction* item : {Processxlsfiles1, Processxlsxfiles1}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    options->addSeparator();
    Workers1 = add(options, "Workers1", "Parallel workers...");

    QMenu* help = menu->addMenu("Help");
    help->setObjectName("Help1");
    Help2 = add(help, "Help2", "Help");
    About1 = add(help, "About1", "About");
}

void TForm1::connectHandlers()
{
    // The lambda takes no parameters, so whatever the signal carries (a bool, an index, a text) is
    // dropped. guarded is needed around the handler because exceptions must not pass through Qt's
    // event loop.
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    on(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    on(Button5, &QPushButton::clicked, &TForm1::Button5Click);
    on(Button6, &QPushButton::clicked, &TForm1::Button6Click);
    on(Button7, &QPushButton::clicked, &TForm1::Button7Click);
    on(Button8, &QPushButton::clicked, &TForm1::Button8Click);
    on(Button9, &QPushButton::clicked, &TForm1::Button9Click);
    // activated reports a choice by the user, not a change made by code, which is why
    // LoadParametersFromFile calls ComboBox1Click itself.
    on(ComboBox1, &QComboBox::activated, &TForm1::ComboBox1Click);
    // Change events come from the user only: typing or picking an entry.
    on(ComboBox4->lineEdit(), &QLineEdit::textEdited, &TForm1::ComboBox4Change);
    on(ComboBox4, &QComboBox::activated, &TForm1::ComboBox4Change);
    on(ComboBox5->lineEdit(), &QLineEdit::textEdited, &TForm1::ComboBox5Change);
    on(ComboBox5, &QComboBox::activated, &TForm1::ComboBox5Change);
    // clicked comes from the button that was pressed, not from the one that loses its mark, so
    // both are connected to the same handler.
    on(RadioButton1, &QRadioButton::clicked, &TForm1::RadioButton1Click);
    on(RadioButton2, &QRadioButton::clicked, &TForm1::RadioButton1Click);
    // toggled also fires when ComboBox5Change removes the mark by code; the handler then finds the
    // box unchecked and does nothing.
    on(CheckBox1, &QCheckBox::toggled, &TForm1::CheckBox1Click);
    on(Openparameters1, &QAction::triggered, &TForm1::Openparameters1Click);
    on(Saveparameters1, &QAction::triggered, &TForm1::Saveparameters1Click);
    on(Opensource1, &QAction::triggered, &TForm1::Opensource1Click);
    on(Opentarget1, &QAction::triggered, &TForm1::Opentarget1Click);
    on(Exit1, &QAction::triggered, &TForm1::Exit1Click);
    on(Processxlsfiles1, &QAction::triggered, &TForm1::Processxlsfiles1Click);
    on(Processxlsxfiles1, &QAction::triggered, &TForm1::Processxlsxfiles1Click);
    on(Workers1, &QAction::triggered, &TForm1::Workers1Click);
    on(Help2, &QAction::triggered, &TForm1::Help2Click);
    on(About1, &QAction::triggered, &TForm1::About1Click);
}

// Runs a handler and shows the text of an exception it throws. The rest of that handler is
// skipped, but the window stays open and usable.
void TForm1::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ui_.showError(this, DefaultErrorText(e.what()));
    }
}

// ---- Start-up and window behaviour ----

void TForm1::FormCreate(const QStringList& arguments)
{
    // The steps share one guard, so an exception in one of them skips those that follow.
    guarded([&] {
        const Scale s(*this);
        resize(s(480), height());
        setMinimumWidth(s(360));
        setMaximumWidth(s(600));
        CreateDataFolder();
        libraryFolder_ = GetLibraryFolder();
        setText(ComboBox1, DefaultLibraryName);
        // The name is appended directly, so libraryFolder_ has to end with a path delimiter. No
        // macro is selected yet; that is done below.
        refillMacroBox(libraryFolder_ + DefaultLibraryName, false);
        SetLibCombo();
        if (ComboBox2->count() > 0)
            ComboBox2->setCurrentIndex(0);
        LoadComboBoxes();
        LoadOptions();
        // Cleared before the parameter file is read, since loading it sets them. The file comes
        // after LoadOptions so that its choice of formats replaces the saved one.
        StartAfterLoading = MinimizeAfterStart = ExitAfterEnd = false;
        if (!arguments.isEmpty())
            LoadParametersFromFile(arguments.first().toStdString());
    });
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, but FormActivate belongs to the first time. The zero
    // timer delays it until control is back in the event loop.
    if (!activated_) {
        activated_ = true;
        QTimer::singleShot(0, this, [this] { guarded([this] { FormActivate(); }); });
    }
}

void TForm1::FormActivate()
{
    // Fixes the height at its value after showing; the width can still change between the 360 and
    // 600 units set in FormCreate.
    setMinimumHeight(height());
    setMaximumHeight(height());
    automaticStart();
    // After an automatic start that ends with closeRequested_ set, the hint is left out, since a
    // message would hold up the closing.
    if (ComboBox1->count() == 0 && !closeRequested_ && isVisible())
        ui_.showError(this, LibraryHint);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The start is queued instead of made here, so that the resize is finished before a run
    // occupies this thread.
    if (StartAfterLoading && autoStartPending_ && isVisible())
        QTimer::singleShot(0, this, [this] { guarded([this] { FormResize(); }); });
}

void TForm1::FormResize()
{
    // Several resizes can queue several calls, and FormActivate may have made the start in the
    // meantime, so the condition is tested again.
    if (!(StartAfterLoading && autoStartPending_ && isVisible()))
        return;
    // Handlers can run while events are processed here and after the pause; automaticStart
    // therefore checks the pending flag once more.
    QApplication::processEvents();
    QThread::msleep(300);
    QApplication::processEvents();
    automaticStart();
    QApplication::processEvents();
}

// A loaded file's automatic start happens once, whichever event comes first.
void TForm1::automaticStart()
{
    if (StartAfterLoading && autoStartPending_ && !running_) {
        // Cleared before the run, because a resize handled during it would otherwise queue another
        // start.
        autoStartPending_ = false;
        Button1Click();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A run is not interrupted: the window closes once it has finished.
    if (running_) {
        // Button1Click calls close() once running_ is false again, and that event is let through.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Saves the history lists and options, which the destructor does not do, so it has to be called
// while the controls still exist. destroyed_ turns a second call into nothing.
void TForm1::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    guarded([this] {
        SaveComboBoxes();
        SaveOptions();
        ClearMacroItems(macroItems_);
    });
}

// ---- Libraries and macros ----

void TForm1::refillMacroBox(const std::string& libraryPath, bool selectFirst)
{
    // List and box are emptied and refilled together, because Button5Click uses the row of
    // ComboBox2 as an index into macroItems_.
    ClearMacroItems(macroItems_);
    ComboBox2->clear();
    auto showEntries = [this] {
        for (const auto& entry : macroItems_)
            ComboBox2->addItem(QString::fromStdString(entry.text));
        // The first entry added to an empty box becomes current; -1 undoes that, so the selection
        // depends on selectFirst.
        ComboBox2->setCurrentIndex(-1);
    };
    try {
        ListLibraryMacros(libraryPath, macroItems_);
    } catch (const Error& e) {
        // Whatever was listed before the error is shown as well, so rows and macroItems_ still
        // match.
        showEntries();
        // A missing Excel is reported here and not thrown on, so FormCreate can still load the
        // library names, the histories and the options. Other errors travel on to guarded.
        if (std::string(e.what()) == ExcelNotFoundMessage) {
            ui_.showError(this, ExcelNotFoundMessage);
            return;
        }
        throw;
    }
    showEntries();
    if (selectFirst && ComboBox2->count() > 0)
        ComboBox2->setCurrentIndex(0);
}

void TForm1::SetLibCombo()
{
    std::vector<std::string> names;
    ListLibraryFiles(libraryFolder_, names);
    ComboBox6->clear();
    for (const auto& name : names)
        ComboBox6->addItem(QString::fromStdString(name));
    ComboBox6->setCurrentIndex(names.empty() ? -1 : 0);
    // Names are appended to ComboBox1 without clearing it, which fits the single call from
    // FormCreate; another call would list them twice. The first entry added would replace the
    // shown default library, so the text is put back at the end.
    const QSignalBlocker block(ComboBox1);
    const QString shown = ComboBox1->currentText();
    for (const auto& name : names)
        ComboBox1->addItem(QString::fromStdString(name));
    ComboBox1->setEditText(shown);
}

void TForm1::ComboBox1Click()
{
    refillMacroBox(ResolveLibraryReference(text(ComboBox1), libraryFolder_));
}

void TForm1::Button4Click()
{
    const auto chosen = ui_.openFile(this, WorkbookFilter);
    if (!chosen)
        return;
    // A library from the library folder is shown by its bare name, one from elsewhere by its full
    // path. The comparison needs both folders in the same form, including the closing delimiter.
    if (SameTextIgnoringCase(DirectoryPart(*chosen), libraryFolder_))
        setText(ComboBox1, FileNamePart(*chosen));
    else
        setText(ComboBox1, *chosen);
    refillMacroBox(*chosen);
}

void TForm1::Button5Click()
{
    const int index = ComboBox2->currentIndex();
    // The index is -1 when no macro is selected; the upper bound protects the access to
    // macroItems_ below.
    if (index < 0 || index >= static_cast<int>(macroItems_.size()) || !macroInfoFrm_)
        return;
    macroInfoFrm_->Memo1->setPlainText(QString::fromStdString(macroItems_[index].item->MacroCode));
    ui_.execDialog(*macroInfoFrm_);
}

void TForm1::Button6Click()
{
    if (const auto chosen = ui_.openFile(this, WorkbookFilter))
        Edit1->setText(QString::fromStdString(*chosen));
}

std::string TForm1::libraryPageChoice() const
{
    // The name is appended without a delimiter, so libraryFolder_ must bring its own. With an
    // empty ComboBox6 the result is the folder alone.
    if (RadioButton3->isChecked())
        return libraryFolder_ + text(ComboBox6);
    return Edit1->text().toStdString();
}

void TForm1::Button7Click()
{
    const std::string path = libraryPageChoice();
    // Tested first, so a wrong path gets this message instead of an error raised while the
    // properties are read.
    if (!FileExists(path)) {
        ui_.showError(this, RunMessages::LibraryNotFound);
        Edit1->setFocus();
        return;
    }
    TDocPropItem item;
    ReadLibraryProperties(item, path);
    libPropFrm_->Edit1->setText(QString::fromStdString(item.Title));
    libPropFrm_->Edit2->setText(QString::fromStdString(item.Author));
    libPropFrm_->Memo1->setPlainText(QString::fromStdString(item.Comments));
    if (ui_.execDialog(*libPropFrm_) != QDialog::Accepted)
        return;
    // Reached after OK; Cancel has returned above and leaves the library as it was.
    item.Title = libPropFrm_->Edit1->text().toStdString();
    item.Author = libPropFrm_->Edit2->text().toStdString();
    item.Comments = libPropFrm_->Memo1->toPlainText().toStdString();
    WriteLibraryProperties(item, path);
}

void TForm1::Button8Click()
{
    const std::string path = libraryPageChoice();
    if (!FileExists(path)) {
        ui_.showError(this, RunMessages::LibraryNotFound);
        Edit1->setFocus();
        return;
    }
    ui_.openWithShell(path);
}

// ---- Source, target, mode and formats ----

void TForm1::browse(QComboBox* box, void (TForm1::*changeHandler)())
{
    if (RadioButton1->isChecked()) {
        const auto chosen = ui_.openFile(this, WorkbookFilter);
        if (!chosen)
            return;
        // setText blocks the box's signals, so the change handler is called by hand to keep
        // source, target and CheckBox1 in step.
        setText(box, *chosen);
        (this->*changeHandler)();
        return;
    }
    std::string folder = text(box);
    // A text that is not an existing folder is dropped, and Cancel then changes nothing. If the
    // box holds an existing folder, Cancel keeps it but still adds the trailing delimiter and
    // calls the change handler.
    if (!FolderExists(folder))
        folder.clear();
    if (const auto chosen = ui_.browseFolder(this, folder))
        folder = *chosen;
    if (folder.empty())
        return;
    setText(box, WithTrailingDelimiter(folder));
    (this->*changeHandler)();
}

void TForm1::Button2Click()
{
    browse(ComboBox4, &TForm1::ComboBox4Change);
}

void TForm1::Button3Click()
{
    browse(ComboBox5, &TForm1::ComboBox5Change);
}

void TForm1::ComboBox4Change()
{
    if (CheckBox1->isChecked())
        setText(ComboBox5, text(ComboBox4));
}

// A target that differs from the source ends the coupling; otherwise the next edit of the source
// would overwrite it. A difference in letter case alone does not count.
void TForm1::ComboBox5Change()
{
    if (!SameTextIgnoringCase(text(ComboBox4), text(ComboBox5)))
        CheckBox1->setChecked(false);
}

void TForm1::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        setText(ComboBox5, text(ComboBox4));
}

void TForm1::RadioButton1Click()
{
    const bool folder = RadioButton2->isChecked();
    // The visibility of CheckBox2 records the mode the lists belong to, so a click on the button
    // already chosen changes nothing. isHidden is used because isVisible would also be false while
    // the page itself is not showing.
    if (folder == !CheckBox2->isHidden())
        return;
    CheckBox2->setVisible(folder);
    // The boxes still hold the old mode's lists, so they are saved under the opposite of folder
    // before the new ones replace them. Going from Folder to File, folder is false: the folder
    // lists are saved and the file lists loaded.
    SaveSourceTargetComboBoxes(!folder);
    LoadSourceTargetComboBoxes(folder);
    // Loading keeps the shown texts, and a folder path does not suit file mode or the reverse, so
    // both are emptied.
    setText(ComboBox4, "");
    setText(ComboBox5, "");
}

// Keeps at least one format on: with .xlsx off, unticking .xls turns .xlsx on. setChecked does not
// emit triggered, so this handler and its counterpart do not call each other.
void TForm1::Processxlsfiles1Click()
{
    // The menu has already inverted the item's check.
    if (!Processxlsfiles1->isChecked() && !Processxlsxfiles1->isChecked())
        Processxlsxfiles1->setChecked(true);
}

void TForm1::Processxlsxfiles1Click()
{
    if (!Processxlsfiles1->isChecked() && !Processxlsxfiles1->isChecked())
        Processxlsfiles1->setChecked(true);
}

void TForm1::Workers1Click()
{
    bool ok = false;
    // The spin box limits the number to 0 through 64; ok tells a confirmed value from Cancel,
    // which leaves workers_ unchanged.
    const int value = QInputDialog::getInt(this, ApplicationTitle,
                                           "Office processes that work on a folder at once\n"
                                           "(0: a new office for every workbook; takes effect at the next start):",
                                           workers_, 0, 64, 1, &ok);
    if (ok)
        workers_ = value;
}

void TForm1::Opensource1Click()
{
    ui_.openWithShell(text(ComboBox4));
}

void TForm1::Opentarget1Click()
{
    ui_.openWithShell(text(ComboBox5));
}

void TForm1::Exit1Click()
{
    close();
}

// ---- History lists and options ----

void TForm1::SaveSourceTargetComboBoxes(bool folder)
{
    // Takes the entries, not the shown texts. The mode comes from the caller, because during a
    // switch the radio buttons already show the new one.
    HistoryLists lists;
    lists.sources = items(ComboBox4);
    lists.targets = items(ComboBox5);
    SaveSourceTargetLists(GetDataFolder(), folder, lists);
}

void TForm1::LoadSourceTargetComboBoxes(bool folder)
{
    HistoryLists lists;
    LoadSourceTargetLists(GetDataFolder(), folder, lists);
    setItems(ComboBox4, lists.sources);
    setItems(ComboBox5, lists.targets);
}

void TForm1::LoadComboBoxes()
{
    HistoryLists lists;
    LoadHistoryLists(GetDataFolder(), RadioButton2->isChecked(), lists);
    setItems(ComboBox4, lists.sources);
    setItems(ComboBox5, lists.targets);
    // setItems keeps the shown text, so it is emptied first and the parameters box starts blank.
    setText(ComboBox3, "");
    setItems(ComboBox3, lists.parameters);
}

void TForm1::SaveComboBoxes()
{
    // A typed text becomes an entry in runCommand, so one that was not used in a run is not saved.
    HistoryLists lists;
    lists.parameters = items(ComboBox3);
    lists.sources = items(ComboBox4);
    lists.targets = items(ComboBox5);
    SaveHistoryLists(GetDataFolder(), RadioButton2->isChecked(), lists);
}

void TForm1::LoadOptions()
{
    // The namespace is needed: the plain name would find this member function instead of the free
    // one.
    const Options options = zarododi::LoadOptions(GetDataFolder());
    Processxlsfiles1->setChecked(options.enableXls);
    Processxlsxfiles1->setChecked(options.enableXlsx);
    workers_ = options.workers;
}

void TForm1::SaveOptions()
{
    Options options;
    options.enableXls = Processxlsfiles1->isChecked();
    options.enableXlsx = Processxlsxfiles1->isChecked();
    options.workers = workers_;
    zarododi::SaveOptions(GetDataFolder(), options);
}

// ---- Parameter files ----

void TForm1::SaveParametersToFile(const std::string& fileName)
{
    ParameterSettings settings;
    settings.library = text(ComboBox1);
    settings.macro = text(ComboBox2);
    settings.parameters = text(ComboBox3);
    settings.source = text(ComboBox4);
    settings.target = text(ComboBox5);
    settings.includeSubfolders = CheckBox2->isChecked();
    settings.enableXls = Processxlsfiles1->isChecked();
    settings.enableXlsx = Processxlsxfiles1->isChecked();
    // Without the actions dialog the three flags are stored as off; the pointer is tested before
    // the check box is read.
    settings.start = actForm_ && actForm_->CheckBox1->isChecked();
    settings.minimize = actForm_ && actForm_->CheckBox2->isChecked();
    settings.exit = actForm_ && actForm_->CheckBox3->isChecked();
    zarododi::SaveParametersToFile(fileName, settings);
}

void TForm1::LoadParametersFromFile(const std::string& fileName)
{
    const ParameterSettings settings = zarododi::LoadParametersFromFile(fileName);
    // If the library is not in the list, the box and the macro list stay as they are, and the
    // macro is looked up among those already listed.
    const int library = findIgnoringCase(ComboBox1, settings.library);
    if (library >= 0) {
        {
            const QSignalBlocker block(ComboBox1);
            ComboBox1->setCurrentIndex(library);
        }
        // Refills ComboBox2, so it has to come before the search for the macro, which needs the
        // new library's rows.
        ComboBox1Click();
    }
    const int macro = findIgnoringCase(ComboBox2, settings.macro);
    if (macro >= 0)
        ComboBox2->setCurrentIndex(macro);
    for (auto [box, value] :
         {std::pair{ComboBox3, &settings.parameters}, {ComboBox4, &settings.source}, {ComboBox5, &settings.target}}) {
        // An empty value in the file leaves the box's present text alone.
        if (!value->empty())
            setText(box, *value);
    }
    CheckBox2->setChecked(settings.includeSubfolders);
    Processxlsfiles1->setChecked(settings.enableXls);
    Processxlsxfiles1->setChecked(settings.enableXlsx);
    StartAfterLoading = settings.start;
    MinimizeAfterStart = settings.minimize;
    ExitAfterEnd = settings.exit;
    // Arms one automatic start, which automaticStart or Openparameters1Click uses up.
    autoStartPending_ = StartAfterLoading;
}

void TForm1::Saveparameters1Click()
{
    // Cancel here or in the file dialog below ends the command before anything is written.
    if (!actForm_ || ui_.execDialog(*actForm_) != QDialog::Accepted)
        return;
    const auto chosen = ui_.saveFile(this, ParameterFilter, ParameterFileExtension);
    if (!chosen)
        return;
    SaveParametersToFile(*chosen);
}

void TForm1::Openparameters1Click()
{
    const auto chosen = ui_.openFile(this, ParameterFilter);
    if (!chosen)
        return;
    LoadParametersFromFile(*chosen);
    if (StartAfterLoading) {
        // The start is made right here, so the pending one is dropped first; a later resize would
        // otherwise start a second run.
        autoStartPending_ = false;
        Button1Click();
    }
}

// ---- The run ----

void TForm1::Button1Click()
{
    // A Start while a run is in progress (a click between workbooks, the automatic start) is ignored.
    if (running_)
        return;
    running_ = true;
    try {
        runCommand();
    } catch (...) {
        // Without this reset, later Starts would be ignored and closeEvent would go on refusing to
        // close.
        running_ = false;
        throw;
    }
    // Has to come before close(), since closeEvent turns the event down while the flag is set.
    running_ = false;
    if (closeRequested_)
        close();
}

void TForm1::runCommand()
{
    // The controls are read once before the run, so edits made while the window handles events do
    // not affect the run in progress.
    RunChoices choices;
    choices.library = text(ComboBox1);
    choices.macro = text(ComboBox2);
    choices.parameters = text(ComboBox3);
    choices.folderMode = !RadioButton1->isChecked();
    choices.source = text(ComboBox4);
    choices.target = text(ComboBox5);
    choices.includeSubfolders = CheckBox2->isChecked();
    choices.enableXls = Processxlsfiles1->isChecked();
    choices.enableXlsx = Processxlsxfiles1->isChecked();

    RunPlan plan;
    try {
        plan = PrepareRun(choices, libraryFolder_);
    } catch (const ValidationError& e) {
        ui_.showError(this, e.what());
        QWidget* focus[] = {ComboBox1, ComboBox2, ComboBox4, ComboBox5};
        // The field's number is the index: 0 is the library, 1 the macro, 2 the source, 3 the
        // target. The array must keep the order of that enumeration. Returning here leaves the
        // histories untouched and the window open, even when ExitAfterEnd is set.
        focus[static_cast<int>(e.field())]->setFocus();
        return;
    }

    if (plan.folderMode) {
        // The maximum is at least 1 because Qt shows a busy indicator for a range from 0 to 0.
        // With 5 workbooks the range is 0 to 5, one step for each.
        ProgressBar1->setRange(0, std::max<int>(1, static_cast<int>(plan.items.size())));
        ProgressBar1->setValue(0);
    }
    std::vector<std::string> parameters = items(ComboBox3), sources = items(ComboBox4), targets = items(ComboBox5);
    // The values used go into the history vectors, which setItems then shows; the chosen texts
    // stay in the edit fields.
    AddItemToComboBoxes({{choices.parameters, parameters}, {choices.source, sources}, {choices.target, targets}});
    setItems(ComboBox3, parameters);
    setItems(ComboBox4, sources);
    setItems(ComboBox5, targets);
    StatusBar1->showMessage(RunMessages::Started);
    if (MinimizeAfterStart)
        showMinimized();
    if (!plan.folderMode)
        QApplication::processEvents();

    WindowProgress progress(ProgressBar1, plan.folderMode);
    RunSettings settings;
    // max comes before the conversion because a negative number would turn into a huge unsigned
    // one: -1 becomes 0 here.
    settings.jobs = static_cast<std::size_t>(std::max(0, workers_));
    ExecuteRun(plan, progress, {}, settings);

    StatusBar1->clearMessage();
    // A message would keep the program open until somebody answered it, so a run that ends with an
    // exit shows none.
    if (!ExitAfterEnd)
        ui_.showMessage(this, RunMessages::Finished);
    if (plan.folderMode)
        ProgressBar1->setValue(0);
    // Just a request: Button1Click closes the window after it has cleared running_.
    if (ExitAfterEnd)
        closeRequested_ = true;
}

// ---- Help and About ----

void TForm1::ShowHelpTopic(const std::string& page)
{
#ifdef _WIN32
    // The compiled help file beside the program, opened at the page by the HTML Help viewer (loaded when first
    // needed, so the program needs no import library of it). Without the file, the HTML pages below.
    const QString compiled = QDir(QCoreApplication::applicationDirPath()).filePath("darezer.chm");
    if (QFileInfo::exists(compiled)) {
        using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
        // The static makes the viewer load at the first use and keeps the result, null included,
        // so a failed load is not tried again and the HTML pages below are used.
        static const auto htmlHelp = [] {
            HMODULE viewer = LoadLibraryW(L"hhctrl.ocx");
            return viewer ? reinterpret_cast<HtmlHelpFunction>(GetProcAddress(viewer, "HtmlHelpW")) : nullptr;
        }();
        if (htmlHelp) {
            // The viewer expects the file, two colons and the page inside it: "filepage.htm" gives
            // a text ending in "darezer.chm::/html/filepage.htm".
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
    // The installed page is preferred; the other path is taken without a check of its own.
    const QString path = QFileInfo::exists(installed) ? installed : source;
    ui_.openWithShell(QFileInfo(path).absoluteFilePath().toStdString());
}

void TForm1::Help2Click()
{
    ShowHelpTopic("filepage.htm");
}

void TForm1::Button9Click()
{
    ShowHelpTopic("instruction.htm");
}

void TForm1::About1Click()
{
    if (aboutBox_)
        ui_.execDialog(*aboutBox_);
}

} // namespace zarododi::ui
