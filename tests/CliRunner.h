#pragma once

// Runs the built zarododi-cli as a child process and collects its exit code and output streams.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zarododi::test {

struct CliResult
{
    int exitCode = -1; // -1 when the program did not exit of its own (see signal)
    int signal = 0;    // the signal that ended it
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs zarododi-cli with the arguments, in the test's environment; its output streams go to files in a
// temporary folder.
inline CliResult RunCli(const std::vector<std::string>& args)
{
    namespace fs = std::filesystem;
    auto folder = fs::temp_directory_path() / ("zarododi-cli-output-" + std::to_string(getpid()));
    fs::create_directories(folder);
    auto outPath = folder / "out", errPath = folder / "err";

    std::vector<std::string> words{ZARODODI_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, ZARODODI_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    CliResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << ZARODODI_CLI_PATH;
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWhole(outPath);
    result.err = ReadWhole(errPath);
    return result;
}

// A zarododi-cli started in the background, its output streams going to files in its folder.
struct StartedCli
{
    pid_t pid = -1;
    std::filesystem::path out, err;
};

// Starts zarododi-cli with the arguments, in the test's environment plus the NAME=VALUE entries given.
inline StartedCli StartCli(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
                           const std::vector<std::string>& extraEnvironment = {})
{
    StartedCli started;
    started.out = outputFolder / "out";
    started.err = outputFolder / "err";
    std::vector<std::string> words{ZARODODI_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&started.pid, ZARODODI_CLI_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << ZARODODI_CLI_PATH;
        started.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for a started zarododi-cli: its exit code, or the signal that ended it.
inline CliResult WaitCli(const StartedCli& started)
{
    CliResult result;
    int status = 0;
    if (started.pid <= 0 || waitpid(started.pid, &status, 0) != started.pid)
        return result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = ReadWhole(started.out);
    result.err = ReadWhole(started.err);
    return result;
}

} // namespace zarododi::test
