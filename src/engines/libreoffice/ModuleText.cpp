#include "engines/libreoffice/ModuleText.h"

#include <cctype>

namespace zarododi::lo {

namespace {

// The line without its leading blanks, in lower case.
std::string lowerTrimmed(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    std::string text = line.substr(i);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// True for a line LibreOffice adds in front of an imported module's own text.
bool addedByImport(const std::string& line)
{
    const std::string text = lowerTrimmed(line);
    return text.rfind("rem attribute vba_moduletype=", 0) == 0 ||
           (LineStartsWithKeyword(line, "Option") &&
            (text.find("vbasupport") != std::string::npos || text.find("classmodule") != std::string::npos));
}

} // namespace

std::vector<std::string> EditorLines(const std::string& officeSource)
{
    std::vector<std::string> lines = SplitLines(officeSource);
    std::size_t first = 0;
    while (first < lines.size() && addedByImport(lines[first]))
        ++first;
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
}

} // namespace zarododi::lo
