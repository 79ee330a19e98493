// Every form at the desktop's font and at a 12 point font (and, run with QT_SCALE_FACTOR=2, at twice the size):
// each label, button and check box gets at least the size it asks for, and none lies over another.

#include "gui/GuiTestSupport.h"

#include "ui/AboutDialog.h"
#include "ui/LibraryPropertiesDialog.h"
#include "ui/MacroSourceDialog.h"
#include "ui/ParameterFileActionsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <map>

namespace zarododi::test {
namespace {

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QPushButton*>(widget) ||
           qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
}

std::string describe(const QWidget* widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    return widget->metaObject()->className() + std::string(" ") + widget->objectName().toStdString() + " \"" +
           text.toStdString() + "\"";
}

// The visible form as it is laid out now; gives the number of controls examined.
int ExpectNothingCutOrOverlapping(QWidget& form, const std::string& name)
{
    SCOPED_TRACE(name);
    ProcessEvents();
    std::map<QWidget*, std::vector<QWidget*>> byParent;
    int checked = 0;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (!isControl(widget) || !widget->isVisibleTo(&form))
            continue;
        ++checked;
        const QSize hint = widget->sizeHint();
        EXPECT_GE(widget->width(), hint.width()) << describe(widget) << " is cut";
        EXPECT_GE(widget->height(), hint.height()) << describe(widget) << " is cut";
        // Inside the form: no control runs past its parent's edges.
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
            << describe(widget) << " runs past " << describe(widget->parentWidget());
        byParent[widget->parentWidget()].push_back(widget);
    }
    for (const auto& [parent, controls] : byParent)
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << describe(controls[i]) << " overlaps " << describe(controls[j]);
    return checked;
}

TEST_F(WindowTest, EveryFormGivesEachControlItsSizeHintAtTheDesktopFontAnd12Points)
{
    installLibrary();
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPointSize(12);
    for (const QFont& font : {desktopFont, large}) {
        SCOPED_TRACE(font.pointSize());
        QApplication::setFont(font);
        ui::MainWindow& window = start();
        const WindowControls controls(window);
        window.show();
        ProcessEvents();
        int checked = 0;
        for (int page = 0; page < controls.pages->count(); ++page) {
            controls.pages->setCurrentIndex(page);
            checked += ExpectNothingCutOrOverlapping(window, "main window, page " +
                                                                 controls.pages->tabText(page).toStdString());
        }
        EXPECT_GT(checked, 0);
        // A long path widens nothing by itself and cuts nothing.
        controls.pages->setCurrentIndex(0);
        controls.sourceBox->setEditText(QString(200, 'x'));
        ExpectNothingCutOrOverlapping(window, "main window with a long source");

        for (QDialog* dialog :
             std::initializer_list<QDialog*>{controls.libraryPropertiesDialog, controls.macroSourceDialog,
                                             controls.aboutDialog, controls.parameterFileActionsDialog}) {
            dialog->show();
            EXPECT_GT(ExpectNothingCutOrOverlapping(*dialog, dialog->objectName().toStdString()), 0);
            dialog->hide();
        }
        finish();
    }
    QApplication::setFont(desktopFont);
}

} // namespace
} // namespace zarododi::test
