#pragma once

#include <QDialog>

class QTextBrowser;

namespace zarododi::ui {

// The help pages in a window of our own, for a desktop that has no program to open HTML with. Links between
// the pages are followed in the window; web addresses go to the browser, where there is one.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page (a local HTML file) and brings the window to the front.
    void showPage(const QString& path);

    QTextBrowser* pageView;
};

// True when the desktop has a program that opens HTML files.
bool DesktopOpensHtml();

} // namespace zarododi::ui
