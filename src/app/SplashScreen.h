#pragma once

#include <QSplashScreen>

namespace zarododi::app {

// The splash shown while the window reads its libraries and lists: the program's icon, name and "Loading ...",
// painted into a pixmap before it is shown, so that it is never an empty rectangle.
class SplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    SplashScreen();
    // Shows the splash and paints it as soon as the desktop shows it (waiting a second at most), for a caller that
    // keeps the event loop from running afterwards.
    void showPainted();
};

} // namespace zarododi::app
