#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;

namespace zarododi::ui {

// The code viewer of "Info...": the selected macro's source, read-only, in a fixed-width font with VBA's
// syntax colours and without wrapping.
class MacroSourceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MacroSourceDialog(QWidget* parent = nullptr);

    void setCode(const std::string& code);

private:
    QPlainTextEdit* codeView_;
};

} // namespace zarododi::ui
