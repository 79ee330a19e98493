#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zarododi::ui {

// The library properties dialog: title, author and description of a library.
class LibraryPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LibraryPropertiesDialog(QWidget* parent = nullptr);

    QLineEdit* titleEdit;
    QLineEdit* authorEdit;
    QPlainTextEdit* descriptionEdit; // the user types at most MaxTypedDescription characters
    QPushButton* okButton;
    QPushButton* cancelButton;

    static constexpr int MaxTypedDescription = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zarododi::ui
