/*
 * Builds a small fixed-size window entirely in its constructor: pixel measures pass through one
 * scale made from the window, and the result is centred on the primary screen, if there is one.
 */
#include "app/LoadingU.h"

#include "ui/AppInfo.h"
#include "ui/Layout.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace zarododi::app {

TLoadingFrm::TLoadingFrm() : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("LoadingFrm");
    setWindowTitle(ui::ApplicationTitle);
    const ui::Scale s(*this);
    setFixedSize(s(315), s(115));
    auto* label = new QLabel("Loading ...", this);
    label->setObjectName("Label1");
    QFont font = label->font();
    font.setPixelSize(s(16));
    label->setFont(font);
    // Must follow setFont, so that the label grows to fit the new font.
    label->adjustSize();
    label->move(s(72), s(40));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace zarododi::app
