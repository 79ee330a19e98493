/*
 * Carries out the window's questions and messages with modal Qt dialogs and hands files and
 * addresses to the desktop. Paths cross between std::string and QString here, and chosen paths go
 * back with native separators. A cancelled dialog comes back as nullopt. Two things last between
 * calls: the folder of the last opened file and the help window.
 */
#include "ui/UserInterface.h"

#include "ui/AppInfo.h"
#include "ui/HelpWindow.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace zarododi::ui {

namespace {

// Blocks until the box is closed, as exec() runs its own event loop; callers go on after the
// user's answer.
void showBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text, const char* caption = ApplicationTitle)
{
    QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void QtUserInterface::showError(QWidget* parent, const std::string& text)
{
    showBox(parent, QMessageBox::Critical, text);
}

void QtUserInterface::showRunError(QWidget* parent, const std::string& text)
{
    showBox(parent, QMessageBox::Critical, text, "Error");
}

void QtUserInterface::showValidationError(QWidget* parent, const std::string& text)
{
    showBox(parent, QMessageBox::Critical, text, "Error");
}

void QtUserInterface::showMessage(QWidget* parent, const std::string& text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

std::optional<std::string> QtUserInterface::openFile(QWidget* parent, const std::string& filter)
{
    // The first use starts from an empty folder, which leaves the choice to Qt; a cancelled dialog
    // returns before the remembered folder is changed.
    const QString file = QFileDialog::getOpenFileName(parent, QString(), QString::fromStdString(lastFolder_),
                                                      QString::fromStdString(filter));
    if (file.isEmpty())
        return std::nullopt;
    lastFolder_ = QFileInfo(file).absolutePath().toStdString();
    return QDir::toNativeSeparators(file).toStdString();
}

std::optional<std::string> QtUserInterface::saveFile(QWidget* parent, const std::string& filter,
                                                     const std::string& defaultSuffix)
{
    QFileDialog dialog(parent, QString(), QString(), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends the suffix to a typed name that has none, so the path read from selectedFiles()
    // below already carries it.
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
}

std::optional<std::string> QtUserInterface::browseFolder(QWidget* parent, const std::string& start)
{
    const QString folder =
        QFileDialog::getExistingDirectory(parent, QString(), QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(folder).toStdString();
}

int QtUserInterface::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

bool QtUserInterface::openWithShell(const std::string& pathOrUrl)
{
    const QString text = QString::fromStdString(pathOrUrl);
    // Nothing to open counts as success, so the caller has no failure to report.
    if (text.isEmpty())
        return true;
    const QUrl url = text.contains("://") ? QUrl(text) : QUrl::fromLocalFile(text);
    return QDesktopServices::openUrl(url);
}

void QtUserInterface::showHelpPage(QWidget* parent, const std::string& path)
{
    if (DesktopOpensHtml()) {
        openWithShell(path);
        return;
    }
    // One help window for the program, kept once opened.
    static QPointer<HelpWindow> window;
    // QPointer turns null when the window is destroyed, so a new one is made then; otherwise the
    // existing window shows the page and parent goes unused.
    if (!window)
        window = new HelpWindow(parent);
    window->showPage(QString::fromStdString(path));
}

} // namespace zarododi::ui
