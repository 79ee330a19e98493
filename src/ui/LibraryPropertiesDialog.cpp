/*
 * Edits a library's title, author and description in a resizable dialog. setProperties fills the
 * fields and properties reads them back, so the caller sets them before showing the dialog and
 * reads them once it is accepted. The dialog keeps no copy of the original values, and properties
 * returns whatever the fields hold even after a cancel. An event filter on the description limits
 * typing.
 */
#include "ui/LibraryPropertiesDialog.h"

#include "ui/DialogButtons.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
        // The buddy link makes the caption's Alt key move the focus to the field.
        label->setBuddy(field);
        fields->addWidget(label);
        fields->addWidget(field);
    };
    titleEdit_ = new QLineEdit(group);
    titleEdit_->setObjectName("titleEdit");
    labelled("&Title", titleEdit_);
    authorEdit_ = new QLineEdit(group);
    authorEdit_->setObjectName("authorEdit");
    labelled("&Author", authorEdit_);
    descriptionEdit_ = new QPlainTextEdit(group);
    descriptionEdit_->setObjectName("descriptionEdit");
    descriptionEdit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    descriptionEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    descriptionEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would insert a tab character and the keyboard could not leave the
    // description with it.
    descriptionEdit_->setTabChangesFocus(true);
    descriptionEdit_->installEventFilter(this);
    labelled("&Description", descriptionEdit_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    AddOkCancelButtons(*this, *layout);
    // Each dimension takes the larger value, so the width is at least 48 average characters and
    // the zero leaves the hinted height as it is.
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 48, 0)));
    // The description reads better in Calibri, two points larger, where that font is installed.
    if (QFontDatabase::families().contains("Calibri", Qt::CaseInsensitive)) {
        QFont font = descriptionEdit_->font();
        font.setPointSizeF(font.pointSizeF() + 2);
        font.setFamily("Calibri");
        descriptionEdit_->setFont(font);
    }
}

void LibraryPropertiesDialog::setProperties(const LibraryProperties& properties)
{
    titleEdit_->setText(QString::fromStdString(properties.Title));
    authorEdit_->setText(QString::fromStdString(properties.Author));
    descriptionEdit_->setPlainText(QString::fromStdString(properties.Comments));
}

LibraryProperties LibraryPropertiesDialog::properties() const
{
    // The values are positional: their order has to match the members Title, Author and Comments.
    return {titleEdit_->text().toStdString(), authorEdit_->text().toStdString(),
            descriptionEdit_->toPlainText().toStdString()};
}

// Typing stops at the limit; text put in by the program is kept whole.
bool LibraryPropertiesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == descriptionEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A loaded description of 300 characters stays whole, but printable keys are swallowed
        // until it is shortened to 249. Keys without printable text pass, and so does typing over
        // a selection, which replaces text.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && !descriptionEdit_->textCursor().hasSelection() &&
            descriptionEdit_->toPlainText().size() >= MaxTypedDescription)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zarododi::ui
