/*
 * Turns a run's events into text on one stream. On a terminal, a workbook that starts, finishes or
 * fails redraws a single bar line through drawBar; elsewhere a finished or failed one gets a
 * flushed line of its own. workbookEnded only feeds the tally, from which the bar takes its rate
 * and the summary its figures, both measured from the time runStarted notes.
 */
#include "cli/RunProgress.h"

#include "core/PathRules.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zarododi::cli {

namespace {
constexpr std::size_t BarWidth = 30;
constexpr std::size_t NameWidth = 40;
constexpr std::size_t RateWidth = 18;

// Rounds to whole seconds before splitting, so 59.6 gives "1:00" and 3725 gives "1:02:05".
std::string duration(double seconds)
{
    const long whole = std::lround(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}
} // namespace

std::string RateAndTimeLeft(std::size_t ended, std::size_t total, double elapsedSeconds)
{
    // With either value at zero there is no usable rate to divide by below.
    if (ended == 0 || elapsedSeconds <= 0)
        return "";
    const double rate = static_cast<double>(ended) / elapsedSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f/s ", rate);
    // Assumes the rest goes at the average rate so far: 7 ended of 154 in 2 s is 3.5/s, and 147 /
    // 3.5 gives "0:42". The comparison keeps the unsigned subtraction from wrapping.
    return text + duration(static_cast<double>(total > ended ? total - ended : 0) / rate) + " left";
}

void RunProgress::runStarted(std::size_t total)
{
    total_ = total;
    started_ = now_();
}

void RunProgress::workbookStarted(std::size_t index, const WorkItem& item)
{
    if (terminal_)
        drawBar(index, FileNamePart(item.source));
}

void RunProgress::workbookFinished(std::size_t index, const WorkItem& item, const std::string& note)
{
    if (terminal_) {
        if (!note.empty()) {
            // Ends the bar's line first, so that the note stays readable above the bar drawn anew
            // below it.
            finish();
            out_ << '[' << index + 1 << '/' << total_ << "] " << item.source << ": " << note << '\n';
        }
        drawBar(index + 1, FileNamePart(item.source));
        return;
    }
    out_ << '[' << index + 1 << '/' << total_ << "] " << item.source << " -> " << item.target << '\n';
    if (!note.empty())
        out_ << "    " << note << '\n';
    out_.flush();
}

void RunProgress::workbookFailed(std::size_t index, const WorkItem& item, const std::string& /*message*/)
{
    if (terminal_) {
        drawBar(index + 1, FileNamePart(item.source));
        return;
    }
    out_ << '[' << index + 1 << '/' << total_ << "] " << item.source << " failed\n";
    out_.flush();
}

void RunProgress::workbookEnded(std::size_t /*index*/, const WorkItem& /*item*/, const WorkbookOutcome& outcome)
{
    tally_.count(outcome.status);
}

void RunProgress::finish()
{
    // Without this test a second call, or one before a bar was drawn, would leave a blank line.
    if (barShown_)
        out_ << '\n';
    barShown_ = false;
}

std::string RunProgress::summary(Clock::time_point now) const
{
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    const double rate = elapsed > 0 ? static_cast<double>(tally_.ended()) / elapsed : 0;
    char figures[80];
    std::snprintf(figures, sizeof figures, " in %.1f s (%.2f workbooks/s)", elapsed, rate);
    std::string line = "Processed " + std::to_string(tally_.done) + ", failed " + std::to_string(tally_.failed) +
                       ", skipped " + std::to_string(tally_.skipped) + figures;
    if (tally_.interrupted > 0)
        line += "; " + std::to_string(tally_.interrupted) + " not processed (interrupted)";
    return line;
}

void RunProgress::drawBar(std::size_t done, const std::string& name)
{
    // Integer division rounds down: 3 of 8 fills 90 / 8 = 11 of the 30 cells. An empty run shows a
    // full bar. done must not exceed total_, or BarWidth - filled would wrap.
    const std::size_t filled = total_ == 0 ? BarWidth : done * BarWidth / total_;
    std::string shownName = name.size() > NameWidth ? name.substr(0, NameWidth - 3) + "..." : name;
    // "\r" erases nothing, so the padding wipes what a longer name left behind.
    shownName.resize(NameWidth, ' ');
    std::string rate =
        RateAndTimeLeft(tally_.ended(), total_, std::chrono::duration<double>(now_() - started_).count());
    // Padded so that a shorter text overwrites a longer one in place, never cut.
    if (rate.size() < RateWidth)
        rate.resize(RateWidth, ' ');
    out_ << "\r[" << std::string(filled, '#') << std::string(BarWidth - filled, '.') << "] " << done << '/' << total_
         << ' ' << rate << ' ' << shownName;
    out_.flush();
    barShown_ = true;
}

} // namespace zarododi::cli
