/*
 * Builds the whole menu bar in one pass and stores its actions in members of the window. A local
 * helper gives each action its caption, object name and shortcut, and the menu it is added to owns
 * it. No signal is connected here, so choosing an item does nothing until a handler is attached to
 * the stored pointer.
 */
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
    // An action added without a shortcut gets an empty key sequence, which leaves it reachable by
    // mouse and access letter alone.
    auto add = [](QMenu* parent, const char* name, const char* caption, const QKeySequence& shortcut = {}) {
        auto* action = parent->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    QMenu* file = menu->addMenu("&File");
    file->setObjectName("fileMenu");
    openParametersAction_ = add(file, "openParametersAction", "&Open parameters", QKeySequence("Ctrl+O"));
    saveParametersAction_ = add(file, "saveParametersAction", "&Save parameters", QKeySequence("Ctrl+S"));
    recentParametersMenu_ = file->addMenu("Open r&ecent");
    recentParametersMenu_->setObjectName("recentParametersMenu");
    file->addSeparator();
    openSourceAction_ = add(file, "openSourceAction", "Open so&urce");
    openTargetAction_ = add(file, "openTargetAction", "Open &target");
    file->addSeparator();
    exitAction_ = add(file, "exitAction", "E&xit", QKeySequence("Ctrl+Q"));

    QMenu* options = menu->addMenu("&Options");
    options->setObjectName("optionsMenu");
    // The ampersand stands before a digit here, so the keys 9 and 2 pick these two items in the
    // open menu.
    processXlsAction_ = add(options, "processXlsAction", "Process .xls files (Excel &97-2003)");
    processXlsxAction_ = add(options, "processXlsxAction", "Process .xlsx files (Excel &2007)");
    for (QAction* item : {processXlsAction_, processXlsxAction_}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    options->addSeparator();
    workersAction_ = add(options, "workersAction", "Parallel &workers...");

    QMenu* help = menu->addMenu("&Help");
    help->setObjectName("helpMenu");
    helpAction_ = add(help, "helpAction", "&Help", QKeySequence(Qt::Key_F1));
    aboutAction_ = add(help, "aboutAction", "&About");
}

} // namespace zarododi::ui
