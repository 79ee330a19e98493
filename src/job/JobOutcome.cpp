/*
 * Renders the end of a job as an exit status, as error-stream lines and as window texts, choosing
 * by the outcome's kind. The switches carry no default; kinds that need the longer failure text
 * break out to the code below them. counts() supplies the shared sentence that summary() prefixes
 * and message() builds on. The methods only read the outcome, so they can be called in any order.
 */
#include "job/JobOutcome.h"

#include "core/Error.h"
#include "job/ExitCodes.h"
#include "job/RunMessages.h"

namespace zarododi {

namespace {

// The words bring their own leading space: 1 with " file was" gives "1 file was", and 0 takes the
// plural.
std::string Count(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

} // namespace

int JobOutcome::exitCode() const
{
    switch (kind) {
    case Kind::Finished:
        return stopStatus;
    case Kind::Interrupted:
        // An interrupted job must not report success, so a stop status of 0 becomes 130 here.
        return stopStatus != 0 ? stopStatus : ExitInterrupted;
    case Kind::Failed:
    case Kind::Broken:
        break;
    }
    return ExitRunFailure;
}

std::string JobOutcome::errorLines() const
{
    switch (kind) {
    case Kind::Finished:
        // A stop asked for while the last workbooks were under way: they finished, and the status says it was
        // asked.
        return stopStatus != 0 ? RunInterrupted().what() + std::string(" after every workbook was processed\n") : "";
    case Kind::Interrupted:
        // The hint needs a report to resume from; with an empty one the line ends right after the
        // interruption text.
        return RunInterrupted().what() +
               (report.empty() ? std::string() : ": the workbooks not processed run with --resume " + report) + "\n";
    case Kind::Broken:
        return error + "\n";
    case Kind::Failed:
        break;
    }
    // The optional can be unset even for Failed, and reading it then would be undefined, so the
    // plain error text stands in.
    if (!failure)
        return error + "\n";
    // A run that went on gets one line per failed workbook; one that stopped names its single
    // workbook and how many were done before it.
    if (keptGoing) {
        std::string lines =
            std::to_string(failure->failures().size()) + " of " + std::to_string(total) + " workbooks failed:\n";
        for (const auto& failed : failure->failures())
            lines += failed.item.source + ": " + failed.message + "\n";
        return lines;
    }
    return std::string(failure->what()) + "\nFailed on: " + failure->item().source + "\n" +
           std::to_string(failure->done()) + " of " + std::to_string(total) +
           " workbooks were processed before the failure.\n";
}

std::string JobOutcome::counts() const
{
    std::string text =
        std::to_string(tally.done) + " of " + std::to_string(total) + " workbooks were processed into " + target + ".";
    if (tally.failed > 0)
        text += " " + std::to_string(tally.failed) + " failed.";
    if (tally.interrupted > 0)
        text += " " + Count(tally.interrupted, " was", " were") + " not started.";
    if (skipped > 0)
        text += " " + Count(skipped, " file was", " files were") + " skipped.";
    return text;
}

std::string JobOutcome::summary() const
{
    switch (kind) {
    case Kind::Finished:
        return counts();
    case Kind::Interrupted:
        return "Cancelled: " + counts();
    case Kind::Failed:
    case Kind::Broken:
        break;
    }
    return "Failed. " + counts();
}

std::string JobOutcome::message() const
{
    switch (kind) {
    case Kind::Finished:
        return std::string(RunMessages::Finished) + "\n\n" + counts();
    case Kind::Interrupted:
        return summary();
    case Kind::Broken:
        return DefaultErrorText(error);
    case Kind::Failed:
        break;
    }
    if (!failure)
        return DefaultErrorText(error);
    return DefaultErrorText(failure->what()) + "\n\nWorkbook: " + failure->item().source + "\nMacro: " + macro + "\n" +
           counts();
}

} // namespace zarododi
