#pragma once

// Runs programs as child processes, their output streams collected in files.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zarododi::test {

struct ProcessResult
{
    int exitCode = -1; // -1 when the program did not exit of its own (see signal) or could not be started
    int signal = 0;    // the signal that ended it
    std::string out;
    std::string err;
};

// A program started in the background, its output streams going to files.
struct StartedProcess
{
    pid_t pid = -1; // -1 when it could not be started
    std::filesystem::path out, err;
};

// Starts the program with the arguments (not naming the program itself), standard input from /dev/null, output
// and error streams into files "out" and "err" of the folder, in this process's environment with the NAME=VALUE
// entries given added or replacing those of the same name.
StartedProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& outputFolder,
                            const std::vector<std::string>& environment = {});

// Waits for a started program to end: its exit code or the signal that ended it, and what it wrote.
ProcessResult WaitProcess(const StartedProcess& started);

// Starts the program and waits for it, its output in a scratch folder of its own.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

} // namespace zarododi::test
