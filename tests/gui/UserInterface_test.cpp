// The boxes of the Qt user interface as the desktop shows them.

#include "gui/GuiTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace zarododi::test {
namespace {

// Each kind of box with its caption: errors of the user's choices and of a run are captioned "Error", the default
// error dialog and plain messages with the program's name.
TEST(QtUserInterface, EachBoxHasTheCaptionOfItsKind)
{
    using Show = void (ui::QtUserInterface::*)(QWidget*, const std::string&);
    const std::pair<Show, const char*> boxes[] = {
        {&ui::QtUserInterface::showValidationError, "Error"},
        {&ui::QtUserInterface::showRunError, "Error"},
        {&ui::QtUserInterface::showError, "Zarododi"},
        {&ui::QtUserInterface::showMessage, "Zarododi"},
    };
    ui::QtUserInterface shell;
    for (const auto& [show, caption] : boxes) {
        SCOPED_TRACE(caption);
        QString shownCaption;
        QString shownText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownCaption = box->windowTitle();
            shownText = box->text();
            box->accept();
        });
        (shell.*show)(nullptr, "Library not found");
        EXPECT_EQ(shownCaption, caption);
        EXPECT_EQ(shownText, "Library not found");
    }
}

} // namespace
} // namespace zarododi::test
