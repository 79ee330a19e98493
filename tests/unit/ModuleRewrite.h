#pragma once

// A module's text put through one rewrite of the loaded copy and joined again, a line feed after each line.

#include "vba/AdaptationNote.h"
#include "vba/VbaLexer.h"

#include <string>
#include <vector>

namespace zarododi::test {

template <class Rewrite> std::string RewrittenText(const std::string& source, Rewrite&& rewrite)
{
    std::vector<std::string> lines = SplitLines(source);
    std::vector<vba::AdaptationNote> notes;
    rewrite(lines, notes);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace zarododi::test
