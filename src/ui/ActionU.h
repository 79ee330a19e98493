#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace zarododi::ui {

// The actions dialog of "Save parameters": what a loaded parameter file makes the window do. Its check boxes
// keep what the user last left in them.
class TActForm : public QDialog
{
    Q_OBJECT
public:
    explicit TActForm(QWidget* parent = nullptr);

    QCheckBox* CheckBox1; // "Start after loading"
    QCheckBox* CheckBox2; // "Minimize after start"
    QCheckBox* CheckBox3; // "Exit after end"
    QPushButton* Button1;
    QPushButton* Button2;
};

} // namespace zarododi::ui
