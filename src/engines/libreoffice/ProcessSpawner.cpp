/*
 * Starts programs as child processes, all forked from one thread that never ends.
 * SpawnChildProcess queues a task and blocks on its future; the thread runs forkChild, and the pid
 * or the Error comes back through that future. The argument and environment arrays are built
 * before the fork, because the child of a threaded process may find the heap locked by a thread it
 * does not have.
 */
#include "engines/libreoffice/ProcessSpawner.h"

#include "core/Error.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace zarododi::lo {

namespace {

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void execChild(pid_t parent, const char* program, char* const* argv, char* const* envp)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the parent ended before the death signal was armed
        ::_exit(127);
    ::setpgid(0, 0);
    // The signal mask and ignored signals survive exec, so the program would otherwise start with
    // whatever the forking thread had blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
#endif
    {
        // Reached when close_range is not there or fails. A limit of 1024 closes 3 to 1023; an
        // unknown limit (-1) or a huge one gives 65536, which bounds the number of calls.
        const long max = ::sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
            ::close(static_cast<int>(fd));
    }
    ::execve(program, argv, envp);
    ::_exit(127);
}

// Our environment with the given entries added or replacing ours of the same name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name keeps its '=', so a change "HOME=/x" replaces "HOME=/root" but leaves
        // "HOMEDIR=/y" alone.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const auto& change : changes)
            replaced = replaced || change.compare(0, name.size(), name) == 0;
        if (!replaced)
            result.push_back(text);
    }
    result.insert(result.end(), changes.begin(), changes.end());
    return result;
}

pid_t forkChild(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment)
{
    std::vector<std::string> variables = childEnvironment(environment);
    // These pointers lead into the strings of variables, which must not change between here and
    // the fork; the same holds for argv and all.
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::vector<std::string> all;
    all.push_back(program);
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A failed exec shows only as exit code 127 of the child, so a program that is missing or not
    // executable is caught here, where it can still raise an Error.
    if (::access(program.c_str(), X_OK) != 0)
        throw Error("The office program '" + program + "' cannot be run: " + std::strerror(errno));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw Error(std::string("The office process could not be started: ") + std::strerror(errno));
    if (pid == 0)
        execChild(parent, all[0].c_str(), argv.data(), envp.data());
    ::setpgid(pid, pid); // also from this side, so that the group exists before anyone signals it
    return pid;
}

// The thread all children are forked from. Never ends and is never destroyed.
class SpawnerThread
{
public:
    SpawnerThread() : thread_([this] { loop(); }) { thread_.detach(); }

    pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment)
    {
        // Capturing by reference works because this call does not return before result.get() has
        // the outcome; get() also rethrows an Error from forkChild in the caller's thread.
        std::packaged_task<pid_t()> task([&] { return forkChild(program, arguments, environment); });
        auto result = task.get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
        return result.get();
    }

private:
    void loop()
    {
        for (;;) {
            std::packaged_task<pid_t()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs without the lock, so others can queue meanwhile. An exception goes into the
            // future and does not end the loop.
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<pid_t()>> queue_;
    // Declared last, so that the mutex, the condition and the queue exist before the loop starts
    // using them.
    std::thread thread_;
};

} // namespace

pid_t SpawnChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment)
{
    static SpawnerThread* spawner = new SpawnerThread(); // leaked on purpose, see above
    return spawner->spawn(program, arguments, environment);
}

} // namespace zarododi::lo
