/*
 * Shows local HTML pages in a text browser inside the program and tests whether the desktop could
 * open such pages itself. One window serves any number of pages, since showPage loads the new page
 * before it shows and raises the window. DesktopOpensHtml is independent of the window and keeps
 * no state.
 */
#include "ui/HelpWindow.h"

#include "ui/AppInfo.h"
#include "ui/DialogButtons.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace zarododi::ui {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("helpWindow");
    setWindowTitle(QString(ApplicationTitle) + " Help");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    pageView = new QTextBrowser(this);
    pageView->setObjectName("pageView");
    pageView->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageView, 1);
    AddOkCancelButtons(*this, *layout, false).ok->setText("Close");
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 90, metrics.lineSpacing() * 36);
}

void HelpWindow::showPage(const QString& path)
{
    pageView->setSource(QUrl::fromLocalFile(path));
    show();
    raise();
    activateWindow();
}

bool DesktopOpensHtml()
{
#ifdef _WIN32
    return true;
#else
    const QString query = QStandardPaths::findExecutable("xdg-mime");
    if (query.isEmpty() || QStandardPaths::findExecutable("xdg-open").isEmpty())
        return false;
    QProcess process;
    process.start(query, {"query", "default", "text/html"});
    // Blocks the caller for up to three seconds. A tool that fails to start also ends here and
    // counts as no program.
    if (!process.waitForFinished(3000)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        return false;
    }
    return !process.readAllStandardOutput().trimmed().isEmpty();
#endif
}

} // namespace zarododi::ui
