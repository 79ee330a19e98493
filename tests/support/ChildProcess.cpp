/*
 * Starts a program with its streams redirected to files, then waits for it and reads those files
 * back. Starting and waiting are separate steps joined by StartedProcess, which carries the
 * process id and the two paths, so a caller can do other work while the child runs. The output
 * folder must therefore exist until the wait has returned. A failed start travels as pid -1 and
 * comes out as a default ProcessResult.
 */
#include "support/ChildProcess.h"

#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace zarododi::test {

namespace {

// Cuts at the first '=', so "A=b=c" gives "A"; an entry without '=' is its own name.
std::string nameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

} // namespace

StartedProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& outputFolder, const std::vector<std::string>& environment)
{
    StartedProcess started;
    started.out = outputFolder / "out";
    started.err = outputFolder / "err";

    // By convention the first argument is the program itself, which callers leave out of args.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into the strings of words, which must not be changed or resized from here
    // until the spawn.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The first entry of a name is the one a program sees: the entries given go first, the inherited ones of
    // other names after them.
    std::vector<std::string> entries = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& given : environment)
            replaced = replaced || nameOf(given) == nameOf(entry);
        if (!replaced)
            entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The child carries these out in order before the program runs; the numbers 0, 1 and 2 are its
    // standard input, output and error. Files left from an earlier run are emptied.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program is taken as a path, with no search through PATH. Failure comes as a nonzero
    // return value, and the pid may then hold anything, so it is set to -1 for WaitProcess to
    // recognise.
    if (posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

ProcessResult WaitProcess(const StartedProcess& started)
{
    ProcessResult result;
    // To waitpid, 0 or -1 would mean any child of a group or of this process, so a failed start
    // must not reach it.
    if (started.pid <= 0)
        return result;
    int status = 0;
    pid_t waited;
    // A signal handled by this process can interrupt the wait while the child still runs; only
    // then is it repeated.
    do
        waited = waitpid(started.pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != started.pid)
        return result;
    // The status holds either an exit code or a signal: exit(3) gives 3 and 0, a kill by SIGKILL
    // gives -1 and 9.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = ReadBytes(started.out.string());
    result.err = ReadBytes(started.err.string());
    return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment)
{
    // Declared first, so the folder outlives the whole return expression, in which WaitProcess
    // reads the files.
    const ScratchFolder output("zarododi-process-output");
    return WaitProcess(StartProcess(program, args, output.root(), environment));
}

} // namespace zarododi::test
