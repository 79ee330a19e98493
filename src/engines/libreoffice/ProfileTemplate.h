#pragma once

#include <mutex>
#include <string>

namespace zarododi::lo {

// A profile folder that is set up once and copied into every new profile of a pool.
//
// An office that starts on an empty profile and accepts connections sets the profile up, then exits and wants
// to be started again: every new profile costs a second start. A short start that only sets the profile up and
// ends does not ask for that, and a copy of the profile it leaves starts at once. The template is made at the
// first copy; several programs sharing a root make it once between them (a lock beside the folder).
class ProfileTemplate
{
public:
    explicit ProfileTemplate(std::string folder);

    // Copies the template into profileFolder (an empty profile), setting the template up first when it is not.
    // False when no template can be made: the caller then prepares the profile from scratch.
    bool copyTo(const std::string& profileFolder);

private:
    bool ensure(); // under mutex_

    enum class State { Unknown, Ready, Failed };

    std::string folder_;
    std::mutex mutex_;
    State state_ = State::Unknown;
};

} // namespace zarododi::lo
