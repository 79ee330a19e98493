/*
 * Turns zero-based cell coordinates into a spreadsheet name.
 */
#include "engines/libreoffice/CellName.h"

namespace zarododi::lo {

std::string CellName(std::int32_t column, std::int32_t row)
{
    std::string letters;
    // Base 26 without a zero digit: column 256 starts at 257, giving W (22), then 9, giving I (8).
    for (std::int32_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

} // namespace zarododi::lo
