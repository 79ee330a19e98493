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
#include <QTabWidget>
#include <QTest>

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
    for (int page = 0; page < window.pages->count(); ++page) {
        window.pages->setCurrentIndex(page);
        ProcessEvents();
        std::map<QChar, std::string> letters = menuLetters;
        for (QWidget* widget : window.pages->currentWidget()->findChildren<QWidget*>()) {
            QString caption;
            if (const auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
                caption = label->text();
            else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
                caption = button->text();
            if (caption.isEmpty() || !widget->isVisibleTo(&window))
                continue;
            const QChar letter = AccessLetter(caption);
            EXPECT_FALSE(letter.isNull()) << caption.toStdString();
            EXPECT_TRUE(letters.emplace(letter, caption.toStdString()).second)
                << caption.toStdString() << " and " << letters[letter];
        }
    }
}

TEST_F(WindowTest, ShortcutsOpenAndSaveParameterFilesShowHelpAndExit)
{
    ui::MainWindow& window = start();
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
    EXPECT_TRUE(focused == window.sourceBox || (focused && focused->parentWidget() == window.sourceBox));
    // Ctrl+Q closes the window.
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowTest, TabLeavesTheMultiLineBoxes)
{
    ui::MainWindow& window = start();
    for (QPlainTextEdit* box : {window.libraryPropertiesDialog->descriptionEdit, window.macroSourceDialog->codeView}) {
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
