/*
 * Turns the options into execution choices, and those into run settings, by copying fields.
 */
#include "job/ExecutionChoices.h"

#include <algorithm>

namespace zarododi {

ExecutionChoices ExecutionChoicesFromOptions(const Options& options)
{
    ExecutionChoices execution;
    // Clamped before the cast: -1 would otherwise become the largest std::size_t.
    execution.workers = static_cast<std::size_t>(std::max(0, options.workers));
    return execution;
}

RunSettings RunSettingsFor(const ExecutionChoices& execution)
{
    RunSettings settings;
    settings.jobs = execution.workers;
    settings.keepGoing = execution.keepGoing;
    settings.timeoutSeconds = execution.timeoutSeconds;
    return settings;
}

} // namespace zarododi
