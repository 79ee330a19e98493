#pragma once

// The workbook member an engine offers when it can tell which modules of a workbook's VBA project compile
// (Excel has none: there a library that does not compile fails when a macro of it runs). It returns a
// collection, Count and Item(i) from 1, of one object per module in project order: Name, Compiles (boolean)
// and Line (where a module that does not compile fails, as the VBA editor counts lines; 0 when not known) and
// Notes: what the engine changed in its loaded copy of the module to run it as Excel does, one "<line>: <text>"
// a line (conditional compilation it resolved, constructs it rewrote).
namespace zarododi {

inline constexpr const char* CompileResultsMember = "CompileResults";

} // namespace zarododi
