/*
 * Hands out running offices, each on a locked profile folder, and takes them back to be reused or
 * ended. Acquiring pops an idle process or claims a profile and starts an office on it; releasing
 * makes the process idle again or ends it, which frees its profile. The root folder and the
 * profile template are made at the first claim. File locks keep other programs off the profiles
 * and temporary roots, while mutex_ guards the lists between threads and is not held during the
 * slow starting and ending of offices.
 */
#include "engines/libreoffice/OfficePool.h"

#include "core/Error.h"
#include "engines/libreoffice/ProfileSettings.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarododi::lo {

namespace fs = std::filesystem;

namespace {

constexpr const char* TemporaryRootPrefix = "zarododi-office-";
constexpr const char* RootLockName = "owner.lock";

// Takes the lock that marks a temporary root as in use; -1 when another program holds it.
int lockRoot(const fs::path& root)
{
    // O_CLOEXEC matters: an flock lives as long as any copy of its descriptor, so an office that
    // inherited this one would keep the root locked after its owner is gone.
    const int fd = ::open((root / RootLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the temporary roots that programs killed before they could clean up left behind: those whose owner
// lock is free. A root without a lock file is left alone while it is young (its owner may be making it now).
void removeAbandonedRoots(const fs::path& temporaryFolder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temporaryFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(TemporaryRootPrefix, 0) != 0 || !entry.is_directory(ec))
            continue;
        const fs::path lockFile = entry.path() / RootLockName;
        if (!fs::exists(lockFile, ec)) {
            // Covers the gap between mkdtemp and lockRoot in makeTemporaryRoot, when a live root
            // has no lock file yet. A folder whose age can't be read is left alone too.
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(entry.path(), ec);
            if (ec || age < std::chrono::hours(1))
                continue;
        }
        const int fd = lockRoot(entry.path());
        if (fd < 0)
            continue;
        // The lock is held until the folder is gone, so two programs cleaning up at once don't
        // both work on it.
        fs::remove_all(entry.path(), ec);
        ::close(fd);
    }
}

std::string makeTemporaryRoot(int& lockFd)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string temporaryFolder = tmp && *tmp ? std::string(tmp) : std::string("/tmp");
    removeAbandonedRoots(temporaryFolder);
    std::string pattern = temporaryFolder + "/" + TemporaryRootPrefix + "XXXXXX";
    // mkdtemp replaces the X's in place, so pattern is the real path of the new folder from here
    // on.
    if (!::mkdtemp(pattern.data()))
        throw Error("No folder for the office profiles could be made in the temporary folder: " +
                    std::string(std::strerror(errno)));
    lockFd = lockRoot(pattern);
    return pattern;
}

} // namespace

OfficePool::OfficePool(LibreOfficeEngineOptions options) : options_(std::move(options)) {}

void OfficePool::ensureRoot()
{
    // A set root_ marks the work as done. When making the folder throws, root_ is still empty and
    // the next claim tries again.
    if (!root_.empty())
        return;
    if (options_.profileRoot.empty()) {
        root_ = makeTemporaryRoot(rootLockFd_);
        ownRoot_ = true;
    } else {
        std::error_code ec;
        fs::create_directories(options_.profileRoot, ec);
        if (ec)
            throw Error("The office profile folder '" + options_.profileRoot + "' could not be made: " + ec.message());
        root_ = options_.profileRoot;
    }
    template_ = std::make_unique<ProfileTemplate>((fs::path(root_) / "zarododi-profile-template").string());
}

void OfficePool::prepareProfile(const std::string& folder)
{
    std::error_code ec;
    // Runs without mutex_: the caller has claimed the folder, so no other thread of the pool
    // touches it.
    if (fs::exists(fs::path(folder) / "user" / "registrymodifications.xcu", ec))
        return; // used before
    if (!template_->copyTo(folder))
        PrepareProfileFolder(folder);
}

OfficePool::~OfficePool()
{
    // Each office takes a while to end: they end side by side.
    std::vector<std::thread> enders;
    for (auto& process : idle_) {
        try {
            // The reference into idle_ stays valid because the list isn't changed before every
            // thread has been joined.
            enders.emplace_back([&process] { process->end(); });
        } catch (const std::system_error&) {
            process->end(); // no thread to spare: this one ends it
        }
    }
    for (auto& ender : enders)
        ender.join();
    idle_.clear();
    // The profile locks go only after the offices have ended; earlier, another program could start
    // an office on a profile still in use.
    for (auto& profile : profiles_)
        if (profile->lockFd >= 0)
            ::close(profile->lockFd);
    // A root given in the options is kept with its profiles for later runs; only a temporary one
    // is removed, while its lock is still held.
    if (ownRoot_ && !root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    if (rootLockFd_ >= 0)
        ::close(rootLockFd_);
}

OfficePool::Profile* OfficePool::claimProfile()
{
    ensureRoot();
    for (auto& profile : profiles_)
        if (!profile->inUse) {
            profile->inUse = true;
            return profile.get();
        }
    // A new folder. Another program of ours may use the same root: a lock on a file beside each profile
    // keeps two offices off one profile, and goes away by itself when its holder ends.
    for (int n = 1;; ++n) {
        // Takes the lowest number nobody holds: with 1 and 2 in use here and 3 locked by another
        // program, the result is profile 4.
        const std::string folder = (fs::path(root_) / ("zarododi-profile-" + std::to_string(n))).string();
        bool known = false;
        for (auto& profile : profiles_)
            known = known || profile->folder == folder;
        if (known)
            continue;
        const std::string lockPath = folder + ".lock";
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw Error("The office profile folder '" + folder + "' cannot be used: " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            // Tested only after a failed lock, so numbers up to 1001 are tried before giving up.
            if (n > 1000)
                throw Error("No free office profile folder in '" + root_ + "'");
            continue;
        }
        auto profile = std::make_unique<Profile>();
        profile->folder = folder;
        profile->lockFd = fd;
        profile->inUse = true;
        profiles_.push_back(std::move(profile));
        return profiles_.back().get();
    }
}

void OfficePool::freeProfile(const std::string& folder)
{
    // The lock file stays locked and the entry stays listed, so claimProfile can hand the same
    // folder out again without a new lock.
    for (auto& profile : profiles_)
        if (profile->folder == folder)
            profile->inUse = false;
}

std::unique_ptr<OfficeProcess> OfficePool::acquire()
{
    std::unique_ptr<OfficeProcess> stale;
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            // The process released last is taken first.
            stale = std::move(idle_.back());
            idle_.pop_back();
        } else {
            folder = claimProfile()->folder;
        }
    }
    if (stale) {
        stale->setOwner(std::this_thread::get_id());
        if (stale->responsive())
            return stale;
        // the kept process has died: reap it and start afresh on its profile
        folder = stale->profileFolder();
        stale->end();
    }
    try {
        prepareProfile(folder);
        return std::make_unique<OfficeProcess>(folder, options_.connectTimeoutSeconds);
    } catch (...) {
        // Without this a failed start would leave the profile marked in use for the rest of the
        // pool's life.
        std::lock_guard lock(mutex_);
        freeProfile(folder);
        throw;
    }
}

void OfficePool::release(std::unique_ptr<OfficeProcess> process, bool clean)
{
    if (!process)
        return;
    ++process->served;
    if (options_.reuseProcess && clean && process->running() && worthKeeping(*process)) {
        // Done before the process joins idle_: from then on another thread may acquire it and set
        // itself as owner.
        process->setOwner(std::thread::id());
        std::lock_guard lock(mutex_);
        // When the list is full, process has not been moved from, and the lock ends with this
        // block, so endProcess below can take mutex_ itself.
        if (idle_.size() < options_.keptProcesses) {
            idle_.push_back(std::move(process));
            return;
        }
    }
    endProcess(std::move(process));
}

bool OfficePool::worthKeeping(OfficeProcess& process) const
{
    // release has already counted the instance just finished: with a limit of 3, the third release
    // ends the process. 0 means no limit, here and for the memory.
    if (options_.instancesPerProcess > 0 && process.served >= options_.instancesPerProcess)
        return false;
    // The limit is in MiB and the reading in KiB: 500 allows 512000 KiB. An unreadable size counts
    // as 0 and so never ends the process.
    if (options_.processMemoryLimitMiB > 0 && process.residentKiB() > options_.processMemoryLimitMiB * 1024)
        return false;
    return true;
}

void OfficePool::endProcess(std::unique_ptr<OfficeProcess> process)
{
    const std::string folder = process->profileFolder();
    process->end();
    // Destroyed before the profile is freed, because the destructor runs end() again, which clears
    // the temporary folder beside the profile; another thread's new office could be using it by
    // then.
    process.reset();
    std::lock_guard lock(mutex_);
    freeProfile(folder);
}

} // namespace zarododi::lo
