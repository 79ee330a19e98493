#pragma once

namespace zarododi::lo {

// Component types as Excel's VBA editor numbers them.
inline constexpr int StandardModuleType = 1;
inline constexpr int ClassModuleType = 2;
inline constexpr int FormModuleType = 3;
inline constexpr int DocumentModuleType = 100;

} // namespace zarododi::lo
