/*
 * Creates the standard controls for pages, each owned by the parent passed in, with the sizing
 * rule for boxes taken from the header's template.
 */
#include "ui/PageControls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace zarododi::ui {

QComboBox* HistoryBox(QWidget* parent, const char* name)
{
    auto* box = ListBox(parent, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QComboBox* ListBox(QWidget* parent, const char* name)
{
    auto* box = Stretching(new QComboBox(parent));
    box->setObjectName(name);
    // Bases the width hint on 12 characters instead of the longest entry, so filling the list with
    // long paths leaves the page's width alone.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

QPushButton* PageButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLabel* BuddyLabel(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace zarododi::ui
