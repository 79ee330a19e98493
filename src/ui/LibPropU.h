#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zarododi::ui {

// The library properties dialog: title, author and description of a library.
class TLibPropFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TLibPropFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1;      // Title
    QLineEdit* Edit2;      // Author
    QPlainTextEdit* Memo1; // Description: the user types at most MaxTypedDescription characters
    QPushButton* Button1;
    QPushButton* Button2;

    static constexpr int MaxTypedDescription = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zarododi::ui
