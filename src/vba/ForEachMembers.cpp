/*
 * Wraps the late-bound object of a For Each over one of its members in an IIf call, gathering the
 * name tokens first and changing the lines afterwards.
 */
#include "vba/ForEachMembers.h"

#include "vba/DeclaredNames.h"
#include "vba/VbaLexer.h"

#include <algorithm>

namespace zarododi::vba {

void ReachForEachMembersThroughAFunction(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    DeclaredNames names;
    struct Change
    {
        Token name;
    };
    std::vector<Change> changes;
    for (const Statement& tokens : LogicalStatements(lines)) {
        // Declarations feed `names` as the statements pass, so a loop is judged by what was
        // declared before it.
        if (FollowDeclarations(names, tokens))
            continue;
        // For Each X In NAME . Member
        if (tokens.size() < 7 || !IsWord(tokens[0], "For") || !IsWord(tokens[1], "Each") || !IsWord(tokens[3], "In") ||
            tokens[4].kind != TokenKind::Word || !IsSymbol(tokens[5], ".") || !names.lateBound(tokens[4].text))
            continue;
        changes.push_back({tokens[4]});
    }
    // Within a line the rightmost name comes first, so that a replacement doesn't shift positions
    // still to be used.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.name.line != b.name.line ? a.name.line < b.name.line : a.name.position > b.name.position;
    });
    for (const Change& change : changes) {
        std::string& line = lines[change.name.line];
        const std::string name = line.substr(change.name.position, change.name.length);
        line.replace(change.name.position, change.name.length, "IIf(True, " + name + ", Nothing)");
        notes.push_back({static_cast<int>(change.name.line) + 1,
                         "the object of For Each reached through a function, as the office takes it"});
    }
}

} // namespace zarododi::vba
