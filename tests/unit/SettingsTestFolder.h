#pragma once

// Test helpers for the settings files: a scratch folder that is also the user's data home, and byte access.

#include "support/TestSupport.h"

#include <optional>
#include <string>

namespace zarododi::settingstest {

using test::ReadBytes;
using test::WriteBytes;

// A scratch folder that XDG_DATA_HOME points at for as long as it lives, so nothing reaches the real home folder.
class ScratchFolder : public test::ScratchFolder
{
public:
    ScratchFolder() : test::ScratchFolder("zarododi-settings") { dataHome_.emplace(root().string()); }
    ~ScratchFolder() { dataHome_.reset(); }

private:
    std::optional<test::ScopedDataHome> dataHome_;
};

} // namespace zarododi::settingstest
