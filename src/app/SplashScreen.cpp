/*
 * Draws the whole splash into a pixmap first and hands it to QSplashScreen, so the constructor
 * needs a running QApplication for its font, palette and pixel ratio. Showing it then pumps events
 * by hand until the window is exposed.
 */
#include "app/SplashScreen.h"

#include "ui/AppInfo.h"
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWindow>

namespace zarododi::app {

namespace {

QPixmap SplashPicture()
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    const int icon = metrics.height() * 2;
    const QString title = ui::ApplicationTitle;
    const QString loading = "Loading ...";
    const int textWidth = std::max(metrics.horizontalAdvance(title), metrics.horizontalAdvance(loading));
    // All measures derive from the font height: at 20 pixels the margin is 20, the icon 40 and the
    // picture 80 high.
    const QSize size(margin * 3 + icon + textWidth, margin * 2 + std::max(icon, metrics.height() * 2));
    const qreal ratio = qApp->devicePixelRatio();
    // Allocated in device pixels; once the ratio is set on the pixmap, the painter works in
    // logical ones.
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    const QPalette palette = QApplication::palette();
    picture.fill(palette.color(QPalette::Window));
    QPainter painter(&picture);
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    painter.drawPixmap(margin, (size.height() - icon) / 2, ui::ProgramIcon().pixmap(icon, icon));
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    const int left = margin * 2 + icon;
    const int top = (size.height() - metrics.height() * 2) / 2;
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    // drawText takes the baseline, hence the ascent added to the top of the line.
    painter.drawText(left, top + metrics.ascent(), title);
    painter.setFont(font);
    painter.drawText(left, top + metrics.height() + metrics.ascent(), loading);
    return picture;
}

} // namespace

SplashScreen::SplashScreen() : QSplashScreen(SplashPicture())
{
    setObjectName("splashScreen");
    setWindowTitle(ui::ApplicationTitle);
}

void SplashScreen::showPainted()
{
    show();
    QElapsedTimer waited;
    waited.start();
    // The window handle can still be null, so it is tested first. After a second the loop gives up
    // and painting goes ahead anyway.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    repaint(); // processes the events of the paint, too
    QApplication::processEvents();
}

} // namespace zarododi::app
