#pragma once

// Workbooks the tests and the benchmark make and read back through the office directly, not through the engine's
// Excel object model they examine.

#include "automation/Variant.h"
#include "engines/libreoffice/LibraryAuthoring.h"

#include <string>
#include <vector>

namespace zarododi::test {

// A value for one cell of a new workbook.
struct CellValue
{
    std::string sheet; // sheet name (the first name given names the first sheet); empty: the first sheet
    std::string cell;  // address such as "B2"
    Variant value;     // string, integer, double or boolean (an .xls file keeps a boolean as 1 or 0)
};

// Writes a workbook holding the cell values; the file format follows the extension (.xls, .xlsx, .xlsm, anything
// else OpenDocument). An existing file is replaced.
void CreateWorkbook(lo::AuthoringOffice& office, const std::string& path, const std::vector<CellValue>& cells);

// A cell of a workbook file (sheet empty: the first sheet): its text as shown, and its value (string, double,
// boolean, or empty for a blank cell). Raises Error for a sheet the workbook does not have.
std::string CellText(lo::AuthoringOffice& office, const std::string& path, const std::string& sheet,
                     const std::string& cell);
Variant CellContent(lo::AuthoringOffice& office, const std::string& path, const std::string& sheet,
                    const std::string& cell);

// The names of a workbook file's sheets, in order.
std::vector<std::string> SheetNames(lo::AuthoringOffice& office, const std::string& path);

} // namespace zarododi::test
