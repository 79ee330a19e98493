#pragma once

// The types of a VBA project's modules, numbered as Excel's VBA editor numbers them (VBComponent.Type).

namespace zarododi {

inline constexpr int StandardModuleType = 1;
inline constexpr int ClassModuleType = 2;
inline constexpr int FormModuleType = 3;
inline constexpr int DocumentModuleType = 100;

} // namespace zarododi
