#pragma once

#include "core/Error.h"

#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace zarododi::ui {

// Everything of the window that waits for a person or leaves the program: modal message boxes, file
// dialogs, the folder browser, modal forms and the shell. The program uses the Qt implementation; the tests
// answer from queues.
class UserInterface
{
public:
    virtual ~UserInterface() = default;

    // Error box: error icon, OK button, caption "Zarododi".
    virtual void showError(QWidget* parent, const std::string& text) = 0;
    // Error box of a run that failed: error icon, OK button, caption "Error".
    virtual void showRunError(QWidget* parent, const std::string& text) = 0;
    // Error box of a choice that failed validation: error icon, OK button, caption "Error".
    virtual void showValidationError(QWidget* parent, const std::string& text) = 0;
    // Plain box: no icon, OK button, caption "Zarododi".
    virtual void showMessage(QWidget* parent, const std::string& text) = 0;

    // Open-file dialog; the chosen full path, or nothing when cancelled. filter in Qt form ("Name (*.ext)").
    virtual std::optional<std::string> openFile(QWidget* parent, const std::string& filter) = 0;
    // Save dialog with a default suffix that asks before overwriting.
    virtual std::optional<std::string> saveFile(QWidget* parent, const std::string& filter,
                                                const std::string& defaultSuffix) = 0;
    // Folder browser started on an existing folder (or nothing); the chosen folder without a trailing
    // separator, or nothing when cancelled.
    virtual std::optional<std::string> browseFolder(QWidget* parent, const std::string& start) = 0;

    // Shows a form modally and returns its result (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog& dialog) = 0;

    // Opens a file, a folder or an address with the desktop's associated program; false when the desktop has no
    // program for it.
    virtual bool openWithShell(const std::string& pathOrUrl) = 0;
    // Shows a help page (a local HTML file): with the desktop's program for HTML, else in a help window of ours.
    virtual void showHelpPage(QWidget* parent, const std::string& path) = 0;
};

// The Qt implementation.
class QtUserInterface : public UserInterface
{
public:
    void showError(QWidget* parent, const std::string& text) override;
    void showRunError(QWidget* parent, const std::string& text) override;
    void showValidationError(QWidget* parent, const std::string& text) override;
    void showMessage(QWidget* parent, const std::string& text) override;
    std::optional<std::string> openFile(QWidget* parent, const std::string& filter) override;
    std::optional<std::string> saveFile(QWidget* parent, const std::string& filter,
                                        const std::string& defaultSuffix) override;
    std::optional<std::string> browseFolder(QWidget* parent, const std::string& start) override;
    int execDialog(QDialog& dialog) override;
    bool openWithShell(const std::string& pathOrUrl) override;
    void showHelpPage(QWidget* parent, const std::string& path) override;

private:
    // One open dialog's folder, kept between uses as the one shared dialog object keeps it.
    std::string lastFolder_;
};

} // namespace zarododi::ui
