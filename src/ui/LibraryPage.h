#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace zarododi::ui {

// The Library page: a library of the library folder or a file chosen anywhere, and what can be done with it (its
// information, opening it in the office, the user manual). The choice is the one last touched: a path typed or browsed,
// or an entry of the list.
class LibraryPage : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryPage(QWidget* parent = nullptr);

    // The office that opens a library ("LibreOffice Calc").
    void setOfficeName(const QString& office);
    // The libraries of the library folder, by file name; the first is selected.
    void setLibraries(const std::vector<std::string>& names);
    // The library chosen: the list's entry in the library folder, or the file's path as it stands.
    std::string chosenLibrary(const std::string& libraryFolder) const;
    // A file chosen in the file dialog, which becomes the choice.
    void chooseFile(const std::string& path);
    // After a choice that names no library: the file's box takes the focus.
    void focusFile();
    // Off while a library's information is read or written.
    void setActionsEnabled(bool enabled);

signals:
    void browseClicked();
    void informationClicked();
    void openClicked();
    void userManualClicked();

private:
    QRadioButton* fromListButton_;
    QComboBox* listBox_;
    QRadioButton* fromFileButton_;
    QLineEdit* fileEdit_;
    QGroupBox* actionsGroup_;
    QLabel* openLabel_;
};

} // namespace zarododi::ui
