#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zarododi::ui {

// The code viewer of "Info...": the selected macro's source, read-only, in a fixed-width font with VBA's
// syntax colours and without wrapping.
class MacroSourceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MacroSourceDialog(QWidget* parent = nullptr);

    QPlainTextEdit* codeView;
    QPushButton* okButton;
};

} // namespace zarododi::ui
