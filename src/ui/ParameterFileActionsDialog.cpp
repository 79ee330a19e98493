#include "ui/ParameterFileActionsDialog.h"

#include "ui/DialogButtons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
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
    startAfterLoadingBox = check("startAfterLoadingBox", "&Start after loading");
    minimizeAfterStartBox = check("minimizeAfterStartBox", "&Minimize after start");
    exitAfterEndBox = check("exitAfterEndBox", "&Exit after end");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    const auto buttons = AddOkCancelButtons(*this, *layout);
    okButton = buttons.ok;
    cancelButton = buttons.cancel;
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace zarododi::ui
