/*
 * Builds a small fixed-size dialog in its constructor and afterwards just reacts to two links.
 * Three blocks are stacked from top to bottom: icon with name and version, the links, and an OK
 * button, with sunken lines between them. A click on a link goes through linkActivated to a method
 * that hands a constant address to the user interface object, which therefore has to outlive the
 * dialog.
 */
#include "ui/AboutDialog.h"

#include "ui/AppInfo.h"
#include "ui/DialogButtons.h"
#include "ui/ProgramIcon.h"
#include "ui/UserInterface.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarododi::ui {

namespace {

QFrame* line(QWidget* parent)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

} // namespace

AboutDialog::AboutDialog(UserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui)
{
    setObjectName("aboutDialog");
    setWindowTitle("About");

    auto* image = new QLabel(this);
    image->setObjectName("programImage");
    // Sizes follow the dialog's font instead of fixed pixels: a font height of 16 gives an icon of
    // 48 by 48.
    const int iconSize = fontMetrics().height() * 3;
    image->setPixmap(ProgramIcon().pixmap(iconSize, iconSize));

    auto* name = new QLabel(ApplicationTitle, this);
    name->setObjectName("programName");
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(font().pointSizeF() * 1.5);
    name->setFont(bold);
    auto* version = new QLabel(VersionText, this);
    version->setObjectName("programVersion");
    bold.setPointSizeF(font().pointSizeF() * 1.2);
    version->setFont(bold);

    auto* title = new QGridLayout;
    title->addWidget(image, 0, 0, 2, 1);
    title->addWidget(name, 0, 1);
    title->addWidget(version, 1, 1);
    // The empty third column takes the spare width, which keeps icon and texts together at the
    // left.
    title->setColumnStretch(2, 1);

    auto link = [&](const char* objectName, const QString& text) {
        // The "#" is a placeholder that makes the text a link; the connected lambdas ignore it and
        // open their own address. Escaping keeps characters such as & from being read as markup.
        auto* label = new QLabel(QString("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), this);
        label->setObjectName(objectName);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        label->setCursor(Qt::PointingHandCursor);
        return label;
    };
    auto* webSiteLink = link("webSiteLink", WebSiteAddress);
    webSiteLink->setToolTip("Download the latest version");
    auto* supportLink = link("supportLink", "You can support this project");
    connect(webSiteLink, &QLabel::linkActivated, this, [this] { openWebSite(); });
    connect(supportLink, &QLabel::linkActivated, this, [this] { openSupportPage(); });

    auto* web = new QGridLayout;
    web->addWidget(new QLabel("Web site:", this), 0, 0);
    web->addWidget(webSiteLink, 0, 1);
    web->addWidget(supportLink, 1, 1);
    web->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(line(this));
    layout->addLayout(web);
    layout->addWidget(line(this));
    AddOkCancelButtons(*this, *layout, false);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::openWebSite()
{
    ui_.openWithShell(WebSiteAddress);
}

void AboutDialog::openSupportPage()
{
    ui_.openWithShell(SupportAddress);
}

} // namespace zarododi::ui
