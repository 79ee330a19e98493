#include "ui/LibraryPropertiesDialog.h"

#include "ui/DialogButtons.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarododi::ui {

LibraryPropertiesDialog::LibraryPropertiesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("libraryPropertiesDialog");
    setWindowTitle("Library properties");
    auto* group = new QGroupBox(this);
    auto* fields = new QVBoxLayout(group);
    auto labelled = [&](const char* caption, QWidget* field) {
        auto* label = new QLabel(caption, group);
        label->setBuddy(field);
        fields->addWidget(label);
        fields->addWidget(field);
    };
    titleEdit = new QLineEdit(group);
    titleEdit->setObjectName("titleEdit");
    labelled("&Title", titleEdit);
    authorEdit = new QLineEdit(group);
    authorEdit->setObjectName("authorEdit");
    labelled("&Author", authorEdit);
    descriptionEdit = new QPlainTextEdit(group);
    descriptionEdit->setObjectName("descriptionEdit");
    descriptionEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    descriptionEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    descriptionEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    descriptionEdit->setTabChangesFocus(true);
    descriptionEdit->installEventFilter(this);
    labelled("&Description", descriptionEdit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    const auto buttons = AddOkCancelButtons(*this, *layout);
    okButton = buttons.ok;
    cancelButton = buttons.cancel;
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 48, 0)));
}

// Typing stops at the limit; text put in by the program is kept whole.
bool LibraryPropertiesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == descriptionEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && !descriptionEdit->textCursor().hasSelection() &&
            descriptionEdit->toPlainText().size() >= MaxTypedDescription)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zarododi::ui
