#pragma once

// Small helpers shared by the test files.

#include "core/Error.h"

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

} // namespace zarododi::test
