/*
 * Shows text read-only above a single OK button, placing both by hand instead of through a layout.
 * The constructor creates the two children and the starting size, and resizeEvent derives their
 * positions from the current window size. No method here fills the text: Memo1 is public, so a
 * caller sets it directly.
 */
#include "ui/MacroInfoU.h"

#include "ui/Layout.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace zarododi::ui {

TMacroInfoFrm::TMacroInfoFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("MacroInfoFrm");
    setWindowTitle("Visual Basic code");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    const Scale s(*this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button1->resize(s(75), s(25));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Escape closes the viewer, as in every Qt dialog.
    resize(s(400), s(272));
}

// The memo fills the window above the button; the button keeps its horizontal centre.
void TMacroInfoFrm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const Scale s(*this);
    // Where s leaves values unscaled, the starting 400 x 272 gives a memo of 384 x 216 ending at y
    // 224, and the button at x 162, y 232.
    Memo1->setGeometry(s(8), s(8), width() - s(16), height() - s(56));
    Button1->move((width() - Button1->width()) / 2, height() - s(40));
}

} // namespace zarododi::ui
