/*
 * Shows three check boxes for what happens around a parameter file's run and hands their states
 * back as one plain value. The dialog itself stores and applies nothing.
 */
#include "ui/ParameterFileActionsDialog.h"

#include "ui/DialogButtons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zarododi::ui {

ParameterFileActionsDialog::ParameterFileActionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("parameterFileActionsDialog");
    setWindowTitle("Actions");
    auto* group = new QGroupBox(this);
    auto* checks = new QVBoxLayout(group);
    auto check = [&](const char* name, const char* caption) {
        auto* box = new QCheckBox(caption, group);
        box->setObjectName(name);
        checks->addWidget(box);
        return box;
    };
    startAfterLoadingBox_ = check("startAfterLoadingBox", "&Start after loading");
    minimizeAfterStartBox_ = check("minimizeAfterStartBox", "&Minimize after start");
    exitAfterEndBox_ = check("exitAfterEndBox", "&Exit after end");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    AddOkCancelButtons(*this, *layout);
    // The dialog stays at the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Reads the boxes at the moment of the call, whether the dialog was accepted or cancelled, so the
// caller has to check the dialog's result first.
ParameterFileActions ParameterFileActionsDialog::actions() const
{
    ParameterFileActions actions;
    actions.startAfterLoading = startAfterLoadingBox_->isChecked();
    actions.minimizeAfterStart = minimizeAfterStartBox_->isChecked();
    actions.exitAfterEnd = exitAfterEndBox_->isChecked();
    return actions;
}

} // namespace zarododi::ui
