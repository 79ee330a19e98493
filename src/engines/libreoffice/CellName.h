#pragma once

#include <cstdint>
#include <string>

namespace zarododi::lo {

// The A1-style name of a cell from its column and row, counted from 0: (256, 0) is "IW1".
std::string CellName(std::int32_t column, std::int32_t row);

} // namespace zarododi::lo
