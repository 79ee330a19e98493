#include "ui/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// The main window's menus, each item with its access letter and, where the desktop has one, its shortcut.

namespace zarododi::ui {

void MainWindow::createMenus()
{
    auto* menu = menuBar();
    menu->setObjectName("mainMenu");
    auto add = [](QMenu* parent, const char* name, const char* caption, const QKeySequence& shortcut = {}) {
        auto* action = parent->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    QMenu* file = menu->addMenu("&File");
    file->setObjectName("fileMenu");
    openParametersAction = add(file, "openParametersAction", "&Open parameters", QKeySequence("Ctrl+O"));
    saveParametersAction = add(file, "saveParametersAction", "&Save parameters", QKeySequence("Ctrl+S"));
    recentParametersMenu = file->addMenu("Open r&ecent");
    recentParametersMenu->setObjectName("recentParametersMenu");
    file->addSeparator();
    openSourceAction = add(file, "openSourceAction", "Open so&urce");
    openTargetAction = add(file, "openTargetAction", "Open &target");
    file->addSeparator();
    exitAction = add(file, "exitAction", "E&xit", QKeySequence("Ctrl+Q"));

    QMenu* options = menu->addMenu("&Options");
    options->setObjectName("optionsMenu");
    processXlsAction = add(options, "processXlsAction", "Process .xls files (Excel &97-2003)");
    processXlsxAction = add(options, "processXlsxAction", "Process .xlsx files (Excel &2007)");
    for (QAction* item : {processXlsAction, processXlsxAction}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    options->addSeparator();
    workersAction = add(options, "workersAction", "Parallel &workers...");

    QMenu* help = menu->addMenu("&Help");
    help->setObjectName("helpMenu");
    helpAction = add(help, "helpAction", "&Help", QKeySequence(Qt::Key_F1));
    aboutAction = add(help, "aboutAction", "&About");
}

} // namespace zarododi::ui
