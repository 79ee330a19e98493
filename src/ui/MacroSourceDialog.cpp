#include "ui/MacroSourceDialog.h"

#include "ui/DialogButtons.h"
#include "ui/VbaHighlighter.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarododi::ui {

MacroSourceDialog::MacroSourceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("macroSourceDialog");
    setWindowTitle("Visual Basic code");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    codeView = new QPlainTextEdit(this);
    codeView->setObjectName("codeView");
    codeView->setReadOnly(true);
    codeView->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    codeView->setTabChangesFocus(true);
    new VbaHighlighter(codeView->document());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(codeView, 1);
    okButton = AddOkCancelButtons(*this, *layout, false).ok;
    // Escape closes the viewer, as in every Qt dialog.
    const QFontMetrics metrics(codeView->font());
    resize(metrics.horizontalAdvance(QString(72, 'x')), metrics.lineSpacing() * 24);
}

} // namespace zarododi::ui
