#pragma once

#include "job/ParameterFile.h"

#include <QDialog>

class QCheckBox;

namespace zarododi::ui {

// The actions dialog of "Save parameters": what a loaded parameter file makes the window do. Its check boxes
// keep what the user last left in them.
class ParameterFileActionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ParameterFileActionsDialog(QWidget* parent = nullptr);

    ParameterFileActions actions() const;

private:
    QCheckBox* startAfterLoadingBox_;
    QCheckBox* minimizeAfterStartBox_;
    QCheckBox* exitAfterEndBox_;
};

} // namespace zarododi::ui
