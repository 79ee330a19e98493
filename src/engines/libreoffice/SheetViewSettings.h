#pragma once

// Whether a workbook file holds sheet view settings: what Excel shows of a workbook beyond its cells (the active
// sheet, frozen or split panes, the active cell, the zoom, hidden grid lines, the first cell shown...). The office
// writes those settings into a file only from a shown view of the workbook; from a hidden one it writes the plain
// view a new sheet has. So a workbook is given a view before it is stored only when its file holds settings the
// plain view would lose. Read from the file's bytes with the engine's own readers. Internal to the LibreOffice
// engine.

#include <string>

namespace zarododi::lo {

// True when the workbook file (.xlsx/.xlsm bytes or .xls bytes) holds sheet view settings other than the plain
// view of a new sheet, or when that cannot be told (a container these readers do not know, damaged markup, an
// encrypted workbook, a setting they do not know): such a workbook keeps its views only when it is stored from a
// shown view.
bool HoldsSheetViewSettings(const std::string& bytes);

} // namespace zarododi::lo
