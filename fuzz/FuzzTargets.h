#pragma once

// What each fuzz target does with the bytes it is given: hands them to one reader of outside input and checks what
// the reader promises (a result, or the reader's own error carrying a reason; a file written back reads back the
// same). A broken promise raises FuzzFailure; any other exception that escapes is a fault of the reader as well.
// The same functions replay the inputs kept in tests/data/fuzz-regressions in the unit tests.

#include <stdexcept>
#include <string>
#include <vector>

namespace zarododi::fuzz {

class FuzzFailure : public std::logic_error
{
public:
    explicit FuzzFailure(const std::string& what) : std::logic_error(what) {}
};

struct FuzzTarget
{
    const char* name; // also the folder of its kept inputs
    void (*run)(const std::string& bytes);
};

const std::vector<FuzzTarget>& FuzzTargets();

// The target of that name; FuzzFailure when there is none.
const FuzzTarget& FuzzTargetNamed(const std::string& name);

} // namespace zarododi::fuzz
