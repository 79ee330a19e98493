#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace zarododi::lo {

// Starts a program as a child of this process that is killed when this process ends, however it ends.
// The child runs in its own process group (a Ctrl+C at the terminal does not reach it), with its standard
// streams on /dev/null and no other descriptors of ours. All children are forked from one thread that
// lives as long as the process, since the kernel sends the parent-death signal when the forking thread
// ends. The child gets our environment with the "NAME=value" entries of environment added or replacing ours.
// Raises Error when the program cannot be started.
pid_t SpawnChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {});

} // namespace zarododi::lo
