// The window program: a splash while the forms are created, then the main window until it closes.

#include "app/LoadingU.h"
#include "engine/EngineScope.h"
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

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(zarododi::ui::ApplicationTitle);
    QApplication::setWindowIcon(zarododi::ui::ProgramIcon());

    // One office instance per workbook, unless the options ask for office processes kept across workbooks.
    const int workers = zarododi::LoadOptions(zarododi::GetDataFolder()).workers;
    zarododi::EngineScope engine(zarododi::EngineSettingsForWorkers(static_cast<std::size_t>(std::max(0, workers))));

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
