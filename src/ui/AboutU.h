#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zarododi::ui {

class UserInterface;

// The About box: icon, name, version and two links opened in the browser.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    TAboutBox(UserInterface& ui, QWidget* parent = nullptr);

    QLabel* Label6; // the project's web page
    QLabel* Label8; // "You can support this project"
    QPushButton* Button1;

    void Label6Click();
    void Label8Click();

private:
    UserInterface& ui_;
};

} // namespace zarododi::ui
