#pragma once

// Test helpers for the settings files: a scratch folder that is also the user's data home, and byte access.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace zarododi::settingstest {

// A fresh folder under the system's temporary folder, removed at the end. XDG_DATA_HOME points at it for
// as long as it lives, so nothing reaches the real home folder.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("zarododi-settings-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
        dataHome_.emplace(path_.string());
    }
    ~ScratchFolder()
    {
        dataHome_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending with "/".
    std::string folder() const { return path_.string() + "/"; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::optional<test::ScopedDataHome> dataHome_;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace zarododi::settingstest
