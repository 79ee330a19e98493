#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zarododi::ui {

// The code viewer of "Info...": the selected macro's source, read-only.
class TMacroInfoFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMacroInfoFrm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace zarododi::ui
