/*
 * Holds an exclusive lock on a file in the data folder from construction to destruction, so that
 * programs taking it change the settings in turn. The constructor waits while another holder has
 * the lock. When the file cannot be opened or locked, it raises no error and the caller goes on
 * without the lock.
 */
#include "settings/SettingsLock.h"

#include "core/PathRules.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zarododi {

std::string SettingsLockPath(const std::string& dataFolder)
{
    return dataFolder + "settings.lock";
}

#ifdef _WIN32

SettingsLock::SettingsLock(const std::string& dataFolder)
{
    // The sharing flags let other holders open the file and wait at the lock instead of failing
    // here.
    HANDLE file = CreateFileW(PathFromUtf8(SettingsLockPath(dataFolder)).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        CloseHandle(file);
        return;
    }
    handle_ = file;
}

SettingsLock::~SettingsLock()
{
    if (!handle_)
        return;
    // The range must match the one locked: one byte from offset 0.
    OVERLAPPED whole{};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &whole);
    CloseHandle(static_cast<HANDLE>(handle_));
}

#else

SettingsLock::SettingsLock(const std::string& dataFolder)
{
    // flock belongs to this open file, so two objects of one process exclude each other as two processes do.
    const int fd = ::open(SettingsLockPath(dataFolder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    int locked;
    // A signal can interrupt the wait, which is no failure, so the call is repeated.
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SettingsLock::~SettingsLock()
{
    if (fd_ >= 0)
        ::close(fd_); // lets go of the lock
}

#endif

} // namespace zarododi
