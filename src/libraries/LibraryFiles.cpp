/*
 * Picks out a folder's library files by their names alone.
 */
#include "libraries/LibraryFiles.h"

#include "core/CollectFiles.h"
#include "core/PathRules.h"

#include <algorithm>
#include <cctype>

namespace zarododi {

namespace {

std::string lowerCase(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool IsLibraryFileName(const std::string& fileName)
{
    const std::string name = lowerCase(fileName);
    // ".xls" may stand anywhere, so "Tools.xlsm" and "Tools.xls.bak" both pass; the size test
    // keeps out a file named just ".izi".
    return name.find(".xls") != std::string::npos ||
           (name.size() > 4 && name.compare(name.size() - 4, 4, LibraryExtension) == 0);
}

std::vector<std::string> ListLibraryFiles(const std::string& libraryFolder)
{
    std::vector<std::string> names;
    for (const auto& file : CollectFiles(libraryFolder, "*", false))
        if (IsLibraryFileName(FileNamePart(file)))
            names.push_back(FileNamePart(file));
    return names;
}

} // namespace zarododi
