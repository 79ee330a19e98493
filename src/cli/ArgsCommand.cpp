/*
 * Defines the args command, which lets a user check how a parameter string is split without
 * running a macro. The count check comes before parsing, and exceptions from either pass on to the
 * caller.
 */
#include "cli/Commands.h"

#include "automation/MacroArguments.h"

namespace zarododi::cli {

namespace {

int runArgs(const CommandLine& line, std::ostream& out, std::ostream& /*err*/)
{
    CheckMacroArgumentCount(line.positional(0));
    const MacroArgumentList arguments = ParseMacroArguments(line.positional(0));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Variant& argument = arguments[i];
        // An omitted argument has an empty value, so its line ends in a tab: the string "" prints
        // 1, omitted and nothing after the second tab.
        out << i + 1 << '\t' << KindName(argument.kind()) << '\t' << (argument.isOmitted() ? "" : argument.toString())
            << '\n';
    }
    return ExitSuccess;
}

} // namespace

const Command& ArgsCommand()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Command command{
        {"args",
         "show the arguments a parameter string passes to a macro",
         "Shows the arguments that the parameter STRING passes to a macro, one line each:\n"
         "index (from 1), kind (omitted, string, integer or double) and value, separated by tabs.\n"
         "Doubles are written in their shortest exact form (1000, 2.5, 1e+20).\n"
         "Put -- before a STRING that begins with --.",
         {{"STRING", "the parameter string; \"\" gives one omitted argument"}},
         {}},
        runArgs};
    return command;
}

} // namespace zarododi::cli
