#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zarododi::ui {

class UserInterface;

// The About box: icon, name, version and two links opened in the browser.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(UserInterface& ui, QWidget* parent = nullptr);

    QLabel* webSiteLink;
    QLabel* supportLink; // "You can support this project"
    QPushButton* okButton;

    void openWebSite();
    void openSupportPage();

private:
    UserInterface& ui_;
};

} // namespace zarododi::ui
