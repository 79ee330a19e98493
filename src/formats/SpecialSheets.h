#pragma once

#include <functional>
#include <optional>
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

// A member of a zip workbook by name; empty when there is none.
using PartReader = std::function<std::string(const char* name)>;

// The chart sheets, Excel 4 macro sheets and dialog sheets of a zip workbook (.xlsx, .xlsm) whose members the
// reader gives, in the workbook's order.
std::vector<SpecialSheet> SpecialSheetsOfPackage(const PartReader& readPart);

// The chart sheets, Excel 4 macro sheets and dialog sheets of an Excel workbook file's bytes, in the workbook's
// order: none for a file of another kind; nothing when the file is laid out in a way these readers do not know.
std::optional<std::vector<SpecialSheet>> SpecialSheetsOfBytes(const std::string& bytes);

} // namespace zarododi::formats
