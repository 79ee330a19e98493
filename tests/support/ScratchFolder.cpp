/*
 * Makes uniquely named folders for tests and deletes them again. The constructor creates the
 * folder and keeps its path in root_, from which the other methods build theirs; the destructor
 * first opens up the folders below it and then removes the tree. Callers pass and get UTF-8
 * strings, which utf8Path and utf8Text convert to and from filesystem paths.
 */
#include "support/ScratchFolder.h"

#include "support/TestFiles.h"

#include <atomic>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zarododi::test {

namespace fs = std::filesystem;

namespace {

fs::path utf8Path(const std::string& text)
{
    return fs::u8path(text);
}

std::string utf8Text(const fs::path& path)
{
    // u8string gives a std::string in C++17 and a std::u8string in C++20; copying through
    // iterators compiles with both.
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& prefix) : ScratchFolder(fs::temp_directory_path(), prefix) {}

ScratchFolder::ScratchFolder(const fs::path& parent, const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = parent / (prefix + "-" + std::to_string(CurrentProcessId()) + "-" +
                                             std::to_string(++counter) + "-" + std::to_string(seed() % 100000));
        // The result is true only when a folder was made, so a name already in use is passed over
        // and the next counter and random number are tried. Other errors throw at once.
        if (fs::create_directories(candidate)) {
            root_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be made in " + utf8Text(parent));
}

ScratchFolder::~ScratchFolder()
{
    // A subfolder the test made unreadable or unwritable would keep its entries: give the permissions back first.
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ignored;
        // The iterator enters a folder only at the next increment, so permissions given here come
        // in time. Links are skipped because the change would reach their target, perhaps outside
        // the root.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ec);
}

std::string ScratchFolder::folder() const
{
    return utf8Text(root_) + "/";
}

std::string ScratchFolder::file(const std::string& relative) const
{
    return utf8Text(root_ / utf8Path(relative));
}

std::string ScratchFolder::write(const std::string& relative, const std::string& bytes) const
{
    const std::string path = file(relative);
    fs::create_directories(utf8Path(path).parent_path());
    WriteBytes(path, bytes);
    return path;
}

std::string ScratchFolder::makeFolder(const std::string& relative) const
{
    const std::string path = file(relative);
    fs::create_directories(utf8Path(path));
    return path;
}

std::size_t ScratchFolder::entries() const
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(root_), fs::directory_iterator()));
}

} // namespace zarododi::test
