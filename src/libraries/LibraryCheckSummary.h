#pragma once

// What a library's check comes to, in the terms of a migration overview: whether it compiles, the constructs
// the engine refuses, and the Windows classes it creates, provided by the engine or not.

#include "libraries/LibraryCheck.h"

#include <string>
#include <vector>

namespace zarododi {

struct LibraryCheckSummary
{
    bool compiles = true;
    std::vector<std::string> modulesNotCompiling; // "Module1 line 5", or the name alone when no line is known
    int refused = 0;                              // constructs the engine cannot run
    std::vector<std::string> providedClasses;     // each once, in order of first use
    std::vector<std::string> missingClasses;
};

LibraryCheckSummary SummarizeLibraryCheck(const LibraryCheck& check);

} // namespace zarododi
