// The main window against the real engine: start-up, the File page's commands, parameter files, the library
// page and a run.

#include "gui/GuiTestSupport.h"

#include "batch/RunJob.h"
#include "libraries/VBEPlus.h"
#include "ui/ActionU.h"
#include "ui/LibPropU.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Recorded messages start with their kind, "error: " here and "message: " after a successful run,
// so the expected text includes it.
constexpr const char* Hint = "error: If you get the message \"Programmatic access to Visual Basic Project is not "
                             "trusted\" adjust the security settings in Excel's Tools | Macro dialog | Security. On "
                             "the \"Trusted Sources\" tab check the \"Trust Access to Visual Basic Project\" property. "
                             "Then restart the Zarododi.";

// No library is installed here, so start-up fails at the default library. The hint must wait until
// the window is first shown and must not come again when it is shown a second time.
TEST_F(WindowTest, StartsWithoutLibrariesShowingTheFailureThenTheHintOnce)
{
    // A stored history entry makes the later empty ComboBox4 meaningful: the history was not
    // loaded, rather than being empty.
    writeFile(dataFolder() + "sfolist.dat", "C:/kept\r\n");
    ui::TForm1& window = start();
    // The default library is missing: the office's error, and the later stages (lists, options) did not run.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0], HasSubstr("error: "));
    EXPECT_EQ(window.ComboBox1->currentText(), "RozirUzez.izi");
    EXPECT_EQ(window.ComboBox1->count(), 0);
    EXPECT_EQ(window.ComboBox2->count(), 0);
    EXPECT_EQ(window.ComboBox4->count(), 0);
    EXPECT_EQ(window.width(), 480);
    EXPECT_EQ(window.minimumWidth(), 360);
    EXPECT_EQ(window.maximumWidth(), 600);

    window.show();
    ProcessEvents();
    // Hiding and showing again would add a second hint if it were tied to every show.
    window.hide();
    window.show();
    ProcessEvents();
    // The first element is compared with itself, so this checks that exactly one message was added
    // and that it is the hint.
    EXPECT_THAT(ui.shown, ElementsAre(ui.shown[0], Hint));
    // Equal limits mean the height is fixed once the window has been shown, while the width may
    // still vary from 360 to 600.
    EXPECT_EQ(window.minimumHeight(), window.maximumHeight());
}

// All data files are written before start(), because the window reads them while starting.
TEST_F(WindowTest, StartsWithTheLibraryFolderListedAndTheHistoryLoaded)
{
    installLibrary();
    installLibrary("Other.xls");
    // Neither this file nor the workbook in the subfolder may be offered: the list holds only
    // workbooks lying directly in the library folder.
    writeFile(libraryFolder() + "notes.txt", "not a workbook");
    writeFile(libraryFolder() + "sub/Inner.xls", "");
    // One line ends with CR LF and the other with LF alone; both must be read without leftovers.
    writeFile(dataFolder() + "sfolist.dat", "/in/a\r\n/in/b\n");
    writeFile(dataFolder() + "plist.dat", "1,2\r\n");
    // Both formats may be off when the options say so, although the menu commands never lead to
    // that state.
    writeFile(dataFolder() + "options.dat", "[General]\r\nEnableXLS=0\r\nEnableXLSX=0\r\n");
    ui::TForm1& window = start();

    EXPECT_THAT(ui.shown, IsEmpty());
    EXPECT_EQ(window.ComboBox1->currentText(), "RozirUzez.izi");
    // Only names holding ".xls" are offered: the default library's own name is not among them.
    EXPECT_THAT(Entries(window.ComboBox6), ElementsAre("Other.xls"));
    EXPECT_EQ(Entries(window.ComboBox1), Entries(window.ComboBox6));
    EXPECT_EQ(window.ComboBox6->currentIndex(), 0);
    ASSERT_GT(window.ComboBox2->count(), 1);
    EXPECT_EQ(window.ComboBox2->currentIndex(), 0);
    EXPECT_EQ(window.ComboBox2->currentText(), "Stamp");
    EXPECT_THAT(Entries(window.ComboBox4), ElementsAre("/in/a", "/in/b"));
    EXPECT_THAT(Entries(window.ComboBox3), ElementsAre("1,2"));
    // The parameter history fills the list only; the text stays empty, so an old entry is not used
    // unasked.
    EXPECT_EQ(window.ComboBox3->currentText(), "");
    EXPECT_FALSE(window.Processxlsfiles1->isChecked());
    EXPECT_FALSE(window.Processxlsxfiles1->isChecked());

    window.show();
    ProcessEvents();
    EXPECT_THAT(ui.shown, IsEmpty()); // libraries are offered: no hint
}

// Each case passes the checks that come before the one it fails, which fixes the order: library,
// macro, source, target. The first case fails all of them and must report the library alone.
TEST_F(WindowTest, StartValidatesInOrderAndMovesTheFocus)
{
    installLibrary();
    ui::TForm1& window = start();
    // The window must be visible for its controls to take the keyboard focus that the cases check.
    window.show();
    ProcessEvents();
    const std::string existing = folder->path("in");
    fs::create_directories(existing);
    writeFile(folder->path("in/a.xlsx"), "");
    const int macro = window.ComboBox2->currentIndex();

    struct Case
    {
        bool fileMode;
        std::string library;
        bool macroChosen;
        std::string source, target, message;
        QComboBox* focus;
    };
    // Paths of the wrong sort count as missing: the library folder given as a library, a workbook
    // as the source in folder mode, and a folder as the source in file mode.
    const Case cases[] = {
        {false, "Missing.xls", false, "", "", RunMessages::LibraryNotFound, window.ComboBox1},
        {false, libraryFolder(), true, existing, "out", RunMessages::LibraryNotFound, window.ComboBox1},
        {false, "RozirUzez.izi", false, "", "", RunMessages::MacrosNotFound, window.ComboBox2},
        {false, "RozirUzez.izi", true, existing + "/a.xlsx", "", RunMessages::SourceFolderNotFound, window.ComboBox4},
        {false, "RozirUzez.izi", true, existing, "", RunMessages::TargetFolderMissing, window.ComboBox5},
        {true, "RozirUzez.izi", true, existing, "out.xlsx", RunMessages::SourceFileNotFound, window.ComboBox4},
        {true, "RozirUzez.izi", true, existing + "/a.xlsx", "", RunMessages::TargetFileMissing, window.ComboBox5},
    };
    for (const Case& c : cases) {
        // The mode is set before the texts, because a change of mode empties the source and target
        // boxes.
        SCOPED_TRACE(c.message + " for " + c.library + " / " + c.source);
        (c.fileMode ? window.RadioButton1 : window.RadioButton2)->click();
        window.ComboBox1->setEditText(QString::fromStdString(c.library));
        // Index -1 leaves no macro selected; otherwise the one chosen at start-up is put back.
        window.ComboBox2->setCurrentIndex(c.macroChosen ? macro : -1);
        window.ComboBox4->setEditText(QString::fromStdString(c.source));
        window.ComboBox5->setEditText(QString::fromStdString(c.target));
        // Puts the focus on the button first, so that finding it on a box afterwards shows that
        // the failed check moved it.
        window.Button1->setFocus();
        ui.shown.clear();
        window.Button1->click();
        EXPECT_THAT(ui.shown, ElementsAre("error: " + c.message));
        const QWidget* focused = QApplication::focusWidget();
        // In an editable combo box the inner line edit can hold the focus, so a focused child of
        // the expected box counts too.
        EXPECT_TRUE(focused && (focused == c.focus || focused->parentWidget() == c.focus));
        EXPECT_EQ(window.ComboBox4->count(), 0); // nothing reached the history
    }
}

// Folder mode and file mode keep separate history files, sfolist.dat and sfilist.dat. Leaving a
// mode writes its list to its file, and entering one loads the list from its file.
TEST_F(WindowTest, ModeSwitchKeepsTheHistoryOfEachModeAndEmptiesTheTexts)
{
    installLibrary();
    writeFile(dataFolder() + "sfolist.dat", "/f1\r\n/f2\r\n/f3\r\n");
    writeFile(dataFolder() + "sfilist.dat", "/w.xls\r\n");
    ui::TForm1& window = start();
    // The typed text is not a list entry and must not reach the history file; "/f4" is an entry
    // and must.
    window.ComboBox4->setEditText("/typed");
    window.ComboBox4->addItem("/f4");

    window.RadioButton2->click(); // already folder mode: nothing changes
    EXPECT_EQ(window.ComboBox4->currentText(), "/typed");
    EXPECT_FALSE(window.CheckBox2->isHidden());

    window.RadioButton1->click();
    EXPECT_TRUE(window.CheckBox2->isHidden());
    // The folder list was written by the switch itself, without closing the window.
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), "/f1\r\n/f2\r\n/f3\r\n/f4\r\n");
    EXPECT_THAT(Entries(window.ComboBox4), ElementsAre("/w.xls"));
    EXPECT_EQ(window.ComboBox4->currentText(), "");
    EXPECT_EQ(window.ComboBox5->currentText(), "");

    // Switching back proves the round trip: "/f4" returns from the file, and the file mode's
    // history is still what it was.
    window.RadioButton2->click();
    EXPECT_FALSE(window.CheckBox2->isHidden());
    EXPECT_THAT(Entries(window.ComboBox4), ElementsAre("/f1", "/f2", "/f3", "/f4"));
    EXPECT_EQ(readFile(dataFolder() + "sfilist.dat"), "/w.xls\r\n");
}

// While CheckBox1 is checked the target box copies the source box, and only a target that differs
// by more than letter case unchecks it.
TEST_F(WindowTest, TargetFollowsTheSourceUntilItDiffersAndBrowseEndsFoldersWithADelimiter)
{
    ui::TForm1& window = start();
    // No library is installed, so start-up has reported an error that does not belong to this
    // test.
    ui.shown.clear();
    const std::string existing = folder->path("in");
    fs::create_directories(existing);

    window.ComboBox4->setEditText(QString::fromStdString(existing));
    window.CheckBox1->click();
    EXPECT_EQ(window.ComboBox5->currentText().toStdString(), existing);

    // Cancelling the browser on an existing folder writes it back with a delimiter, and the target follows.
    ui.folderAnswers.push_back(std::nullopt);
    window.Button2->click();
    EXPECT_THAT(ui.browserStarts, ElementsAre(existing));
    EXPECT_EQ(window.ComboBox4->currentText().toStdString(), existing + "/");
    EXPECT_EQ(window.ComboBox5->currentText().toStdString(), existing + "/");

    // A text naming no folder starts the browser empty; cancelling then changes nothing.
    window.ComboBox4->setEditText("/no/such/folder");
    ui.folderAnswers.push_back(std::nullopt);
    window.Button2->click();
    EXPECT_EQ(ui.browserStarts.back(), "");
    EXPECT_EQ(window.ComboBox4->currentText(), "/no/such/folder");

    // Typing a target that differs only in letter case keeps the tie; another text breaks it.
    window.ComboBox4->setEditText("/Data/");
    // Setting the text from code is no typing, so "/DATA" does not break the tie at once, though
    // it lacks the final delimiter. The typed "/" gives "/DATA/", equal to "/Data/" but for letter
    // case; the "x" then gives "/DATA/x", which differs.
    window.ComboBox5->lineEdit()->setText("/DATA");
    window.ComboBox5->lineEdit()->setFocus();
    QTest::keyClicks(window.ComboBox5->lineEdit(), "/");
    EXPECT_TRUE(window.CheckBox1->isChecked());
    QTest::keyClicks(window.ComboBox5->lineEdit(), "x");
    EXPECT_FALSE(window.CheckBox1->isChecked());
    EXPECT_EQ(window.ComboBox5->currentText(), "/DATA/x");
    EXPECT_THAT(ui.shown, IsEmpty());
}

// At least one format stays checked. From both checked the steps give: .xlsx only, then .xls only,
// then both again.
TEST_F(WindowTest, FormatTogglesNeverLeaveBothUnchecked)
{
    ui::TForm1& window = start();
    window.Processxlsfiles1->trigger();
    EXPECT_FALSE(window.Processxlsfiles1->isChecked());
    EXPECT_TRUE(window.Processxlsxfiles1->isChecked());
    window.Processxlsxfiles1->trigger(); // the only checked one: the check moves
    EXPECT_TRUE(window.Processxlsfiles1->isChecked());
    EXPECT_FALSE(window.Processxlsxfiles1->isChecked());
    window.Processxlsxfiles1->trigger();
    EXPECT_TRUE(window.Processxlsfiles1->isChecked());
    EXPECT_TRUE(window.Processxlsxfiles1->isChecked());
}

// The saved file must hold every setting, and opening it must bring back values that were changed
// in between.
TEST_F(WindowTest, SavedParametersOpenBackWithTheActionsOfTheDialog)
{
    installLibrary();
    ui::TForm1& window = start();
    const std::string file = folder->path("job.zez");
    // Takes a macro other than the first, so that getting it back cannot be mistaken for the
    // default selection.
    window.ComboBox2->setCurrentIndex(1);
    const QString macro = window.ComboBox2->currentText();
    window.ComboBox3->setEditText("1,\"a b\"");
    window.ComboBox4->setEditText("/src/");
    window.ComboBox5->setEditText("/dst/");
    window.CheckBox2->setChecked(false);
    window.Processxlsfiles1->trigger();

    // Cancel in the actions dialog writes nothing.
    ui.dialogAnswers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    window.Saveparameters1->trigger();
    EXPECT_FALSE(fs::exists(file));

    ui.dialogAnswers.push_back([](QDialog& dialog) {
        // CheckBox3 is the action written as Exit=1; the other two stay at 0.
        static_cast<ui::TActForm&>(dialog).CheckBox3->setChecked(true);
        return int(QDialog::Accepted);
    });
    ui.fileAnswers.push_back(file);
    window.Saveparameters1->trigger();
    // Compared as a whole, so the order of the keys, the CR LF line ends and the unescaped quotes
    // in Parameters are all fixed by this test.
    EXPECT_EQ(readFile(file), "[General]\r\nLibrary=RozirUzez.izi\r\nMacro=" + macro.toStdString() +
                                  "\r\nParameters=1,\"a b\"\r\nSource=/src/\r\nTarget=/dst/\r\nIncludeSubfolders=0\r\n"
                                  "EnableXLS=0\r\nEnableXLSX=1\r\nStart=0\r\nMinimize=0\r\nExit=1\r\n");

    // Moves the macro, source, subfolder and format settings away from the saved ones, so the
    // checks below pass only if opening the file restores them.
    window.ComboBox2->setCurrentIndex(0);
    window.ComboBox4->setEditText("/other/");
    window.CheckBox2->setChecked(true);
    window.Processxlsfiles1->trigger();
    ui.fileAnswers.push_back(file);
    window.Openparameters1->trigger();
    EXPECT_EQ(window.ComboBox2->currentText(), macro);
    EXPECT_EQ(window.ComboBox3->currentText(), "1,\"a b\"");
    EXPECT_EQ(window.ComboBox4->currentText(), "/src/");
    EXPECT_FALSE(window.CheckBox2->isChecked());
    EXPECT_FALSE(window.Processxlsfiles1->isChecked());
    // The actions come back as flags of the window: Exit=1 sets ExitAfterEnd, and Start=0 means
    // that loading must not start a run.
    EXPECT_TRUE(window.ExitAfterEnd);
    EXPECT_FALSE(window.StartAfterLoading);
    EXPECT_THAT(ui.shown, IsEmpty());
}

// The File page's library box and the library page's list and path box are independent choices,
// and each button must use its own.
TEST_F(WindowTest, LoadOpenLibraryInfoAndHelpUseTheirOwnChoices)
{
    installLibrary();
    installLibrary("Second.xls");
    ui::TForm1& window = start();
    const std::string elsewhere = folder->path("Elsewhere.xlsm");
    fs::copy_file(SharedTestLibrary(), elsewhere);

    // "Load..." names a library of the library folder by its file name (the folder in other letter case too)...
    const std::string upper = dataFolder() + "LIB/";
    // On a case-sensitive file system this is a folder of its own, so it needs a real copy for the
    // chosen path to exist.
    fs::create_directories(upper);
    fs::copy_file(SharedTestLibrary(), upper + "Second.xls");
    ui.fileAnswers.push_back(upper + "Second.xls");
    window.Button4->click();
    EXPECT_EQ(window.ComboBox1->currentText(), "Second.xls");
    EXPECT_EQ(window.ComboBox2->currentText(), "Stamp");
    // ...and any other by its full path; the library box's list stays as it was.
    const auto libraries = Entries(window.ComboBox1);
    ui.fileAnswers.push_back(elsewhere);
    window.Button4->click();
    EXPECT_EQ(window.ComboBox1->currentText().toStdString(), elsewhere);
    EXPECT_EQ(Entries(window.ComboBox1), libraries);
    // A cancelled file dialog must leave the chosen library as it was.
    ui.fileAnswers.push_back(std::nullopt);
    window.Button4->click();
    EXPECT_EQ(window.ComboBox1->currentText().toStdString(), elsewhere);

    // "Info..." shows the selected macro's code.
    ui.dialogAnswers.push_back([](QDialog& dialog) {
        EXPECT_THAT(dialog.findChild<QPlainTextEdit*>("Memo1")->toPlainText().toStdString(), HasSubstr("Sub Stamp()"));
        return int(QDialog::Accepted);
    });
    window.Button5->click();

    // "Open library": the library list's choice while RadioButton3 is checked, whatever Edit1 holds.
    ui.fileAnswers.push_back(elsewhere);
    // Browsing fills Edit1 but leaves RadioButton3 checked, so the next click must still open the
    // list's choice.
    window.Button6->click();
    EXPECT_EQ(window.Edit1->text().toStdString(), elsewhere);
    window.Button8->click();
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], libraryFolder() + window.ComboBox6->currentText().toStdString());
    window.RadioButton4->setChecked(true);
    window.Edit1->setText("Second.xls"); // a bare name is not looked up in the library folder
    window.Button8->click();
    EXPECT_THAT(ui.shown, ElementsAre("error: Library not found"));
    // Still one: the failed attempt opened nothing.
    EXPECT_EQ(ui.opened.size(), 1u);

    // The help pages exist where the window looks for them.
    window.Help2->trigger();
    window.Button9->click();
    // One library and two help pages; checked with ASSERT because the lines below index into the
    // list.
    ASSERT_EQ(ui.opened.size(), 3u);
    EXPECT_THAT(ui.opened[1], HasSubstr("filepage.htm"));
    EXPECT_THAT(ui.opened[2], HasSubstr("instruction.htm"));
    EXPECT_TRUE(fs::exists(ui.opened[1]));
    EXPECT_TRUE(fs::exists(ui.opened[2]));
}

// Cancelling the properties dialog must leave the library file untouched, and OK must store the
// values in the file itself.
TEST_F(WindowTest, InformationWritesOnOkOnly)
{
    ui::TForm1& window = start();
    ui.shown.clear();
    const std::string library = folder->path("Props.xlsm");
    fs::copy_file(SharedTestLibrary(), library);

    // With RadioButton4 checked the buttons of this page use the path in Edit1.
    window.RadioButton4->setChecked(true);
    window.Edit1->setText(QString::fromStdString(folder->path("none.xls")));
    window.Button7->click();
    EXPECT_THAT(ui.shown, ElementsAre("error: Library not found"));

    window.Edit1->setText(QString::fromStdString(library));
    // An unchanged write time shows more than unchanged properties would: after Cancel the file is
    // not even rewritten with the same values.
    const auto written = fs::last_write_time(library);
    ui.dialogAnswers.push_back([](QDialog& dialog) {
        static_cast<ui::TLibPropFrm&>(dialog).Edit1->setText("Not kept");
        return int(QDialog::Rejected);
    });
    window.Button7->click();
    EXPECT_EQ(fs::last_write_time(library), written);

    ui.dialogAnswers.push_back([](QDialog& dialog) {
        auto& form = static_cast<ui::TLibPropFrm&>(dialog);
        form.Edit1->setText("Title");
        form.Edit2->setText("Author");
        form.Memo1->setPlainText("Line one\nLine two");
        return int(QDialog::Accepted);
    });
    window.Button7->click();
    // Read back from the file rather than from the form, so the values must really have been
    // stored.
    TDocPropItem item;
    ReadLibraryProperties(item, library);
    EXPECT_EQ(item.Title, "Title");
    EXPECT_EQ(item.Author, "Author");
    // Only the second line is looked for, which leaves open how the line break is stored but shows
    // that the text was not cut at it.
    EXPECT_THAT(item.Comments, HasSubstr("Line two"));
    // Still the single error from the missing file: neither Cancel nor OK reports anything.
    EXPECT_THAT(ui.shown, ElementsAre("error: Library not found"));
}

// The worker count comes from options.dat, so the file must exist before start(). Three workbooks
// for two workers means that one worker has to take a second workbook.
TEST_F(WindowTest, FolderRunOnParallelWorkersFromTheOptions)
{
    installLibrary();
    writeFile(dataFolder() + "options.dat", "[General]\r\nWorkers=2\r\n");
    const std::string source = folder->path("in");
    fs::create_directories(source);
    // Each workbook starts with its own name in A1, so "stamped" in the target shows that the
    // macro ran on that copy.
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"})
        Office().createWorkbook(source + "/" + name, {{"", "A1", Variant(std::string(name))}});
    // The target folder is not created here; the run has to make it.
    const std::string target = folder->path("out");
    ui::TForm1& window = start();
    EXPECT_EQ(window.workers(), 2);
    window.show();
    ProcessEvents();
    ui.shown.clear();
    window.ComboBox2->setCurrentIndex(window.ComboBox2->findText("Stamp"));
    window.ComboBox4->setEditText(QString::fromStdString(source));
    window.ComboBox5->setEditText(QString::fromStdString(target));
    // The click returns only when the run is over, so the results can be checked at once.
    window.Button1->click();

    // A single message, however many workers took part.
    EXPECT_THAT(ui.shown, ElementsAre("message: OK! Process successfully finished."));
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"})
        EXPECT_EQ(Office().cellText(target + "/" + name, "", "A1"), "stamped") << name;
}

// Subfolders are included, and their structure is repeated under the target folder.
TEST_F(WindowTest, FolderRunProcessesEveryWorkbookAndUpdatesTheHistory)
{
    installLibrary();
    const std::string source = folder->path("in");
    fs::create_directories(source + "/sub");
    Office().createWorkbook(source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    Office().createWorkbook(source + "/sub/b.xlsx", {{"", "A1", Variant(std::string("b"))}});
    // With only the .xls and .xlsx switches in play, an .xlsm file is left out of the run.
    writeFile(source + "/skipped.xlsm", "");
    const std::string target = folder->path("out");
    ui::TForm1& window = start();
    window.show();
    ProcessEvents();
    ui.shown.clear(); // the library hint: no library name holds ".xls"
    window.ComboBox2->setCurrentIndex(window.ComboBox2->findText("Stamp"));
    // The history holds "X" and the box "x": the run must replace the entry instead of adding one
    // that differs only in letter case.
    window.ComboBox3->addItem("X");
    window.ComboBox3->setEditText("x");
    window.ComboBox4->setEditText(QString::fromStdString(source));
    window.ComboBox5->setEditText(QString::fromStdString(target));

    // A Start that arrives between workbooks is ignored: one run, one completion message.
    bool clickedDuringRun = false;
    // Queued before the click, because that click does not return until the run ends. The timer
    // fires when the run lets events through, and the recorded flag proves that the second click
    // really came during it.
    QTimer::singleShot(0, &window, [&] {
        clickedDuringRun = window.running();
        window.Button1->click();
    });
    window.Button1->click();
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_THAT(ui.shown, ElementsAre("message: OK! Process successfully finished."));
    EXPECT_EQ(Office().cellText(target + "/a.xlsx", "", "A1"), "stamped");
    EXPECT_EQ(Office().cellText(target + "/sub/b.xlsx", "", "A1"), "stamped");
    EXPECT_FALSE(fs::exists(target + "/skipped.xlsm"));
    // The maximum is the number of workbooks processed, a.xlsx and sub/b.xlsx; the value is back
    // at 0 after the run.
    EXPECT_EQ(window.ProgressBar1->maximum(), 2);
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    EXPECT_EQ(window.StatusBar1->currentMessage(), "");
    EXPECT_THAT(Entries(window.ComboBox3), ElementsAre("x"));
    EXPECT_THAT(Entries(window.ComboBox4), ElementsAre(source));
    EXPECT_THAT(Entries(window.ComboBox5), ElementsAre(target));

    // A failing macro: the office's text, the status stays and the window stays open.
    ui.shown.clear();
    // The boxes keep their texts from the first run, so only the macro differs.
    window.ComboBox2->setCurrentIndex(window.ComboBox2->findText("Fail"));
    window.Button1->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0], HasSubstr("Deliberate failure"));
    // After a success the status text is cleared, as checked above; after a failure the text of
    // the started run remains.
    EXPECT_EQ(window.StatusBar1->currentMessage(), RunMessages::Started);
    EXPECT_TRUE(window.isVisible());

    finish();
    // Both runs used the same source, yet the history file holds it once.
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), source + "\r\n");
}

} // namespace
} // namespace zarododi::test
