#pragma once

#include <string>

namespace zarododi::vba {

// One rewrite of a module's text made so that the office compiles it, e.g. {12, "If ... Then: statement: the colon
// after Then dropped"}. Lines count from 1.
struct AdaptationNote
{
    int line;
    std::string text;
};

} // namespace zarododi::vba
