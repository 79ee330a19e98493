/*
 * Turns a command's raw arguments into positionals and named options according to its spec, and
 * builds the help text from that same spec. Parsing makes two passes: the first only looks for a
 * help request, the second sorts the arguments and raises UsageError at the first mistake, after
 * which the number of positionals is checked. Options are kept as name and value pairs in the
 * order given, repeats included, and the lookups differ only in how they walk that list.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <sstream>

namespace zarododi::cli {

namespace {

// The pointer leads into spec, so it is good only as long as spec lives; null means that the
// command has no such option.
const OptionSpec* findOption(const CommandSpec& spec, const std::string& name)
{
    for (const auto& option : spec.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// An argument that is both optional and repeated comes out as "[NAME...]".
std::string positionalSynopsis(const PositionalSpec& positional)
{
    std::string text = positional.name;
    if (positional.repeated)
        text += "...";
    return positional.optional ? "[" + text + "]" : text;
}

std::string optionSynopsis(const OptionSpec& option)
{
    std::string text = "--" + option.name;
    if (!option.valueName.empty())
        text += " " + option.valueName;
    return text;
}

void appendTable(std::ostringstream& out, const std::vector<std::pair<std::string, std::string>>& rows)
{
    // The widest left cell sets the column, so the subtraction below cannot go under zero. With
    // cells of 4 and 6 characters, the shorter one is followed by 6 - 4 + 3 = 5 spaces.
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    for (const auto& [left, right] : rows)
        out << "  " << left << std::string(width - left.size() + 3, ' ') << right << "\n";
}

} // namespace

bool CommandLine::has(const std::string& name) const
{
    return std::any_of(options_.begin(), options_.end(), [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> CommandLine::value(const std::string& name) const
{
    // Walks backwards so that the last occurrence wins: "--source a --source b" gives b. A flag
    // that was given yields an empty text, not nullopt.
    for (auto it = options_.rbegin(); it != options_.rend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return std::nullopt;
}

std::vector<std::string> CommandLine::flagsInOrder() const
{
    std::vector<std::string> names;
    for (const auto& option : options_)
        names.push_back(option.first);
    return names;
}

std::vector<std::string> CommandLine::values(const std::string& name) const
{
    std::vector<std::string> result;
    for (const auto& [optionName, optionValue] : options_) {
        if (optionName == name)
            result.push_back(optionValue);
    }
    return result;
}

CommandLine ParseCommandLine(const CommandSpec& spec, const std::vector<std::string>& args)
{
    CommandLine line;
    // "--help" asks for help wherever it stands before "--", except as the value of an option ("--macro --help").
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == "--help") {
            line.help_ = true;
            return line;
        }
        // The argument after a value option is skipped because it is that option's value. The form
        // with "=" carries its value itself, so nothing is skipped. Unknown options are passed
        // over here, which lets a later "--help" win over them.
        if (args[i].size() > 2 && args[i].compare(0, 2, "--") == 0 && args[i].find('=') == std::string::npos) {
            const OptionSpec* option = findOption(spec, args[i].substr(2));
            if (option && !option->valueName.empty())
                ++i;
        }
    }

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            line.positionals_.insert(line.positionals_.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     args.end());
            break;
        }
        // A single dash, "-x" and an empty argument all count as positionals, since options are
        // long only.
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
            line.positionals_.push_back(arg);
            continue;
        }
        // Splits at the first "=", so "--source=a=b" has the value "a=b". There "=" stands at
        // index 8, and 8 - 2 gives the 6 letters of the name.
        auto equals = arg.find('=');
        std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionSpec* option = findOption(spec, name);
        if (!option)
            throw UsageError("unknown option '--" + name + "'");
        if (option->valueName.empty()) {
            if (equals != std::string::npos)
                throw UsageError("option '--" + name + "' takes no value");
            line.options_.emplace_back(name, std::string());
        } else if (equals != std::string::npos) {
            line.options_.emplace_back(name, arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, even "--" or "--help", and steps
            // over it. The help pass skips the same argument, so the two have to stay in
            // agreement.
            line.options_.emplace_back(name, args[++i]);
        } else {
            throw UsageError("option '--" + name + "' needs a value");
        }
    }

    // The count of positionals given serves as the index of the first missing one in the message,
    // which needs required arguments to stand before optional ones in the spec. A repeated
    // argument lifts the upper limit.
    std::size_t required = 0;
    bool unlimited = false;
    for (const auto& positional : spec.positionals) {
        if (!positional.optional)
            ++required;
        unlimited = unlimited || positional.repeated;
    }
    if (line.positionals_.size() < required)
        throw UsageError("missing " + spec.positionals[line.positionals_.size()].name);
    if (!unlimited && line.positionals_.size() > spec.positionals.size())
        throw UsageError("unexpected argument '" + line.positionals_[spec.positionals.size()] + "'");
    return line;
}

std::string CommandUsage(const CommandSpec& spec)
{
    std::ostringstream out;
    out << "Usage: " << ProgramName << " " << spec.name;
    for (const auto& positional : spec.positionals)
        out << " " << positionalSynopsis(positional);
    for (const auto& option : spec.options)
        out << " [" << optionSynopsis(option) << "]";
    out << "\n\n" << (spec.description.empty() ? spec.summary : spec.description) << "\n";

    if (!spec.positionals.empty()) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& positional : spec.positionals)
            rows.emplace_back(positional.name, positional.help);
        out << "\nArguments:\n";
        appendTable(out, rows);
    }
    // The parser handles "--help" itself and no spec lists it, so its row is added by hand; the
    // options table therefore has at least one row.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& option : spec.options)
        rows.emplace_back(optionSynopsis(option), option.help);
    rows.emplace_back("--help", "show this help");
    out << "\nOptions:\n";
    appendTable(out, rows);
    return out.str();
}

} // namespace zarododi::cli
