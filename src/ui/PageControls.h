#pragma once

#include <QSizePolicy>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace zarododi::ui {

// The controls of the window's pages, made alike: every control gets the room its caption needs at the desktop's font
// and scale, and the boxes take the width that is left.

// A box that takes the width left over, and never less than a dozen characters.
template <class Box> Box* Stretching(Box* box)
{
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 12);
    return box;
}

// An editable box with a list of entries used before; picking an entry adds none.
QComboBox* HistoryBox(QWidget* parent, const char* name);
// A list to pick from, as wide as the room left.
QComboBox* ListBox(QWidget* parent, const char* name);
// A button that Return in another control does not press.
QPushButton* PageButton(QWidget* parent, const char* name, const char* caption);
// A caption whose access letter moves to its control.
QLabel* BuddyLabel(QWidget* parent, const char* caption, QWidget* buddy);

} // namespace zarododi::ui
