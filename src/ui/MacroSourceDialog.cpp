/*
 * Shows a macro's code in a read-only view that a layout keeps above the button row. The
 * constructor builds everything once, and setCode then swaps the text, so one dialog can be shown
 * again for different macros.
 */
#include "ui/MacroSourceDialog.h"

#include "ui/DialogButtons.h"
#include "ui/VbaHighlighter.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zarododi::ui {

MacroSourceDialog::MacroSourceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("macroSourceDialog");
    setWindowTitle("Visual Basic code");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    codeView_ = new QPlainTextEdit(this);
    codeView_->setObjectName("codeView");
    codeView_->setReadOnly(true);
    codeView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    codeView_->setTabChangesFocus(true);
    // Bound to the document, which setPlainText keeps while replacing its contents, so one
    // highlighter serves each later text.
    new VbaHighlighter(codeView_->document());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(codeView_, 1);
    AddOkCancelButtons(*this, *layout, false);
    // Escape closes the viewer, as in every Qt dialog.
    const QFontMetrics metrics(codeView_->font());
    // This sizes the whole dialog, so margins and buttons take their share: 8-pixel characters and
    // 16-pixel lines give 576 x 384.
    resize(metrics.horizontalAdvance(QString(72, 'x')), metrics.lineSpacing() * 24);
}

void MacroSourceDialog::setCode(const std::string& code)
{
    codeView_->setPlainText(QString::fromStdString(code));
}

} // namespace zarododi::ui
