#pragma once

#include "core/Error.h"
#include "job/ExitCodes.h"

#include <optional>
#include <string>
#include <vector>

namespace zarododi::cli {

inline constexpr const char* ProgramName = "zarododi-cli";

// A positional argument of a command, e.g. ROOT.
struct PositionalSpec
{
    std::string name;
    std::string help;
    bool optional = false;
    bool repeated = false; // only the last positional: takes every remaining argument
};

// An option of a command: a flag ("--subfolders") or, when valueName is set, an option that takes a value
// ("--library PATH" or "--library=PATH").
struct OptionSpec
{
    std::string name; // without the leading "--"
    std::string valueName;
    std::string help;
};

// What a command accepts and how its help describes it.
struct CommandSpec
{
    std::string name;
    std::string summary; // one line, shown in the program's list of commands
    std::string description;
    std::vector<PositionalSpec> positionals;
    std::vector<OptionSpec> options;
};

// A wrong command line; the text says what is wrong, without the program name.
class UsageError : public Error
{
public:
    using Error::Error;
};

// A command's arguments after parsing.
class CommandLine
{
public:
    bool helpRequested() const { return help_; }
    std::size_t positionalCount() const { return positionals_.size(); }
    const std::string& positional(std::size_t index) const { return positionals_.at(index); }
    const std::vector<std::string>& positionals() const { return positionals_; }
    // True when the flag or option was given at least once.
    bool has(const std::string& name) const;
    // The value of the option's last occurrence.
    std::optional<std::string> value(const std::string& name) const;
    // The values of every occurrence, in order.
    std::vector<std::string> values(const std::string& name) const;
    // The names of the options given, in the order given (for switches such as --xls / --no-xls).
    std::vector<std::string> flagsInOrder() const;

private:
    friend CommandLine ParseCommandLine(const CommandSpec& spec, const std::vector<std::string>& args);
    bool help_ = false;
    std::vector<std::string> positionals_;
    std::vector<std::pair<std::string, std::string>> options_;
};

// Parses a command's arguments (those after the command name). Options are long only and may stand anywhere;
// "--" ends them, so a positional that begins with "--" follows it. "--help" anywhere before "--" asks for
// help and wins over any other mistake. Raises UsageError.
CommandLine ParseCommandLine(const CommandSpec& spec, const std::vector<std::string>& args);

// The command's help text: usage line, description, arguments and options.
std::string CommandUsage(const CommandSpec& spec);

} // namespace zarododi::cli
