/*
 * Builds an About dialog from fixed design coordinates, which a Scale turns into the sizes of the
 * current display. The constructor places the controls, then widens the texts that need more room
 * than the design gave them, and connects the links and the OK button. A clicked link ends in
 * Label6Click or Label8Click, which pass a constant address to the user interface object; that
 * object has to outlive the dialog.
 */
#include "ui/AboutU.h"

#include "ui/AppInfo.h"
#include "ui/Layout.h"
#include "ui/ProgramIcon.h"
#include "ui/UserInterface.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zarododi::ui {

namespace {

QFrame* line(QWidget* parent, const Scale& s, const char* name, int top, int width)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(name);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // Starts 8 units from the left edge, so the width of 289 used below ends at 297, inside the
    // dialog's 304.
    Place(bevel, s, 8, top, width, 2);
    return bevel;
}

} // namespace

TAboutBox::TAboutBox(UserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui)
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    const Scale s(*this);
    setFixedSize(s(304), s(261));

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(ProgramIcon().pixmap(s(48), s(48)));
    Place(image, s, 40, 4, 48, 48);

    auto* name = new QLabel(ApplicationTitle, this);
    name->setObjectName("Label1");
    QFont bold = font();
    bold.setBold(true);
    // The same font object serves twice: the name is made with 16 units, then the size is lowered
    // to 13 for the version. setFont has stored its own copy by then.
    bold.setPixelSize(s(16));
    name->setFont(bold);
    Place(name, s, 108, 12, 183, 20);

    auto* version = new QLabel(VersionText, this);
    version->setObjectName("Label2");
    bold.setPixelSize(s(13));
    version->setFont(bold);
    Place(version, s, 160, 36, 90, 16);

    line(this, s, "Bevel1", 72, 289);
    auto* web = new QLabel("Web site:", this);
    web->setObjectName("Label4");
    Place(web, s, 32, 84, 56, 13);

    auto link = [&](const char* objectName, const QString& text, int top, int width) {
        // The "#" merely makes the text a link; the handlers ignore it. Escaping keeps special
        // characters in the text from being read as markup.
        auto* label = new QLabel(QString("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), this);
        label->setObjectName(objectName);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        label->setCursor(Qt::PointingHandCursor);
        Place(label, s, 88, top, width, 13);
        return label;
    };
    Label6 = link("Label6", WebSiteAddress, 84, 167);
    Label6->setToolTip("Download the latest version");
    Label8 = link("Label8", "You can support this project", 116, 150);
    connect(Label6, &QLabel::linkActivated, this, [this] { Label6Click(); });
    connect(Label8, &QLabel::linkActivated, this, [this] { Label8Click(); });

    line(this, s, "Bevel3", 140, 289);
    line(this, s, "Bevel2", 208, 289);

    // The desktop's fonts may be wider than the design fonts: a text is never cut.
    for (QLabel* text : {name, version, web, Label6, Label8})
        text->resize(std::max(text->width(), text->sizeHint().width()),
                     std::max(text->height(), text->sizeHint().height()));

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Place(Button1, s, 116, 224, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::Label6Click()
{
    ui_.openWithShell(WebSiteAddress);
}

void TAboutBox::Label8Click()
{
    ui_.openWithShell(SupportAddress);
}

} // namespace zarododi::ui
