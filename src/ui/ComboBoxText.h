#pragma once

#include <string>
#include <vector>

class QComboBox;

namespace zarododi::ui {

// The texts of the window's combo boxes as the core reads and writes them.

std::string BoxText(const QComboBox* box);
// Sets the shown text without the box reporting a change.
void SetBoxText(QComboBox* box, const std::string& value);
std::vector<std::string> BoxEntries(const QComboBox* box);
// Replaces a history box's list; its shown text stays.
void SetBoxEntries(QComboBox* box, const std::vector<std::string>& list);
// The first entry equal to the value without regard to letter case, or -1.
int FindEntryIgnoringCase(const QComboBox* box, const std::string& value);

} // namespace zarododi::ui
