/*
 * Builds the button row that dialogs share and connects it to accept and reject; the buttons
 * belong to the dialog, so the returned pointers are for access, not for deletion.
 */
#include "ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarododi::ui {

OkCancelButtons AddOkCancelButtons(QDialog& dialog, QVBoxLayout& layout, bool withCancel)
{
    auto* row = new QHBoxLayout;
    // This stretch and the one after the buttons share the spare width equally, which centres the
    // row.
    row->addStretch();
    auto* ok = new QPushButton("OK", &dialog);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    row->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QPushButton* cancel = nullptr;
    if (withCancel) {
        cancel = new QPushButton("Cancel", &dialog);
        cancel->setObjectName("cancelButton");
        row->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
    row->addStretch();
    layout.addLayout(row);
    return {ok, cancel};
}

} // namespace zarododi::ui
