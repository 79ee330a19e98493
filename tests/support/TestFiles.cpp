/*
 * Reads and writes whole files byte for byte, without line break translation on Windows, and gives
 * the process id on Windows and POSIX.
 */
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace zarododi::test {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream ends with the statement, so it is flushed and closed before the return.
    std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
}

long CurrentProcessId()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

} // namespace zarododi::test
