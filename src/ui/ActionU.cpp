/*
 * Lays out a dialog of three check boxes with OK and Cancel, and leaves their meaning to the code
 * that shows it. Nothing here resets the boxes, so changes stay in them even after Cancel; a
 * caller has to look at the dialog's result before it uses them.
 */
#include "ui/ActionU.h"

#include "ui/Layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace zarododi::ui {

TActForm::TActForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ActForm");
    setWindowTitle("Actions");
    const Scale s(*this);
    setFixedSize(s(275), s(164));
    auto* group = new QGroupBox(this);
    group->setObjectName("GroupBox1");
    Place(group, s, 8, 8, 257, 105);
    // The boxes are children of the group, so their positions count from the group's corner: top
    // 24 lies 32 units below the dialog's edge.
    auto check = [&](const char* name, const char* caption, int top, int width) {
        auto* box = new QCheckBox(caption, group);
        box->setObjectName(name);
        Place(box, s, 32, top, width, 17);
        return box;
    };
    CheckBox1 = check("CheckBox1", "Start after loading", 24, 201);
    CheckBox2 = check("CheckBox2", "Minimize after start", 48, 193);
    CheckBox3 = check("CheckBox3", "Exit after end", 72, 97);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Place(Button1, s, 48, 128, 75, 25);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Place(Button2, s, 152, 128, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace zarododi::ui
