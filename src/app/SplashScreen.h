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
};

} // namespace zarododi::app
