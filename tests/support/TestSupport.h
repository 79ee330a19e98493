#pragma once

// The helpers shared by the test programs: errors, environment variables, scratch folders, whole files and child
// processes.

#include "core/Error.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif

#include <cstdlib>
#include <optional>
#include <string>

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

// Sets an environment variable while it lives (unsets it for no value) and restores the old value afterwards.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    std::optional<std::string> old_;
};

// Points XDG_DATA_HOME at a folder of the test's own while it lives, so that nothing reaches the real home
// folder; restores the old value afterwards.
class ScopedDataHome : public ScopedVariable
{
public:
    explicit ScopedDataHome(const std::string& folder) : ScopedVariable("XDG_DATA_HOME", folder) {}
};

} // namespace zarododi::test
