/*
 * Adds a run to the history lists; the file variant applies the in-memory one as its edit inside
 * UpdateHistoryLists.
 */
#include "job/RunHistory.h"

#include "settings/DataFolder.h"

namespace zarododi {

void AddRunToHistory(HistoryLists& lists, const RunChoices& choices)
{
    AddItemToHistory(lists.parameters, choices.parameters);
    AddItemToHistory(lists.sources, choices.source);
    AddItemToHistory(lists.targets, choices.target);
}

HistoryLists AddRunToHistoryFiles(const RunChoices& choices)
{
    CreateDataFolder();
    HistoryLists saved;
    UpdateHistoryLists(GetDataFolder(), choices.folderMode, [&](HistoryLists& lists) {
        AddRunToHistory(lists, choices);
        // Copied here because the lists are reachable only through the callback's reference.
        saved = lists;
    });
    return saved;
}

} // namespace zarododi
