#pragma once

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace zarododi::ui {

struct OkCancelButtons
{
    QPushButton* ok;
    QPushButton* cancel; // nullptr when the dialog has only OK
};

// Adds the dialog's centred button row under its content: OK (the default button, accepts) and, when asked,
// Cancel (rejects).
OkCancelButtons AddOkCancelButtons(QDialog& dialog, QVBoxLayout& layout, bool withCancel = true);

} // namespace zarododi::ui
