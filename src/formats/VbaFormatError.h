#pragma once

// The failure of the VBA project readers on data they cannot take apart. It carries only the reason; the
// project reader turns it into an Error that names the file.

#include <stdexcept>
#include <string>

namespace zarododi::formats {

class VbaFormatError : public std::runtime_error
{
public:
    explicit VbaFormatError(const std::string& reason) : std::runtime_error(reason) {}
};

} // namespace zarododi::formats
