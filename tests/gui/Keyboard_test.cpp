// The window without a mouse: access letters on every control and menu, the shortcuts of the parameter files,
// Exit and Help, and Tab out of the multi-line boxes.

#include "gui/GuiTestSupport.h"

#include "ui/LibraryPropertiesDialog.h"
#include "ui/MacroSourceDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <map>

namespace zarododi::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// The letter after the single "&" of a caption, or 0.
QChar AccessLetter(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&' && caption[i + 1] == '&')
            ++i;
        else if (caption[i] == '&')
            return caption[i + 1].toLower();
    }
    return QChar();
}

TEST_F(WindowTest, EveryControlAndMenuHasAnAccessLetterOfItsOwnOnItsPage)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    std::map<QChar, std::string> menuLetters;
    for (QAction* menu : window.menuBar()->actions()) {
        const QChar letter = AccessLetter(menu->text());
        EXPECT_FALSE(letter.isNull()) << menu->text().toStdString();
        EXPECT_TRUE(menuLetters.emplace(letter, menu->text().toStdString()).second) << menu->text().toStdString();
        std::map<QChar, std::string> itemLetters;
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QChar itemLetter = AccessLetter(item->text());
            EXPECT_FALSE(itemLetter.isNull()) << item->text().toStdString();
            EXPECT_TRUE(itemLetters.emplace(itemLetter, item->text().toStdString()).second)
                << item->text().toStdString() << " and " << itemLetters[itemLetter];
        }
    }
    // The tabs' letters work from every page.
    for (int page = 0; page < controls.pages->count(); ++page) {
        const QString caption = controls.pages->tabText(page);
        const QChar letter = AccessLetter(caption);
        EXPECT_FALSE(letter.isNull()) << caption.toStdString();
        EXPECT_TRUE(menuLetters.emplace(letter, caption.toStdString()).second)
            << caption.toStdString() << " and " << menuLetters[letter];
    }
    for (int page = 0; page < controls.pages->count(); ++page) {
        controls.pages->setCurrentIndex(page);
        ProcessEvents();
        std::map<QChar, std::string> letters = menuLetters;
        for (QWidget* widget : controls.pages->currentWidget()->findChildren<QWidget*>()) {
            QString caption;
            if (const auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
                caption = label->text();
            else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
                caption = button->text();
            if (caption.isEmpty() || !widget->isVisibleTo(&window))
                continue;
            const QChar letter = AccessLetter(caption);
            // A button may have a key of its own instead (Cancel: Escape).
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            if (letter.isNull() && button && !button->shortcut().isEmpty())
                continue;
            EXPECT_FALSE(letter.isNull()) << caption.toStdString();
            EXPECT_TRUE(letters.emplace(letter, caption.toStdString()).second)
                << caption.toStdString() << " and " << letters[letter];
        }
    }
    // Every page comes up with its tab's letter.
    for (int page = 0; page < controls.pages->count(); ++page) {
        controls.pages->setCurrentIndex((page + 1) % controls.pages->count());
        QTest::keyClick(&window, AccessLetter(controls.pages->tabText(page)).toLatin1(), Qt::AltModifier);
        EXPECT_EQ(controls.pages->currentIndex(), page) << controls.pages->tabText(page).toStdString();
    }
}

// Ctrl+PgUp and Ctrl+PgDn go round the pages, F10 opens the menu bar, and the focus stays on the run's buttons
// when a run started from the keyboard ends.
TEST_F(WindowTest, PageKeysTheMenuKeyAndTheFocusOfARunFromTheKeyboard)
{
    installLibrary();
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ProcessEvents();
    ui.shown.clear();
    const int pages = controls.pages->count();
    for (int step = 1; step <= pages; ++step) {
        QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(controls.pages->currentIndex(), step % pages);
    }
    QTest::keyClick(&window, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(controls.pages->currentIndex(), pages - 1);
    // Also from the Results page's list, which takes the keys for itself otherwise.
    controls.pages->setCurrentWidget(controls.resultsPage);
    controls.resultsList->setFocus();
    QTest::keyClick(controls.resultsList, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(controls.pages->currentIndex(), 0);
    controls.pages->setCurrentIndex(0);

    // Alt+S on a choice that fails validation at once: the box, and the focus stays in the window.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.shown.empty(); }, 2000)); // the key's click comes a moment later
    EXPECT_THAT(ui.shown, SizeIs(1));
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    // A run started with the Start button's focus gives it back when it ends.
    const std::string source = folder->path("in");
    std::filesystem::create_directories(source);
    CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    controls.sourceBox->setEditText(QString::fromStdString(source));
    controls.targetBox->setEditText(QString::fromStdString(folder->path("out")));
    controls.startButton->setFocus();
    ui.shown.clear();
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.running(); }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), controls.cancelButton);
    WaitForRun(window);
    EXPECT_EQ(QApplication::focusWidget(), controls.startButton);

    // F10 opens the first menu, as on the desktop; Escape closes it and leaves the menu bar.
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(window.menuBar()->activeAction(), window.menuBar()->actions().first());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget(), window.menuBar()->actions().first()->menu());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    if (window.menuBar()->activeAction())
        QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(WindowTest, ShortcutsOpenAndSaveParameterFilesShowHelpAndExit)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ProcessEvents();
    ui.shown.clear();

    // Ctrl+O: the open dialog (cancelled here).
    ui.fileAnswers.push_back(std::nullopt);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(ui.fileAnswers.empty());
    // Ctrl+S: the actions dialog comes first (cancelled here).
    bool actionsShown = false;
    ui.dialogAnswers.push_back([&](QDialog& dialog) {
        actionsShown = dialog.objectName() == "parameterFileActionsDialog";
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(actionsShown);
    // F1: the help page of the main window.
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_THAT(ui.opened, SizeIs(1));
    EXPECT_THAT(ui.opened[0], HasSubstr("filepage.htm"));
    // An access letter moves to its control.
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    const QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == controls.sourceBox || (focused && focused->parentWidget() == controls.sourceBox));
    // Ctrl+Q closes the window.
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowTest, TabLeavesTheMultiLineBoxes)
{
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    for (QPlainTextEdit* box : {Named<QPlainTextEdit>(*controls.libraryPropertiesDialog, "descriptionEdit"),
                                Named<QPlainTextEdit>(*controls.macroSourceDialog, "codeView")}) {
        QWidget* dialog = box->window();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        box->setFocus();
        box->setPlainText("text");
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->toPlainText(), "text") << box->objectName().toStdString();
        EXPECT_NE(QApplication::focusWidget(), box) << box->objectName().toStdString();
        dialog->hide();
    }
}

} // namespace
} // namespace zarododi::test
