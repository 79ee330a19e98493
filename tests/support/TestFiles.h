#pragma once

#include <string>

namespace zarododi::test {

// The bytes of a file (UTF-8 path); empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// Replaces a file (UTF-8 path) with these bytes; its folder must exist.
void WriteBytes(const std::string& path, const std::string& bytes);

// This process's id, to give temporary folders names of their own.
long CurrentProcessId();

} // namespace zarododi::test
