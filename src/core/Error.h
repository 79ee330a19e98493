#pragma once

#include <stdexcept>
#include <string>

namespace zarododi {

// An error whose text is meant for the user. Front ends show what().
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace zarododi
