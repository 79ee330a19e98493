/*
 * Names the temporary files of a store and clears away those that earlier, killed stores left in a
 * folder. The process id written into the name is what later tells whether the owner still runs.
 * Cleaning goes from cheap tests to costly ones: name, owner and age select candidates, and only
 * if some remain are the open files of the system gathered to spare those in use. The set of
 * folders already cleaned is shared by all threads under a mutex.
 */
#include "engines/libreoffice/SaveLeftovers.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarododi::lo {

namespace fs = std::filesystem;

namespace {

constexpr const char* OurPrefix = ".zarododi-save-";

// When this program started, as the file clock counts: files made since then may be stores of this run.
const fs::file_time_type ProgramStart = fs::file_time_type::clock::now();

// At least one character must stand between the two ends: "lu1.tmp" passes, "lu.tmp" with its 6
// characters does not.
bool officeLeftoverName(const std::string& name)
{
    return name.size() > 6 && name.rfind("lu", 0) == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// The process id in our temporary file's name; 0 when it holds none (a name of an older version).
pid_t ownerOf(const std::string& name)
{
    // For ".zarododi-save-4242-Ab12Cd" the rest is "4242-Ab12Cd", the dash is at 4, and the digits
    // before it give 4242.
    const std::string rest = name.substr(std::string(OurPrefix).size());
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists under another
// user. An id of 0 counts as gone, which leaves a file without an owner to the tests of age and
// open files.
bool processExists(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The device and inode of every file some process of ours has open (what /proc shows us).
std::set<std::pair<dev_t, ino_t>> openFiles()
{
    std::set<std::pair<dev_t, ino_t>> files;
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            struct stat target
            {
            };
            // stat follows the link to the file itself, so the pair matches whatever path the
            // process opened it by.
            if (::stat(fd.path().c_str(), &target) == 0)
                files.insert({target.st_dev, target.st_ino});
        }
    }
    return files;
}

} // namespace

std::string SaveTemporaryPattern(const std::string& folder)
{
    return (fs::path(folder) / (std::string(OurPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
}

void RemoveLeftoversOfDeadSaves(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        // The folder is marked before it is cleaned and the lock is released at once: a second
        // caller goes on without waiting for the first to finish.
        std::lock_guard lock(mutex);
        if (!cleaned.insert(folder).second)
            return;
    }
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const bool ours = name.rfind(OurPrefix, 0) == 0;
        if (!(ours || officeLeftoverName(name)) || !entry.is_regular_file(ec))
            continue;
        if (ours && (ownerOf(name) == ::getpid() || processExists(ownerOf(name))))
            continue;
        const auto written = fs::last_write_time(entry.path(), ec);
        if (ec || written >= ProgramStart)
            continue;
        candidates.push_back(entry.path());
    }
    if (candidates.empty())
        return;
    const auto open = openFiles();
    for (const auto& path : candidates) {
        struct stat file
        {
        };
        // A candidate that has vanished since the listing fails stat and is skipped; a failed
        // removal is ignored, as ec takes the error.
        if (::stat(path.c_str(), &file) == 0 && !open.count({file.st_dev, file.st_ino}))
            fs::remove(path, ec);
    }
}

} // namespace zarododi::lo
