#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace zarododi::test {

// A fresh folder of its own under the system's temporary folder, removed with everything in it at the end (also
// where a test took away the permission to write or list a subfolder). Names are UTF-8.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& prefix = "zarododi-test");
    // A fresh folder in the parent folder given.
    ScratchFolder(const std::filesystem::path& parent, const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The folder, ending with "/".
    std::string folder() const;
    // The path of a file or folder in it; nothing is made.
    std::string file(const std::string& relative) const;
    // Writes a file of these bytes (its folders made first) and gives its path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    // Makes a folder in it and gives its path.
    std::string makeFolder(const std::string& relative) const;
    // How many entries the folder itself holds.
    std::size_t entries() const;

private:
    std::filesystem::path root_;
};

} // namespace zarododi::test
