#pragma once

#include "engines/libreoffice/LibreOfficeEngineOptions.h"
#include "engines/libreoffice/OfficeProcess.h"
#include "engines/libreoffice/ProfileTemplate.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zarododi::lo {

// What one engine shares between its instances: the private profile folders and, when processes are
// reused, the office processes that are free at the moment (up to keptProcesses of them). Instances on several
// threads may acquire and release at once. A profile is used by one process at a time; a
// process that is not handed back is ended, which frees its profile for the next start (a start on an
// existing profile is much faster than one that has to set it up).
class OfficePool
{
public:
    explicit OfficePool(LibreOfficeEngineOptions options);
    ~OfficePool();
    OfficePool(const OfficePool&) = delete;
    OfficePool& operator=(const OfficePool&) = delete;

    // An office process for one user (owned by the calling thread): a free reused one when it still answers,
    // else a new one.
    std::unique_ptr<OfficeProcess> acquire();
    // Takes a process back. With process reuse a running, clean process is kept for the next acquire unless
    // it has served its number of instances, has outgrown the memory limit, or enough processes are kept;
    // otherwise it is ended here.
    void release(std::unique_ptr<OfficeProcess> process, bool clean);

    const LibreOfficeEngineOptions& options() const { return options_; }

private:
    struct Profile
    {
        std::string folder;
        int lockFd = -1;
        bool inUse = false;
    };

    void ensureRoot();                           // under mutex_
    Profile* claimProfile();                     // under mutex_
    void freeProfile(const std::string& folder); // under mutex_
    void prepareProfile(const std::string& folder);
    void endProcess(std::unique_ptr<OfficeProcess> process);
    bool worthKeeping(OfficeProcess& process) const;

    LibreOfficeEngineOptions options_;
    std::string root_;
    bool ownRoot_ = false;
    int rootLockFd_ = -1; // held while the pool owns its temporary root; tells other programs it is in use
    std::mutex mutex_;
    std::vector<std::unique_ptr<Profile>> profiles_;
    std::vector<std::unique_ptr<OfficeProcess>> idle_;
    std::unique_ptr<ProfileTemplate> template_; // made with the root
};

} // namespace zarododi::lo
