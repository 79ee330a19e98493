#pragma once

// Files a store leaves in the target's folder when the office or our program is killed while it writes: the
// office's "lu*.tmp" and our ".zarododi-save-<pid>-*" temporary file. Internal to the LibreOffice engine.

#include <string>

namespace zarododi::lo {

// The pattern (for mkstemp) of our temporary file in a target folder; it holds this process's id.
std::string SaveTemporaryPattern(const std::string& folder);

// Removes, once per folder and program run, the leftovers of stores that died: files of those names that are
// older than this program's start, that no process has open, and (for ours) whose program is gone. What a live
// store of another program writes is never touched.
void RemoveLeftoversOfDeadSaves(const std::string& folder);

} // namespace zarododi::lo
