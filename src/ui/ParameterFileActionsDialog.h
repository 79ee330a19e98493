#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace zarododi::ui {

// The actions dialog of "Save parameters": what a loaded parameter file makes the window do. Its check boxes
// keep what the user last left in them.
class ParameterFileActionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ParameterFileActionsDialog(QWidget* parent = nullptr);

    QCheckBox* startAfterLoadingBox;
    QCheckBox* minimizeAfterStartBox;
    QCheckBox* exitAfterEndBox;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

} // namespace zarododi::ui
