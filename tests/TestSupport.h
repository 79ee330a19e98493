#pragma once

// Small helpers shared by the test files.

#include "core/Error.h"

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace zarododi::test {

// The text of the Error the work raises; "(no error)" when it raises none.
template <typename Work> std::string ErrorText(Work&& work)
{
    try {
        work();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// This process's id, to give temporary folders names of their own.
inline long CurrentProcessId()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

// Points XDG_DATA_HOME at a folder of the test's own while it lives, so that nothing reaches the real home
// folder; restores the old value afterwards.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const std::string& folder)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            old_ = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (old_)
            setenv("XDG_DATA_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace zarododi::test
