/*
 * Converts between combo boxes and standard strings; the two setters block the box's signals, so
 * filling a box does not look like a choice by the user.
 */
#include "ui/ComboBoxText.h"

#include "core/PathRules.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace zarododi::ui {

std::string BoxText(const QComboBox* box)
{
    return box->currentText().toStdString();
}

void SetBoxText(QComboBox* box, const std::string& value)
{
    const QSignalBlocker block(box);
    box->setEditText(QString::fromStdString(value));
}

std::vector<std::string> BoxEntries(const QComboBox* box)
{
    std::vector<std::string> list;
    for (int i = 0; i < box->count(); ++i)
        list.push_back(box->itemText(i).toStdString());
    return list;
}

void SetBoxEntries(QComboBox* box, const std::vector<std::string>& list)
{
    const QSignalBlocker block(box);
    // clear() empties the edit field, and the first entry added to an empty box becomes current,
    // so the shown text is saved here and restored below.
    const QString shown = box->currentText();
    box->clear();
    for (const auto& entry : list)
        box->addItem(QString::fromStdString(entry));
    box->setEditText(shown);
}

int FindEntryIgnoringCase(const QComboBox* box, const std::string& value)
{
    for (int i = 0; i < box->count(); ++i)
        if (SameTextIgnoringCase(box->itemText(i).toStdString(), value))
            return i;
    return -1;
}

} // namespace zarododi::ui
