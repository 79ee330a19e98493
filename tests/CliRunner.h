#pragma once

// Runs the built zarododi-cli as a child process and collects its exit code and output streams.

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zarododi::test {

using CliResult = ProcessResult;
using StartedCli = StartedProcess;

// Runs zarododi-cli with the arguments, in the test's environment plus the NAME=VALUE entries given.
inline CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
{
    CliResult result = RunProcess(ZARODODI_CLI_PATH, args, environment);
    if (result.exitCode == -1 && result.signal == 0)
        ADD_FAILURE() << "cannot start or wait for " << ZARODODI_CLI_PATH;
    return result;
}

// Starts zarododi-cli with the arguments, in the test's environment plus the NAME=VALUE entries given; its output
// streams go to files in the folder.
inline StartedCli StartCli(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
                           const std::vector<std::string>& environment = {})
{
    StartedCli started = StartProcess(ZARODODI_CLI_PATH, args, outputFolder, environment);
    if (started.pid <= 0)
        ADD_FAILURE() << "cannot start " << ZARODODI_CLI_PATH;
    return started;
}

// Waits for a started zarododi-cli: its exit code, or the signal that ended it.
inline CliResult WaitCli(const StartedCli& started)
{
    return WaitProcess(started);
}

} // namespace zarododi::test
