/*
 * Builds a fixed-size dialog for a library's title, author and description from scaled design
 * coordinates, and limits typing in the description. The fields are public and the dialog copies
 * nothing in or out, so its user fills them before showing it and reads them after it is accepted.
 * Key presses for the description pass through eventFilter before the editor sees them.
 */
#include "ui/LibPropU.h"

#include "ui/Layout.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zarododi::ui {

TLibPropFrm::TLibPropFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("LibPropFrm");
    setWindowTitle("Library properties");
    const Scale s(*this);
    setFixedSize(s(337), s(307));
    auto* group = new QGroupBox(this);
    group->setObjectName("GroupBox1");
    Place(group, s, 8, 8, 321, 249);
    // Captions sit 18 design units above their fields, as 20 and 38 for the title; coordinates are
    // relative to the group box.
    auto label = [&](const char* text, int top) {
        auto* l = new QLabel(text, group);
        Place(l, s, 16, top, 80, 16);
    };
    label("Title", 20);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName("Edit1");
    Place(Edit1, s, 16, 38, 289, 21);
    label("Author", 68);
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName("Edit2");
    Place(Edit2, s, 16, 86, 289, 21);
    label("Description", 116);
    Memo1 = new QPlainTextEdit(group);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->installEventFilter(this);
    Place(Memo1, s, 16, 134, 289, 101);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Place(Button1, s, 88, 270, 75, 25);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Place(Button2, s, 176, 270, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Closing with Cancel does not restore the fields: edited texts stay in them until they are
    // set again.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Typing stops at the limit; text put in by the program is kept whole.
bool TLibPropFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only printable text is stopped, so Backspace and the arrow keys still work at the limit.
        // With a selection the key passes, because it replaces text. At 249 characters one more is
        // accepted; at 250 the key is swallowed.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && !Memo1->textCursor().hasSelection() &&
            Memo1->toPlainText().size() >= MaxTypedDescription)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zarododi::ui
