#pragma once

#include <QDialog>

namespace zarododi::ui {

class UserInterface;

// The About box: icon, name, version and two links opened in the browser.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(UserInterface& ui, QWidget* parent = nullptr);

private:
    void openWebSite();
    void openSupportPage();

    UserInterface& ui_;
};

} // namespace zarododi::ui
