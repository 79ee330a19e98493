// The main window against the real engine: start-up, the File page's commands, parameter files, the library
// page and a run.

#include "gui/GuiTestSupport.h"

#include "job/RunMessages.h"
#include "libraries/LibraryWorkbook.h"
#include "settings/Options.h"
#include "ui/AppInfo.h"
#include "ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs the test library's macro Stamp from the window on the source folder into the target folder, to its end.
void runStamp(ui::MainWindow& window, const std::string& source, const std::string& target)
{
    // The macro list must already be filled when this is called, so callers install a library and
    // start the window first.
    const WindowControls controls(window);
    // findText returns -1 for a name that is not in the list, and setCurrentIndex(-1) then clears
    // the selection, so a library without Stamp leaves no macro chosen for the run.
    controls.macroBox->setCurrentIndex(controls.macroBox->findText("Stamp"));
    // setEditText changes the text and adds no list entry, so whatever the box's list holds
    // afterwards was put there by the run and not by this helper.
    controls.sourceBox->setEditText(QString::fromStdString(source));
    controls.targetBox->setEditText(QString::fromStdString(target));
    RunAndWait(window);
}

// No library is installed here, so start-up stops at its first stage. The messages are counted
// across start(), a first show and a second show: one error from the start, one hint from the
// first show, and nothing from the second.
TEST_F(WindowTest, StartsWithoutLibrariesShowingTheFailureThenTheHintOnce)
{
    // The history file has an entry on purpose: the source box found empty below then means that
    // the list was not loaded, not that there was nothing to load.
    writeFile(dataFolder() + "sfolist.dat", "C:/kept\r\n");
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    // The default library is missing: the office's error, and the later stages (lists, options) did not run.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0], HasSubstr("error: "));
    // The default name stands in the edit text although the list below it is empty, so the user
    // sees which library was looked for.
    EXPECT_EQ(controls.libraryBox->currentText(), "RozirUzez.izi");
    EXPECT_EQ(controls.libraryBox->count(), 0);
    EXPECT_EQ(controls.macroBox->count(), 0);
    EXPECT_EQ(controls.sourceBox->count(), 0);
    EXPECT_EQ(window.width(), 480);

    window.show();
    ProcessEvents();
    // Hiding and showing again raises a second show event; the message list checked below must
    // still hold a single hint.
    window.hide();
    window.show();
    ProcessEvents();
    // The hint is true of this office: the library folder holds no library.
    EXPECT_THAT(ui.shown,
                ElementsAre(ui.shown[0], "error: No macro library was found in the library folder " + libraryFolder() +
                                             ". Copy a library (an Excel workbook with macros, or an .izi "
                                             "file) into it, or choose one with Load..."));
    // The desktop may make the window larger in both directions, down to what its layouts need.
    controls.pages->setCurrentWidget(controls.resultsPage);
    // The layout works through events, so they have to run before the sizes are measured;
    // otherwise the list's height could be that of a page not yet laid out.
    ProcessEvents();
    const QSize before = window.size();
    const int listHeight = controls.resultsList->height();
    window.resize(before + QSize(200, 300));
    ProcessEvents();
    EXPECT_EQ(window.size(), before + QSize(200, 300));
    // Of the 300 pixels added to the height, more than 150 must go to the list. A list 200 high
    // before has to be over 350 now; the rest may go to its neighbours.
    EXPECT_GT(controls.resultsList->height(), listHeight + 150) << "the Results page grows with the window";
    // A quarter of the size is meant to fall below what the layouts need, so that the lower limit
    // decides at least one direction.
    window.resize(before / 4);
    ProcessEvents();
    // expandedTo takes the larger width and the larger height separately, so a direction in which
    // a quarter is still enough keeps the requested size and the other one stops at the layout's
    // minimum.
    EXPECT_EQ(window.size(), window.minimumSizeHint().expandedTo(before / 4));
}

TEST_F(WindowTest, StartsWithTheLibraryFolderListedAndTheHistoryLoaded)
{
    installLibrary();
    installLibrary("Other.xls");
    // Two files that must not be offered: one with the wrong extension, and one with a workbook's
    // extension but in a subfolder, which shows that the listing does not descend.
    writeFile(libraryFolder() + "notes.txt", "not a workbook");
    writeFile(libraryFolder() + "sub/Inner.xls", "");
    // The first entry ends with CR LF and the last with a bare LF. Both have to come out without
    // any trace of their line end.
    writeFile(dataFolder() + "sfolist.dat", "/in/a\r\n/in/b\n");
    writeFile(dataFolder() + "plist.dat", "1,2\r\n");
    // Both formats are off in the file. The window takes that state as it is, although its own
    // menu never leads to it.
    writeFile(dataFolder() + "options.dat", "[General]\r\nEnableXLS=0\r\nEnableXLSX=0\r\n");
    ui::MainWindow& window = start();
    const WindowControls controls(window);

    EXPECT_THAT(ui.shown, IsEmpty());
    EXPECT_EQ(controls.libraryBox->currentText(), "RozirUzez.izi");
    // Workbooks and .izi files are offered, nothing else.
    EXPECT_THAT(Entries(controls.libraryListBox), ElementsAre("Other.xls", "RozirUzez.izi"));
    EXPECT_EQ(Entries(controls.libraryBox), Entries(controls.libraryListBox));
    // The two boxes share their entries but not their choice: the Library page stands on the first
    // entry, Other.xls, while the File page holds the default library.
    EXPECT_EQ(controls.libraryListBox->currentIndex(), 0);
    // Further checks need a first macro to be selected, and other tests select index 1, so a test
    // library with fewer than two macros stops the test here.
    ASSERT_GT(controls.macroBox->count(), 1);
    EXPECT_EQ(controls.macroBox->currentIndex(), 0);
    EXPECT_EQ(controls.macroBox->currentText(), "Stamp");
    EXPECT_THAT(Entries(controls.sourceBox), ElementsAre("/in/a", "/in/b"));
    EXPECT_THAT(Entries(controls.parametersBox), ElementsAre("1,2"));
    // Loading the history fills the list and leaves the text empty, so no old parameters slip into
    // a run unnoticed.
    EXPECT_EQ(controls.parametersBox->currentText(), "");
    EXPECT_FALSE(controls.processXlsAction->isChecked());
    EXPECT_FALSE(controls.processXlsxAction->isChecked());

    window.show();
    ProcessEvents();
    EXPECT_THAT(ui.shown, IsEmpty()); // libraries are offered: no hint
}

// Each case presses Start with one thing wrong that the earlier checks do not catch, and expects
// exactly one message and the focus in the box to correct. The order of the checks is library,
// macro, source, target.
TEST_F(WindowTest, StartValidatesInOrderAndMovesTheFocus)
{
    installLibrary();
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    const std::string existing = folder->path("in");
    fs::create_directories(existing);
    // An empty file is enough, because each case ends at validation and no workbook is opened.
    writeFile(folder->path("in/a.xlsx"), "");
    // Kept because some cases clear the selection; the later ones put this index back.
    const int macro = controls.macroBox->currentIndex();

    struct Case
    {
        bool fileMode;
        std::string library;
        bool macroChosen;
        std::string source, target, message;
        // The box that must hold the focus after the refusal.
        QComboBox* focus;
    };
    // Rows with several faults fix the order: the first has a missing library, no macro and no
    // folders, yet only the library is reported. The second gives a folder as the library, the
    // fourth a file as the source folder and the sixth a folder as the source file, so a path that
    // exists but is of the wrong kind is refused too.
    const Case cases[] = {
        {false, "Missing.xls", false, "", "", RunMessages::LibraryNotFound, controls.libraryBox},
        {false, libraryFolder(), true, existing, "out", RunMessages::LibraryNotFound, controls.libraryBox},
        {false, "RozirUzez.izi", false, "", "", RunMessages::MacrosNotFound, controls.macroBox},
        {false, "RozirUzez.izi", true, existing + "/a.xlsx", "", RunMessages::SourceFolderNotFound, controls.sourceBox},
        {false, "RozirUzez.izi", true, existing, "", RunMessages::TargetFolderMissing, controls.targetBox},
        {true, "RozirUzez.izi", true, existing, "out.xlsx", RunMessages::SourceFileNotFound, controls.sourceBox},
        {true, "RozirUzez.izi", true, existing + "/a.xlsx", "", RunMessages::TargetFileMissing, controls.targetBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " for " + c.library + " / " + c.source);
        (c.fileMode ? controls.fileModeButton : controls.folderModeButton)->click();
        controls.libraryBox->setEditText(QString::fromStdString(c.library));
        // Index -1 clears the selection, which is how a case without a macro is made.
        controls.macroBox->setCurrentIndex(c.macroChosen ? macro : -1);
        controls.sourceBox->setEditText(QString::fromStdString(c.source));
        controls.targetBox->setEditText(QString::fromStdString(c.target));
        // Moves the focus away from the boxes, so that a box focused by the previous case cannot
        // pass for this one's.
        controls.startButton->setFocus();
        ui.shown.clear();
        controls.startButton->click();
        EXPECT_THAT(ui.shown, ElementsAre("validation error: " + c.message));
        const QWidget* focused = QApplication::focusWidget();
        // An editable combo box has its line edit inside it, and the focus widget may be that
        // child; either one counts as the box having the focus.
        EXPECT_TRUE(focused && (focused == c.focus || focused->parentWidget() == c.focus));
        // The entries are to be remembered only once a run is accepted, so a refused Start must
        // leave the list empty.
        EXPECT_EQ(controls.sourceBox->count(), 0); // nothing reached the history
    }
}

// The lists of each mode come from their files, which runs merge their entries into (those of other windows and
// programs too); switching writes nothing.
TEST_F(WindowTest, ModeSwitchShowsTheHistoryOfEachModeAndEmptiesTheTexts)
{
    installLibrary();
    writeFile(dataFolder() + "sfolist.dat", "/f1\r\n/f2\r\n/f3\r\n");
    writeFile(dataFolder() + "sfilist.dat", "/w.xls\r\n");
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    // Typed text is the marker for the next step: a real mode switch empties it, a click on the
    // mode already chosen must not.
    controls.sourceBox->setEditText("/typed");

    controls.folderModeButton->click(); // already folder mode: nothing changes
    EXPECT_EQ(controls.sourceBox->currentText(), "/typed");
    // isHidden asks whether the box itself was hidden. isVisible would be false in any case here,
    // since the window is never shown in this test.
    EXPECT_FALSE(controls.includeSubfoldersBox->isHidden());

    controls.fileModeButton->click();
    EXPECT_TRUE(controls.includeSubfoldersBox->isHidden());
    EXPECT_THAT(Entries(controls.sourceBox), ElementsAre("/w.xls"));
    EXPECT_EQ(controls.sourceBox->currentText(), "");
    // The target is emptied together with the source, as a folder path left over would make no
    // sense as a target file.
    EXPECT_EQ(controls.targetBox->currentText(), "");

    // Written while the window is in file mode. Only a switch that reads the file again can show
    // /f0; a list kept in memory since the start would still begin with /f1.
    writeFile(dataFolder() + "sfolist.dat", "/f0\r\n/f1\r\n/f2\r\n/f3\r\n"); // another program's run meanwhile
    controls.folderModeButton->click();
    EXPECT_FALSE(controls.includeSubfoldersBox->isHidden());
    EXPECT_THAT(Entries(controls.sourceBox), ElementsAre("/f0", "/f1", "/f2", "/f3"));
    EXPECT_EQ(readFile(dataFolder() + "sfilist.dat"), "/w.xls\r\n");
    // Closing must not write either, so the file is read once more afterwards: it has neither the
    // typed text nor a changed order.
    finish();
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), "/f0\r\n/f1\r\n/f2\r\n/f3\r\n");
}

// Covers the tie between source and target: ticking the box copies the source, changes of the
// source carry over, and a target typed by the user keeps or breaks the tie according to a
// comparison that ignores letter case.
TEST_F(WindowTest, TargetFollowsTheSourceUntilItDiffersAndBrowseEndsFoldersWithADelimiter)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    // There is no library in this test, so the start has already reported an error. It is dropped
    // here so that the final check speaks of the steps below alone.
    ui.shown.clear();
    const std::string existing = folder->path("in");
    fs::create_directories(existing);

    controls.sourceBox->setEditText(QString::fromStdString(existing));
    controls.targetIsSourceBox->click();
    EXPECT_EQ(controls.targetBox->currentText().toStdString(), existing);

    // Cancelling the browser on an existing folder writes it back with a delimiter, and the target follows.
    ui.folderAnswers.push_back(std::nullopt);
    // The empty optional queued above stands for Cancel. The browser starts at the text as typed,
    // without a delimiter, and the delimiter is added to the box afterwards.
    controls.browseSourceButton->click();
    EXPECT_THAT(ui.browserStarts, ElementsAre(existing));
    EXPECT_EQ(controls.sourceBox->currentText().toStdString(), existing + "/");
    EXPECT_EQ(controls.targetBox->currentText().toStdString(), existing + "/");

    // A text naming no folder starts the browser empty; cancelling then changes nothing.
    controls.sourceBox->setEditText("/no/such/folder");
    ui.folderAnswers.push_back(std::nullopt);
    controls.browseSourceButton->click();
    // The starts pile up in the list over the whole test, hence the look at the last one.
    EXPECT_EQ(ui.browserStarts.back(), "");
    EXPECT_EQ(controls.sourceBox->currentText(), "/no/such/folder");

    // Typing a target that differs only in letter case keeps the tie; another text breaks it.
    controls.sourceBox->setEditText("/Data/");
    // QLineEdit::setText does not emit textEdited, while key clicks do. The text is therefore set
    // up as /DATA first and the user's own edit begins with the slash, which makes it /DATA/,
    // equal to /Data/ but for letter case.
    controls.targetBox->lineEdit()->setText("/DATA");
    controls.targetBox->lineEdit()->setFocus();
    QTest::keyClicks(controls.targetBox->lineEdit(), "/");
    EXPECT_TRUE(controls.targetIsSourceBox->isChecked());
    // Now the target reads /DATA/x, which differs from the source in more than letter case, so the
    // box unticks itself and leaves the typed text alone.
    QTest::keyClicks(controls.targetBox->lineEdit(), "x");
    EXPECT_FALSE(controls.targetIsSourceBox->isChecked());
    EXPECT_EQ(controls.targetBox->currentText(), "/DATA/x");
    EXPECT_THAT(ui.shown, IsEmpty());
}

// Both formats start out checked. The states of xls and xlsx run from on/on to off/on, then
// on/off, then on/on again: unchecking the last one turns the other on instead of leaving none.
TEST_F(WindowTest, FormatTogglesNeverLeaveBothUnchecked)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    controls.processXlsAction->trigger();
    EXPECT_FALSE(controls.processXlsAction->isChecked());
    EXPECT_TRUE(controls.processXlsxAction->isChecked());
    controls.processXlsxAction->trigger(); // the only checked one: the check moves
    EXPECT_TRUE(controls.processXlsAction->isChecked());
    EXPECT_FALSE(controls.processXlsxAction->isChecked());
    controls.processXlsxAction->trigger();
    EXPECT_TRUE(controls.processXlsAction->isChecked());
    EXPECT_TRUE(controls.processXlsxAction->isChecked());
}

TEST_F(WindowTest, SavedParametersOpenBackWithTheActionsOfTheDialog)
{
    installLibrary();
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    const std::string file = folder->path("job.zez");
    // The second macro, not the one selected by default, so that opening the file later has to
    // change the selection to pass.
    controls.macroBox->setCurrentIndex(1);
    const QString macro = controls.macroBox->currentText();
    // The quotes and the blank are there to show that the text goes into the file and comes back
    // unaltered.
    controls.parametersBox->setEditText("1,\"a b\"");
    controls.sourceBox->setEditText("/src/");
    controls.targetBox->setEditText("/dst/");
    controls.includeSubfoldersBox->setChecked(false);
    // Unchecks xls while xlsx stays on, which gives the EnableXLS=0 and EnableXLSX=1 expected in
    // the file.
    controls.processXlsAction->trigger();

    // Cancel in the actions dialog writes nothing.
    ui.dialogAnswers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    controls.saveParametersAction->trigger();
    EXPECT_FALSE(fs::exists(file));

    // The callback stands in for the user: it receives the open dialog, changes it and returns the
    // result the dialog ends with. Ticking this box must become Exit=1 in the file and
    // exitAfterEnd after the file is opened.
    ui.dialogAnswers.push_back([](QDialog& dialog) {
        Named<QCheckBox>(dialog, "exitAfterEndBox")->setChecked(true);
        return int(QDialog::Accepted);
    });
    ui.fileAnswers.push_back(file);
    controls.saveParametersAction->trigger();
    // The whole file is compared, so the order of the keys, the CR LF line ends and the 0 or 1 for
    // switches are all fixed here. Start and Minimize are 0 because the callback left their boxes
    // alone.
    EXPECT_EQ(readFile(file), "[General]\r\nLibrary=RozirUzez.izi\r\nMacro=" + macro.toStdString() +
                                  "\r\nParameters=1,\"a b\"\r\nSource=/src/\r\nTarget=/dst/\r\nIncludeSubfolders=0\r\n"
                                  "EnableXLS=0\r\nEnableXLSX=1\r\nStart=0\r\nMinimize=0\r\nExit=1\r\n");

    // Macro, source, subfolders and the xls format are moved away from the saved values. Without
    // that the checks after opening would hold even if the file were ignored.
    controls.macroBox->setCurrentIndex(0);
    controls.sourceBox->setEditText("/other/");
    controls.includeSubfoldersBox->setChecked(true);
    controls.processXlsAction->trigger();
    ui.fileAnswers.push_back(file);
    controls.openParametersAction->trigger();
    // Opening a parameter file brings in its library on a worker, and the macro can be selected
    // only when the list is there, so the checks must wait.
    WaitWhileBusy(window);
    EXPECT_EQ(controls.macroBox->currentText(), macro);
    EXPECT_EQ(controls.parametersBox->currentText(), "1,\"a b\"");
    EXPECT_EQ(controls.sourceBox->currentText(), "/src/");
    EXPECT_FALSE(controls.includeSubfoldersBox->isChecked());
    EXPECT_FALSE(controls.processXlsAction->isChecked());
    EXPECT_TRUE(window.exitAfterEnd);
    // Start=0 in the file: opening it fills in the window and launches nothing.
    EXPECT_FALSE(window.startAfterLoading);
    EXPECT_THAT(ui.shown, IsEmpty());
}

TEST_F(WindowTest, LoadOpenLibraryInfoAndHelpUseTheirOwnChoices)
{
    installLibrary();
    installLibrary("Second.xls");
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    const std::string elsewhere = folder->path("Elsewhere.xlsm");
    fs::copy_file(SharedTestLibrary(), elsewhere);

    // "Load..." names a library of the library folder by its file name (the folder in other letter case too)...
    const std::string upper = dataFolder() + "LIB/";
    fs::create_directories(upper);
    fs::copy_file(SharedTestLibrary(), upper + "Second.xls");
    ui.fileAnswers.push_back(upper + "Second.xls");
    controls.loadLibraryButton->click();
    // The office reads the library on a worker thread; meanwhile no run can start with the old list.
    EXPECT_TRUE(window.busy());
    // Checked before the wait below, as the button comes back as soon as loading ends.
    EXPECT_FALSE(controls.startButton->isEnabled());
    WaitWhileBusy(window);
    EXPECT_TRUE(controls.startButton->isEnabled());
    EXPECT_EQ(controls.libraryBox->currentText(), "Second.xls");
    EXPECT_EQ(controls.macroBox->currentText(), "Stamp");
    // ...and any other by its full path; the library box's list stays as it was.
    const auto libraries = Entries(controls.libraryBox);
    // The path lies outside the library folder, so the box has to show it in full; the list taken
    // just before is compared with the list after loading.
    ui.fileAnswers.push_back(elsewhere);
    controls.loadLibraryButton->click();
    WaitWhileBusy(window);
    EXPECT_EQ(controls.libraryBox->currentText().toStdString(), elsewhere);
    EXPECT_EQ(Entries(controls.libraryBox), libraries);
    // A cancelled file dialog must leave the library loaded before in place.
    ui.fileAnswers.push_back(std::nullopt);
    controls.loadLibraryButton->click();
    WaitWhileBusy(window);
    EXPECT_EQ(controls.libraryBox->currentText().toStdString(), elsewhere);

    // "Info..." shows the selected macro's code.
    ui.dialogAnswers.push_back([](QDialog& dialog) {
        EXPECT_THAT(dialog.findChild<QPlainTextEdit*>("codeView")->toPlainText().toStdString(),
                    HasSubstr("Sub Stamp()"));
        return int(QDialog::Accepted);
    });
    controls.macroInfoButton->click();

    // "Open library": the library list's choice while libraryFromListButton is checked, whatever libraryFileEdit holds.
    ui.fileAnswers.push_back(elsewhere);
    controls.browseLibraryButton->click();
    EXPECT_EQ(controls.libraryFileEdit->text().toStdString(), elsewhere);
    EXPECT_TRUE(controls.libraryFromFileButton->isChecked()) << "a browsed library is the one chosen";
    // The edit still holds the browsed path at this point, so opening the list's entry shows that
    // the button decides and not whether the edit is filled.
    controls.libraryFromListButton->click();
    controls.openLibraryButton->click();
    // An assertion, because the next line reads the first element.
    ASSERT_EQ(ui.opened.size(), 1u);
    // The list shows bare file names, so the library folder has to be put in front before the file
    // can be opened.
    EXPECT_EQ(ui.opened[0], libraryFolder() + controls.libraryListBox->currentText().toStdString());
    controls.libraryFromFileButton->setChecked(true);
    // Second.xls does exist in the library folder, which makes the refusal meaningful: the text is
    // taken as a path just as it stands.
    controls.libraryFileEdit->setText("Second.xls"); // a bare name is not looked up in the library folder
    controls.openLibraryButton->click();
    EXPECT_THAT(ui.shown, ElementsAre("validation error: Library not found"));
    EXPECT_EQ(ui.opened.size(), 1u);

    // The help pages exist where the window looks for them.
    controls.helpAction->trigger();
    controls.userManualButton->click();
    // One library opened before, then one page for each command: the pages are the entries with
    // index 1 and 2, which the loop below relies on.
    ASSERT_EQ(ui.opened.size(), 3u);
    EXPECT_THAT(ui.opened[1], HasSubstr("filepage.htm"));
    EXPECT_THAT(ui.opened[2], HasSubstr("instruction.htm"));
    EXPECT_TRUE(fs::exists(ui.opened[1]));
    EXPECT_TRUE(fs::exists(ui.opened[2]));
    // Without a desktop program for HTML the pages show in the help window.
    ui::HelpWindow help;
    // Pairs the index of a page in ui.opened with the title its document must carry.
    const std::pair<std::size_t, const char*> pages[] = {{1, "Zarododi - the main window"},
                                                         {2, "Zarododi - writing macros and libraries"}};
    for (const auto& [page, title] : pages) {
        help.showPage(QString::fromStdString(ui.opened[page]));
        // The title comes out of the HTML document itself, so it matches only when the page was
        // really read and not merely asked for.
        EXPECT_EQ(help.pageView->documentTitle().toStdString(), title);
        EXPECT_TRUE(help.isVisible());
    }
}

// Help > About shows the program's box, whose links open the web site and the support page.
TEST_F(WindowTest, TheAboutBoxsLinksOpenTheWebSiteAndTheSupportPage)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    ui.shown.clear();
    std::string shownVersion;
    // The callback runs while the About box is open, inside the trigger below. It captures by
    // reference so that the version it reads outlives the dialog.
    ui.dialogAnswers.push_back([&](QDialog& dialog) {
        shownVersion = Named<QLabel>(dialog, "programVersion")->text().toStdString();
        // The signal is emitted in place of a mouse click, with a mere # as the link. The
        // addresses opened must therefore come from the program's constants and not from the
        // link's text.
        for (const char* link : {"webSiteLink", "supportLink"})
            emit Named<QLabel>(dialog, link)->linkActivated("#");
        return int(QDialog::Accepted);
    });
    controls.aboutAction->trigger();
    // An answer is taken from the queue when a dialog opens, so an empty queue is the proof that
    // the box was shown.
    EXPECT_TRUE(ui.dialogAnswers.empty());
    EXPECT_EQ(shownVersion, ui::VersionText);
    EXPECT_THAT(ui.opened, ElementsAre(ui::WebSiteAddress, ui::SupportAddress));
    EXPECT_THAT(ui.shown, IsEmpty());
}

// A parameter file's library is the one shown, listed and run, as the command line takes it: a path outside the
// library folder is loaded from there; one that is not there leaves no macro of another library to run.
TEST_F(WindowTest, AParameterFilesLibraryIsShownAndListedAsTheCommandLineTakesIt)
{
    installLibrary();
    // This library and the default one both have a macro Stamp, so the macro's name alone would
    // not tell which is loaded. The additional macro Only does.
    const std::string elsewhere = folder->path("libs/Elsewhere.xlsm");
    fs::create_directories(folder->path("libs"));
    Office().createLibrary(elsewhere, {{"Other", "Sub Only()\r\nEnd Sub\r\n\r\nSub Stamp()\r\nEnd Sub\r\n"}},
                           LibraryFormat::Xlsm);
    // This file is never created; the path stands for a library that has gone.
    const std::string missing = folder->path("libs/Missing.xlsm");
    const std::string job = folder->path("job.zez");
    // Writes the same job file anew for each case, with only the library changing; the macro is
    // Stamp throughout.
    const auto writeJob = [&](const std::string& library) {
        writeFile(job, "[General]\r\nLibrary=" + library + "\r\nMacro=Stamp\r\nSource=" + folder->path("in") +
                           "\r\nTarget=" + folder->path("out") + "\r\n");
    };

    // Named on the command line...
    writeJob(elsewhere);
    ui::MainWindow& first = start({QString::fromStdString(job)});
    const WindowControls firstControls(first);
    EXPECT_THAT(ui.shown, IsEmpty());
    EXPECT_EQ(firstControls.libraryBox->currentText().toStdString(), elsewhere);
    EXPECT_THAT(Entries(firstControls.macroBox), ElementsAre("Only", "Stamp"));
    EXPECT_EQ(firstControls.macroBox->currentText(), "Stamp");
    // Closes the first window, so that the second one starts afresh and takes its library from the
    // menu command alone.
    finish();

    // ...or opened from the menu.
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    fs::create_directories(folder->path("in"));
    struct Case
    {
        std::string library;
        std::string shown;
        std::vector<std::string> macros;
    };
    // The third row differs from the file's name in letter case, and the box must show the name as
    // the folder has it. Its macro list is read from the box while this table is built, before the
    // loop changes anything, so it is that of the default library.
    const Case cases[] = {
        {elsewhere, elsewhere, {"Only", "Stamp"}},
        {missing, missing, {}},
        {"roziruzez.IZI", "RozirUzez.izi", Entries(controls.macroBox)},
        {"Missing.xlsm", "Missing.xlsm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        writeJob(c.library);
        ui.fileAnswers.push_back(job);
        controls.openParametersAction->trigger();
        WaitWhileBusy(window);
        EXPECT_EQ(controls.libraryBox->currentText().toStdString(), c.shown);
        // For a missing library the expected list is empty: the macros of the library shown before
        // must be gone, or Start could run one of them under the wrong name.
        EXPECT_EQ(Entries(controls.macroBox), c.macros);
        ui.shown.clear();
        if (c.macros.empty()) {
            // The message must be about the library, although the macro list is empty as well,
            // because the library is checked first.
            controls.startButton->click();
            EXPECT_THAT(ui.shown, ElementsAre("validation error: Library not found"));
            EXPECT_FALSE(window.running());
        } else {
            EXPECT_THAT(ui.shown, IsEmpty());
        }
    }
}

// The Library page acts on the choice last made there: a path typed into its box, or an entry of its list.
TEST_F(WindowTest, TheLibraryPageActsOnThePathTypedIntoIt)
{
    installLibrary();
    const std::string typed = folder->path("Typed.xlsm");
    fs::copy_file(SharedTestLibrary(), typed);
    // The title marks this copy, so the information dialog can be seen to read the typed file and
    // not the library of the list, which has the same content otherwise.
    WriteLibraryProperties({"Typed title", "", ""}, typed);
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    ui.shown.clear();
    // The page has to be in front before the focus is set, since a widget on a hidden page cannot
    // receive it.
    controls.pages->setCurrentWidget(controls.libraryPage);
    controls.libraryFileEdit->setFocus();
    // Real key presses, since typing is what must switch the choice to the file; the button is not
    // touched by the test.
    QTest::keyClicks(controls.libraryFileEdit, QString::fromStdString(typed));
    EXPECT_TRUE(controls.libraryFromFileButton->isChecked());

    std::string shownTitle;
    ui.dialogAnswers.push_back([&](QDialog& dialog) {
        shownTitle = Named<QLineEdit>(dialog, "titleEdit")->text().toStdString();
        // Leaving with Cancel keeps the library unwritten; only the title shown is of interest
        // here.
        return int(QDialog::Rejected);
    });
    controls.libraryInformationButton->click();
    WaitWhileBusy(window);
    EXPECT_EQ(shownTitle, "Typed title");
    controls.openLibraryButton->click();
    EXPECT_THAT(ui.opened, ElementsAre(typed));

    // Picking an entry of the list makes the list the choice again.
    emit controls.libraryListBox->activated(0);
    // The activated signal belongs to a choice made by the user. QComboBox does not emit it when
    // the index is set by code, which is why the test emits it directly.
    EXPECT_TRUE(controls.libraryFromListButton->isChecked());
    controls.openLibraryButton->click();
    EXPECT_THAT(ui.opened, ElementsAre(typed, libraryFolder() + "RozirUzez.izi"));
    EXPECT_THAT(ui.shown, IsEmpty());
}

// The parameter files opened or saved last are offered again, newest first, by File > Open recent.
TEST_F(WindowTest, OpenRecentOffersTheParameterFilesOpenedOrSavedLast)
{
    installLibrary();
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    const std::string first = folder->path("first.zez");
    const std::string second = folder->path("second.zez");
    // A file with a single key, enough to recognise it by the source it puts into the window.
    writeFile(first, "[General]\r\nSource=/from/first\r\n");
    ui.fileAnswers.push_back(first);
    controls.openParametersAction->trigger();
    ui.dialogAnswers.push_back([](QDialog&) { return int(QDialog::Accepted); });
    ui.fileAnswers.push_back(second);
    // Saving counts as use just as opening does: first was opened, then second saved, so second
    // must head the menu.
    controls.saveParametersAction->trigger();
    WaitWhileBusy(window);

    // The menu is filled when it is about to show. It is never popped up here, so the signal is
    // emitted by hand before the actions are read.
    emit controls.recentParametersMenu->aboutToShow();
    QList<QAction*> items = controls.recentParametersMenu->actions();
    ASSERT_EQ(items.size(), 2);
    // The ampersand makes the number the entry's keyboard mnemonic; the numbers count from 1 at
    // the newest.
    EXPECT_EQ(items[0]->text().toStdString(), "&1 " + second);
    EXPECT_EQ(items[1]->text().toStdString(), "&2 " + first);
    // Overwrites the source, so that /from/first below can have come only from the file chosen in
    // the menu.
    controls.sourceBox->setEditText("/typed");
    // Opening first again also moves it to the top of the list, which the next start shows: first
    // is then number 1 and second number 2.
    items[1]->trigger();
    WaitWhileBusy(window);
    EXPECT_EQ(controls.sourceBox->currentText(), "/from/first");

    // Kept for the next start; a file gone since is refused with its name.
    finish();
    ui::MainWindow& again = start();
    const WindowControls againControls(again);
    // Deleted after the start and before the menu is filled. The entry is still offered, and its
    // absence is reported only when it is chosen.
    fs::remove(second);
    emit againControls.recentParametersMenu->aboutToShow();
    items = againControls.recentParametersMenu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text().toStdString(), "&1 " + first);
    ui.shown.clear();
    items[1]->trigger();
    EXPECT_THAT(ui.shown, ElementsAre("validation error: Parameter file not found: " + second));
}

// The Library page names every control, and the office that opens a library is the one of the engine.
TEST_F(WindowTest, TheLibraryPageCaptionsEveryControlAndNamesTheEnginesOffice)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    EXPECT_FALSE(controls.libraryFromListButton->text().isEmpty());
    EXPECT_FALSE(controls.libraryFromFileButton->text().isEmpty());
    // An edit and a list have no caption of their own, so the accessible name is what a screen
    // reader announces for them; the buttons carry visible text instead.
    EXPECT_FALSE(controls.libraryFileEdit->accessibleName().isEmpty());
    EXPECT_FALSE(controls.libraryListBox->accessibleName().isEmpty());
#ifndef _WIN32
    EXPECT_EQ(controls.openLibraryLabel->text(), "Open selected library with LibreOffice Calc");
#endif
    // The name can be replaced at run time, and the label must be built from it again.
    window.setOfficeName("Microsoft Excel");
    EXPECT_EQ(controls.openLibraryLabel->text(), "Open selected library with Microsoft Excel");
}

TEST_F(WindowTest, InformationWritesOnOkOnly)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    ui.shown.clear();
    // The test writes into its library, so it works on a copy; the shared one has to stay as the
    // other tests expect it.
    const std::string library = folder->path("Props.xlsm");
    fs::copy_file(SharedTestLibrary(), library);

    controls.libraryFromFileButton->setChecked(true);
    controls.libraryFileEdit->setText(QString::fromStdString(folder->path("none.xls")));
    // The file is missing, so the message comes instead of a dialog, and no dialog answer is
    // queued for this click.
    controls.libraryInformationButton->click();
    WaitWhileBusy(window);
    EXPECT_THAT(ui.shown, ElementsAre("validation error: Library not found"));

    controls.libraryFileEdit->setText(QString::fromStdString(library));
    // The time of the last write is compared after Cancel. It would give away even a write that
    // put the same values back.
    const auto written = fs::last_write_time(library);
    ui.dialogAnswers.push_back([](QDialog& dialog) {
        // A change is made before cancelling, so there is something that could have been saved by
        // mistake.
        Named<QLineEdit>(dialog, "titleEdit")->setText("Not kept");
        return int(QDialog::Rejected);
    });
    controls.libraryInformationButton->click();
    WaitWhileBusy(window);
    EXPECT_EQ(fs::last_write_time(library), written);

    ui.dialogAnswers.push_back([](QDialog& dialog) {
        Named<QLineEdit>(dialog, "titleEdit")->setText("Title");
        Named<QLineEdit>(dialog, "authorEdit")->setText("Author");
        Named<QPlainTextEdit>(dialog, "descriptionEdit")->setPlainText("Line one\nLine two");
        return int(QDialog::Accepted);
    });
    controls.libraryInformationButton->click();
    WaitWhileBusy(window);
    LibraryProperties item;
    // Read back from the file and not from the dialog, so the values must have reached the library
    // itself.
    ReadLibraryProperties(item, library);
    EXPECT_EQ(item.Title, "Title");
    EXPECT_EQ(item.Author, "Author");
    // Looks for the second line alone, which leaves open how the line break is stored but not that
    // text after it is kept.
    EXPECT_THAT(item.Comments, HasSubstr("Line two"));
    // Messages were not cleared in between: the one from the missing file is still the only one,
    // so neither dialog round reported anything.
    EXPECT_THAT(ui.shown, ElementsAre("validation error: Library not found"));
}

TEST_F(WindowTest, FolderRunOnParallelWorkersFromTheOptions)
{
    installLibrary();
    // The number of workers comes from the options file alone; the run below is started like any
    // other.
    writeFile(dataFolder() + "options.dat", "[General]\r\nWorkers=2\r\n");
    const std::string source = folder->path("in");
    fs::create_directories(source);
    // Each workbook holds its own name in A1 beforehand, so stamped in the target can come only
    // from the macro.
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"})
        CreateWorkbook(Office(), source + "/" + name, {{"", "A1", Variant(std::string(name))}});
    const std::string target = folder->path("out");
    ui::MainWindow& window = start();
    EXPECT_EQ(window.workers(), 2);
    window.show();
    ProcessEvents();
    ui.shown.clear();
    runStamp(window, source, target);

    // One message for the whole run, however the three workbooks are shared out between the two
    // workers.
    EXPECT_THAT(ui.shown, ElementsAre("message: OK! Process successfully finished.\n\n3 of 3 workbooks were "
                                      "processed into " +
                                      target + "."));
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"})
        EXPECT_EQ(CellText(Office(), target + "/" + name, "", "A1"), "stamped") << name;
}

TEST_F(WindowTest, TheWorkersDialogOffersEveryNumberTheOptionsFileKeeps)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    // No valid maximum is negative, so this value remains, and the check fails, if the callback
    // never gets to the dialog.
    int offeredMaximum = -1;
    // The command opens a modal dialog and returns only when it closes. The timer is therefore set
    // first; it fires in the dialog's own event loop and operates the dialog from there.
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offeredMaximum = dialog->intMaximum();
        dialog->setIntValue(dialog->intMaximum());
        dialog->accept();
    });
    controls.workersAction->trigger();
    EXPECT_EQ(offeredMaximum, MaxWorkers);
    EXPECT_EQ(window.workers(), MaxWorkers);

    // The number chosen is kept by the options file and read back whole at the next start.
    finish();
    EXPECT_EQ(LoadOptions(dataFolder()).workers, MaxWorkers);
}

TEST_F(WindowTest, FolderRunProcessesEveryWorkbookAndUpdatesTheHistory)
{
    installLibrary();
    const std::string source = folder->path("in");
    fs::create_directories(source + "/sub");
    CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    CreateWorkbook(Office(), source + "/sub/b.xlsx", {{"", "A1", Variant(std::string("b"))}});
    // The extension is not among the formats processed, so this file must neither be copied to the
    // target nor be counted: the message says 2 of 2.
    writeFile(source + "/skipped.xlsm", "");
    const std::string target = folder->path("out");
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    EXPECT_THAT(ui.shown, IsEmpty()); // a library is there: no hint
    controls.macroBox->setCurrentIndex(controls.macroBox->findText("Stamp"));
    // The history has X and the run uses x. They count as the same entry, and the newer spelling
    // replaces the older, leaving the list with x alone.
    controls.parametersBox->addItem("X");
    controls.parametersBox->setEditText("x");
    controls.sourceBox->setEditText(QString::fromStdString(source));
    controls.targetBox->setEditText(QString::fromStdString(target));

    // A Start that arrives between workbooks is ignored: one run, one completion message.
    bool clickedDuringRun = false;
    // The timer is queued now and fires from the event loop while RunAndWait is waiting, that is,
    // once the run has begun.
    QTimer::singleShot(0, &window, [&] {
        // Recorded so that the test can prove the click fell inside the run; a click before or
        // after it would show nothing about ignoring a second Start.
        clickedDuringRun = window.running();
        controls.startButton->click();
    });
    RunAndWait(window);
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_THAT(ui.shown, ElementsAre("message: OK! Process successfully finished.\n\n2 of 2 workbooks were "
                                      "processed into " +
                                      target + "."));
    EXPECT_EQ(CellText(Office(), target + "/a.xlsx", "", "A1"), "stamped");
    // The subfolder is rebuilt below the target, as subfolders are included unless the user
    // unticks the box.
    EXPECT_EQ(CellText(Office(), target + "/sub/b.xlsx", "", "A1"), "stamped");
    EXPECT_FALSE(fs::exists(target + "/skipped.xlsm"));
    // The maximum keeps the number of workbooks of the run, while the value goes back to 0 as a
    // sign that nothing is in progress.
    EXPECT_EQ(controls.progressBar->maximum(), 2);
    EXPECT_EQ(controls.progressBar->value(), 0);
    EXPECT_EQ(controls.statusLine->currentMessage(), "");
    EXPECT_THAT(Entries(controls.parametersBox), ElementsAre("x"));
    EXPECT_THAT(Entries(controls.sourceBox), ElementsAre(source));
    EXPECT_THAT(Entries(controls.targetBox), ElementsAre(target));

    // A failing macro: the office's text with the workbook, the macro and the counts in an error box; the status
    // and the bar are reset, the Results page comes up and the window stays open.
    ui.shown.clear();
    controls.macroBox->setCurrentIndex(controls.macroBox->findText("Fail"));
    // Source, target and parameters stay as they were; only the macro differs from the run before.
    RunAndWait(window);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0], HasSubstr("run error: "));
    EXPECT_THAT(ui.shown[0], HasSubstr("Deliberate failure"));
    EXPECT_THAT(ui.shown[0], HasSubstr("Workbook: " + source + "/a.xlsx"));
    EXPECT_THAT(ui.shown[0], HasSubstr("Macro: Fail"));
    EXPECT_THAT(ui.shown[0],
                HasSubstr("0 of 2 workbooks were processed into " + target + ". 1 failed. 1 was not started."));
    // The results list shows the failure first, then the workbook never started.
    ASSERT_EQ(controls.resultsList->topLevelItemCount(), 2);
    // The failure in a.xlsx ends the run, so sub/b.xlsx is never begun. The counts add up to the
    // total: 0 processed, 1 failed and 1 not started make 2.
    EXPECT_EQ(controls.resultsList->topLevelItem(0)->text(0), "a.xlsx");
    EXPECT_EQ(controls.resultsList->topLevelItem(0)->text(1), "Failed");
    EXPECT_EQ(controls.resultsList->topLevelItem(1)->text(0), "sub/b.xlsx");
    EXPECT_EQ(controls.resultsList->topLevelItem(1)->text(1), "Not started");
    EXPECT_EQ(controls.pages->currentWidget(), controls.resultsPage);
    EXPECT_EQ(controls.statusLine->currentMessage(), "");
    EXPECT_EQ(controls.progressBar->value(), 0);
    EXPECT_FALSE(controls.progressBar->isTextVisible());
    EXPECT_EQ(window.windowTitle(), "Zarododi");
    EXPECT_TRUE(window.isVisible());

    finish();
    // Two runs used the same source folder, the second of them failing, and the file still has
    // that folder once.
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), source + "\r\n");
}

TEST_F(WindowTest, TheWindowComesBackAsWideAsItWasLeft)
{
    ui::MainWindow& window = start();
    EXPECT_FALSE(window.positionRemembered());
    window.show();
    ProcessEvents();
    // Only the width changes, to a value other than the 480 a first start gives, so the next start
    // can be told from one without kept geometry.
    window.resize(730, window.height());
    ProcessEvents();
    finish();

    ui::MainWindow& again = start();
    EXPECT_EQ(again.width(), 730);
    // A window that was never shown leaves the kept geometry alone.
    again.resize(500, again.height());
    // This window was resized to 500 but never shown, so closing it must leave the 730 in the
    // file.
    finish();
    EXPECT_THAT(readFile(dataFolder() + "options.dat"), HasSubstr("Width=730\r\n"));
}

TEST_F(WindowTest, AFailureAfterProcessedWorkbooksIsCountedAndListedFirst)
{
    installLibrary();
    const std::string source = folder->path("in");
    const std::string target = folder->path("out");
    fs::create_directories(source);
    CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    // Plain text under a workbook's name: the failure comes from opening the file, not from the
    // macro, and a.xlsx has been processed by then.
    writeFile(source + "/b.xlsx", "not a workbook");
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    ui.shown.clear();
    runStamp(window, source, target);

    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0], HasSubstr("run error: "));
    EXPECT_THAT(ui.shown[0], HasSubstr("Workbook: " + source + "/b.xlsx"));
    EXPECT_THAT(ui.shown[0], HasSubstr("Macro: Stamp"));
    EXPECT_THAT(ui.shown[0], HasSubstr("1 of 2 workbooks were processed into " + target + ". 1 failed."));
    EXPECT_EQ(CellText(Office(), target + "/a.xlsx", "", "A1"), "stamped");
    ASSERT_EQ(controls.resultsList->topLevelItemCount(), 2);
    // The failure stands first although a.xlsx was processed earlier, so the list is ordered by
    // outcome before name.
    EXPECT_EQ(controls.resultsList->topLevelItem(0)->text(0), "b.xlsx");
    EXPECT_EQ(controls.resultsList->topLevelItem(0)->text(1), "Failed");
    EXPECT_FALSE(controls.resultsList->topLevelItem(0)->text(2).isEmpty());
    EXPECT_EQ(controls.resultsList->topLevelItem(1)->text(0), "a.xlsx");
    EXPECT_EQ(controls.resultsList->topLevelItem(1)->text(1), "Done");
}

// What the engine says of a result is shown with the workbook on the Results page.
TEST_F(WindowTest, TheEnginesNoteOnAResultIsShownWithTheWorkbook)
{
    // The library is created straight in this folder without installLibrary, so the folder has to
    // be made first.
    fs::create_directories(libraryFolder());
    // The macro goes through the documents open in the office, finds the one whose address
    // contains a.xls and replaces its module Code, turning Sub A into Sub B. This is the change
    // the engine has to notice.
    Office().createLibrary(
        libraryFolder() + "RozirUzez.izi",
        {{"Changer", "Sub ChangeCode()\n"
                     "    Dim documents As Object, document As Object\n"
                     "    Set documents = StarDesktop.getComponents().createEnumeration()\n"
                     "    Do While documents.hasMoreElements()\n"
                     "        Set document = documents.nextElement()\n"
                     "        If InStr(document.getURL(), \"a.xls\") > 0 Then\n"
                     "            Call document.BasicLibraries.getByName(\"VBAProject\").replaceByName("
                     "\"Code\", \"Sub B()\" & Chr(10) & \"End Sub\" & Chr(10))\n"
                     "        End If\n"
                     "    Loop\n"
                     "End Sub\n"}},
        LibraryFormat::Xls);
    const std::string source = folder->path("in");
    const std::string target = folder->path("out");
    fs::create_directories(source);
    // The module must be called Code, the name the macro replaces, and the file a.xls, the name it
    // searches for.
    Office().createLibrary(source + "/a.xls", {{"Code", "Sub A()\nEnd Sub\n"}}, LibraryFormat::Xls);
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    controls.macroBox->setCurrentIndex(controls.macroBox->findText("ChangeCode"));
    controls.sourceBox->setEditText(QString::fromStdString(source));
    controls.targetBox->setEditText(QString::fromStdString(target));
    RunAndWait(window);

    ASSERT_EQ(controls.resultsList->topLevelItemCount(), 1);
    // A note does not make the result a failure: the state remains Done and the note goes into the
    // third column, where a failure has its message.
    EXPECT_EQ(controls.resultsList->topLevelItem(0)->text(1), "Done");
    EXPECT_THAT(controls.resultsList->topLevelItem(0)->text(2).toStdString(),
                HasSubstr("The macro changed the workbook's VBA code"));
}

// The Results page names each workbook by its path below the source folder, shows a row's whole text below the
// list, opens a result on a double-click (or says that nothing can open it) and copies a row.
TEST_F(WindowTest, TheResultsPageShowsOpensAndCopiesEachWorkbooksResult)
{
    installLibrary();
    const std::string source = folder->path("in");
    const std::string target = folder->path("out");
    fs::create_directories(source + "/sub");
    CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    CreateWorkbook(Office(), source + "/sub/b.xlsx", {{"", "A1", Variant(std::string("b"))}});
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    runStamp(window, source, target);
    ui.shown.clear();

    ASSERT_EQ(controls.resultsList->topLevelItemCount(), 2);
    QTreeWidgetItem* first = controls.resultsList->topLevelItem(0);
    QTreeWidgetItem* second = controls.resultsList->topLevelItem(1);
    EXPECT_EQ(first->text(0), "a.xlsx");
    EXPECT_EQ(second->text(0), "sub/b.xlsx");
    // The cell is shortened to the path below the source folder, so the tooltip carries the full
    // one.
    EXPECT_EQ(first->toolTip(0).toStdString(), source + "/a.xlsx");
    EXPECT_EQ(controls.resultsSummary->text().toStdString(), "2 of 2 workbooks were processed into " + target + ".");

    // Selecting a row is enough to fill the details below the list; no click is needed.
    controls.resultsList->setCurrentItem(second);
    const std::string details = controls.resultDetails->toPlainText().toStdString();
    EXPECT_THAT(details, HasSubstr("Workbook: " + source + "/sub/b.xlsx"));
    EXPECT_THAT(details, HasSubstr("Result: " + target + "/sub/b.xlsx"));

    // The signal is emitted in place of a double-click on the row.
    emit controls.resultsList->itemActivated(second, 0);
    EXPECT_THAT(ui.opened, ElementsAre(target + "/sub/b.xlsx"));
    EXPECT_THAT(ui.shown, IsEmpty());
    // A result that is gone: its folder; a desktop without a program for it: a message.
    fs::remove(target + "/sub/b.xlsx");
    ui.desktopOpens = false;
    emit controls.resultsList->itemActivated(second, 0);
    EXPECT_THAT(ui.opened, ElementsAre(target + "/sub/b.xlsx", target + "/sub/"));
    EXPECT_THAT(ui.shown, ElementsAre("error: No program on this desktop opens " + target + "/sub/"));

    // The second row is still the current one, and that is the row copied. Its fields are
    // separated by tabs: workbook, state, message, result. The two tabs in a row enclose the empty
    // message of a successful workbook.
    controls.copyResultAction->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              source + "/sub/b.xlsx\tDone\t\t" + target + "/sub/b.xlsx");

    // A failure's whole message is the tooltip of its cut cell and stands in the details.
    controls.macroBox->setCurrentIndex(controls.macroBox->findText("Fail"));
    ui.shown.clear();
    RunAndWait(window);
    // Taken from the list anew, because the second run has put its own results there; the items
    // held from the first run must not be used any more.
    QTreeWidgetItem* failed = controls.resultsList->topLevelItem(0);
    ASSERT_EQ(failed->text(1), "Failed");
    const QString message = failed->toolTip(2);
    EXPECT_THAT(message.toStdString(), HasSubstr("Deliberate failure"));
    // The run selects the failed row itself, so the details show its message without any action by
    // the user.
    EXPECT_EQ(controls.resultsList->currentItem(), failed);
    EXPECT_THAT(controls.resultDetails->toPlainText().toStdString(), HasSubstr(message.toStdString()));
}

// A run of the window merges its entries into the list files, keeping those another program added while the window
// was open; closing the window writes no list over them.
TEST_F(WindowTest, ARunMergesItsHistoryWithThatOfOtherProgramsMeanwhile)
{
    installLibrary();
    const std::string source = folder->path("in");
    std::filesystem::create_directories(source);
    CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    // This is the list the window loads at its start, and the state it would write back if it did
    // not read the file again.
    writeFile(dataFolder() + "sfolist.dat", "/loaded\r\n");
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    // Another program adds /other after the window has loaded its list, so the window does not
    // know of it until the run.
    writeFile(dataFolder() + "sfolist.dat", "/other\r\n/loaded\r\n");
    runStamp(window, source, folder->path("out"));
    // The run reads the file as it is now and puts its own folder in front. /other survives, and
    // /loaded, known to both sides, is there once.
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), source + "\r\n/other\r\n/loaded\r\n");
    EXPECT_THAT(Entries(controls.sourceBox), ElementsAre(source, "/other", "/loaded"));
    // A further change after the run. The window's list lacks /later, so a list written on closing
    // would lose that entry.
    writeFile(dataFolder() + "sfolist.dat", "/later\r\n" + source + "\r\n/other\r\n/loaded\r\n");
    finish();
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), "/later\r\n" + source + "\r\n/other\r\n/loaded\r\n");
}

} // namespace
} // namespace zarododi::test
