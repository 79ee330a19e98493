#pragma once

// The cells a file format can hold. The office writes an .xls file without the cells beyond its 256 columns and
// 65,536 rows, and reports nothing: a result is checked before it is stored. Internal to the LibreOffice engine.

#include "engines/libreoffice/CellName.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <cstdint>
#include <string>

namespace zarododi::lo {

// Raises Error when the export filter cannot hold every cell of the document: for the Excel 97-2003 filter, a
// value, text, formula or comment beyond column IV or row 65,536. The message names the workbook, the sheet and
// the first such cell (the sheets in order, rows before columns). Other filters hold what the office holds.
void RefuseCellsTheFormatCannotHold(const css::uno::Reference<css::lang::XComponent>& document,
                                    const std::string& filter, const std::string& workbookPath,
                                    const std::string& targetPath);

} // namespace zarododi::lo
