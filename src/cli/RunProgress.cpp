#include "cli/RunProgress.h"

#include "core/PathRules.h"

#include <string>

namespace zarododi::cli {

namespace {
constexpr std::size_t BarWidth = 30;
constexpr std::size_t NameWidth = 40;
} // namespace

void RunProgress::runStarted(std::size_t total)
{
    total_ = total;
}

void RunProgress::workbookStarted(std::size_t index, const WorkItem& item)
{
    if (terminal_)
        drawBar(index, FileNamePart(item.source));
}

void RunProgress::workbookFinished(std::size_t index, const WorkItem& item)
{
    if (terminal_) {
        drawBar(index + 1, FileNamePart(item.source));
        return;
    }
    out_ << '[' << index + 1 << '/' << total_ << "] " << item.source << " -> " << item.target << '\n';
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

void RunProgress::finish()
{
    if (barShown_)
        out_ << '\n';
    barShown_ = false;
}

void RunProgress::drawBar(std::size_t done, const std::string& name)
{
    const std::size_t filled = total_ == 0 ? BarWidth : done * BarWidth / total_;
    std::string shownName = name.size() > NameWidth ? name.substr(0, NameWidth - 3) + "..." : name;
    shownName.resize(NameWidth, ' ');
    out_ << "\r[" << std::string(filled, '#') << std::string(BarWidth - filled, '.') << "] " << done << '/' << total_
         << ' ' << shownName;
    out_.flush();
    barShown_ = true;
}

} // namespace zarododi::cli
