#pragma once

#include <string>
#include <vector>

namespace zarododi::formats {

// A sheet of a workbook file that is not a worksheet: its name and its kind in words ("chart sheet", ...).
struct SpecialSheet
{
    std::string name;
    std::string kind;
};

// The chart sheets and Excel 4 macro sheets named in the globals of an Excel 97 workbook stream (its BIFF8
// records up to the first EOF), in the workbook's order.
std::vector<SpecialSheet> SpecialSheetsOfBiffGlobals(const std::string& stream);

} // namespace zarododi::formats
