#pragma once

#include <string>

namespace zarododi {

// An exclusive lock on the settings of a data folder (the lock file "settings.lock" in it), held while the
// object lives: programs that share a data folder change its history lists and options one after the other,
// each reading the files afresh under the lock. Waits for another holder to let go. When the lock file cannot
// be made (the folder is missing or not writable) it holds nothing: writing the settings fails then anyway,
// with the error that names the settings file.
class SettingsLock
{
public:
    explicit SettingsLock(const std::string& dataFolder);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

std::string SettingsLockPath(const std::string& dataFolder);

} // namespace zarododi
