// The window program: a splash while the forms are created, then the main window until it closes.

#include "app/LoadingU.h"
#include "batch/RunJob.h"
#include "settings/DataFolder.h"
#include "settings/Options.h"
#include "ui/AppInfo.h"
#include "ui/ExcelU1.h"
#include "ui/Forms.h"
#include "ui/ProgramIcon.h"
#include "ui/UserInterface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "automation/libreoffice/LibreOfficeEngine.h"
#elif defined(_WIN32)
#include "automation/com/ComEngine.h"
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(zarododi::ui::ApplicationTitle);
    QApplication::setWindowIcon(zarododi::ui::ProgramIcon());

#ifdef ZARODODI_WITH_LIBREOFFICE
    // One office instance per workbook, unless the options ask for office processes kept across workbooks.
    zarododi::LibreOfficeEngineOptions engineOptions;
    const int workers = zarododi::LoadOptions(zarododi::GetDataFolder()).workers;
    engineOptions.reuseProcess = workers >= 1;
    engineOptions.keptProcesses = static_cast<std::size_t>(std::max(1, workers));
    engineOptions.instancesPerProcess = zarododi::DefaultWorkbooksPerProcess;
    engineOptions.processMemoryLimitMiB = zarododi::DefaultProcessMemoryLimitMiB;
    zarododi::ScopedAutomationFactory engine(zarododi::MakeLibreOfficeFactory(engineOptions));
#elif defined(_WIN32)
    // Excel through COM: a new hidden instance for every workbook.
    zarododi::ScopedAutomationFactory engine(zarododi::com::MakeComFactory());
#endif

    zarododi::ui::QtUserInterface ui;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    std::unique_ptr<zarododi::ui::Forms> forms;
    {
        zarododi::app::TLoadingFrm splash;
        splash.show();
        QApplication::processEvents();
        forms = std::make_unique<zarododi::ui::Forms>(ui, arguments);
    }
    zarododi::ui::TForm1& window = forms->Form1();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    const int status = QApplication::exec();
    forms.reset();
    return status;
}
