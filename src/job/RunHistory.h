#pragma once

#include "job/RunChoices.h"
#include "settings/HistoryLists.h"

namespace zarododi {

// Remembers a run in history lists held in memory: its parameter string, source and target go to the top of
// their lists, in this order (AddItemToHistory; an empty text leaves its list alone).
void AddRunToHistory(HistoryLists& lists, const RunChoices& choices);

// The same on the list files of the data folder (created when missing), for the run's mode, under the settings
// lock, so that runs at once lose none of each other's entries. Returns the lists as saved. Raises the list
// files' errors.
HistoryLists AddRunToHistoryFiles(const RunChoices& choices);

} // namespace zarododi
