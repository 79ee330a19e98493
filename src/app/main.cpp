// The window program: a splash while the main window reads its libraries and lists, then the main window until
// it closes. The exit status is the window's: not 0 after an unattended run that failed.

#include "app/SplashScreen.h"
#include "core/Error.h"
#include "engine/EngineScope.h"
#include "engine/EngineSettings.h"
#include "job/ExecutionChoices.h"
#include "job/ExitCodes.h"
#include "settings/DataFolder.h"
#include "settings/Options.h"
#include "ui/AppInfo.h"
#include "ui/MainWindow.h"
#include "ui/ProgramIcon.h"
#include "ui/UserInterface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(zarododi::ui::ApplicationTitle);
    QApplication::setWindowIcon(zarododi::ui::ProgramIcon());
    // An engine ZARODODI_ENGINE names that this build lacks: said before anything else, on the error stream too
    // for a run a scheduler started.
    std::optional<zarododi::EngineKind> engineKind;
    try {
        engineKind = zarododi::ChosenEngine();
    } catch (const zarododi::Error& e) {
        std::cerr << e.what() << '\n';
        zarododi::ui::QtUserInterface().showError(nullptr, e.what());
        return zarododi::ExitRunFailure;
    }

    // One office instance per workbook, unless the options ask for office processes kept across workbooks.
    zarododi::EngineScope engine(zarododi::EngineSettingsFor(
        zarododi::ExecutionChoicesFromOptions(zarododi::LoadOptions(zarododi::GetDataFolder()))));

    zarododi::ui::QtUserInterface ui;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    std::unique_ptr<zarododi::ui::MainWindow> window;
    {
        zarododi::app::SplashScreen splash;
        splash.show();
        // The window's start-up reads the libraries before the event loop runs: the splash is painted first, once
        // the desktop has put it on the screen (a window manager maps it a moment after show()).
        splash.showPainted();
        window = std::make_unique<zarododi::ui::MainWindow>(ui, engine.office(), arguments);
        splash.finish(window.get());
        if (engineKind)
            window->setOfficeName(*engineKind == zarododi::EngineKind::Excel ? "Microsoft Excel" : "LibreOffice Calc");
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && !window->positionRemembered())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    QApplication::exec();
    const int status = window->exitStatus();
    window.reset();
    return status;
}
