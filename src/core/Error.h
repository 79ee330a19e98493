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

// An error's text as an error box or a run's failure message shows it: "." is added when the last character sorts
// after ".".
inline std::string DefaultErrorText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace zarododi
