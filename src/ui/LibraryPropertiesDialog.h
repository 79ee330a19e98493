#pragma once

#include "libraries/LibraryWorkbook.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace zarododi::ui {

// The library properties dialog: title, author and description of a library.
class LibraryPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LibraryPropertiesDialog(QWidget* parent = nullptr);

    void setProperties(const LibraryProperties& properties);
    LibraryProperties properties() const;

    static constexpr int MaxTypedDescription = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* titleEdit_;
    QLineEdit* authorEdit_;
    QPlainTextEdit* descriptionEdit_; // the user types at most MaxTypedDescription characters
};

} // namespace zarododi::ui
