/*
 * Replaces the names of class Enum members in one module's lines by their numbers. The lines are
 * lexed once; for each class the tokens of a line are walked, looked up among the class's members
 * and cut out of the text by position. A bare name the module declares for itself keeps its own
 * meaning, which is decided over the whole module, without regard to procedures. No line is added
 * or removed, so the line numbers in the notes fit the rewritten module too.
 */
#include "vba/ClassEnumMembers.h"

#include "core/PathRules.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace zarododi::vba {

namespace {

// True when the module gives the name a meaning of its own: it declares a variable, constant, parameter, procedure,
// Enum or Enum member of it.
bool declaredIn(const std::vector<LexedLine>& lexed, const std::string& name)
{
    bool inEnum = false;
    for (const LexedLine& line : lexed) {
        const std::vector<Token>& tokens = line.tokens;
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            // Holds from an Enum line to its End Enum; in between, a name that opens a line is a
            // member being declared.
            if (IsWord(tokens[t], "Enum"))
                inEnum = t == 0 || !IsWord(tokens[t - 1], "End");
            if (!IsWord(tokens[t], name.c_str()) || (t > 0 && IsSymbol(tokens[t - 1], ".")))
                continue;
            const bool declaring =
                (t > 0 && IsAnyWord(tokens[t - 1],
                                    {"Dim", "Const", "Private", "Public", "Global", "Static", "Sub", "Function", "Get",
                                     "Let", "Set", "ByVal", "ByRef", "Optional", "ParamArray", "Enum", "Type"})) ||
                (t + 1 < tokens.size() && IsWord(tokens[t + 1], "As")) || (inEnum && t == 0);
            if (declaring)
                return true;
        }
    }
    return false;
}

bool namedLike(const std::vector<std::string>& names, const Token& token)
{
    return token.kind == TokenKind::Word && std::any_of(names.begin(), names.end(), [&](const std::string& n) {
               return SameTextIgnoringCase(n, token.text);
           });
}

std::optional<long long> valueOf(const ProjectClass& c, const std::string& member)
{
    for (const auto& [name, value] : c.enumMembers)
        if (SameTextIgnoringCase(name, member))
            return value;
    return std::nullopt;
}

std::string numberText(long long value)
{
    // The parentheses keep a negative value one operand: with -1, "2-Member" becomes "2-(-1)" and
    // not "2--1".
    return value < 0 ? "(" + std::to_string(value) + ")" : std::to_string(value);
}

} // namespace

void WriteClassEnumMembersAsNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                    const std::vector<ProjectClass>& classes, const std::string& module)
{
    const std::vector<LexedLine> lexed = LexLines(lines);
    // A module that has an Enum named like one of the class's is passed over for that class as a
    // whole. The class's own module is exempt, since it necessarily declares them.
    for (const ProjectClass& c : classes) {
        if (c.enumMembers.empty())
            continue;
        // the class itself names them qualified too: the office does not find them so inside the class either
        if (!SameTextIgnoringCase(c.name, module) &&
            std::any_of(c.enums.begin(), c.enums.end(), [&](const std::string& e) { return declaredIn(lexed, e); }))
            continue;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (lexed[n].directive)
                continue;
            const std::vector<Token>& tokens = lexed[n].tokens;
            std::string line = lines[n];
            bool changed = false;
            // right to left, so that the positions of the tokens stay valid
            for (std::size_t t = tokens.size(); t-- > 0;) {
                const Token& member = tokens[t];
                const std::optional<long long> value =
                    member.kind == TokenKind::Word ? valueOf(c, member.text) : std::nullopt;
                // Before ":=" the name is that of an argument, and before "." it is an object
                // whose member is read; a number would fit in neither place.
                if (!value ||
                    (t + 1 < tokens.size() && (IsSymbol(tokens[t + 1], ":=") || IsSymbol(tokens[t + 1], "."))))
                    continue;
                std::size_t from = member.position;
                if (t > 0 && IsSymbol(tokens[t - 1], ".")) {
                    // Enum.Member, not a member of another object
                    const bool enumQualified =
                        t >= 2 && namedLike(c.enums, tokens[t - 2]) && !(t >= 3 && IsSymbol(tokens[t - 3], "."));
                    if (!enumQualified)
                        continue;
                    from = tokens[t - 2].position;
                    // Steps over the Enum's name too, so that it is not looked up as a member
                    // itself; the walk goes on with the token before it.
                    t -= 2;
                } else if (declaredIn(lexed, member.text)) {
                    // In the class's own module a bare member ends here, because its Enum block
                    // declares it. That also keeps the block's lines, such as "TextCompare = 1",
                    // from becoming "1 = 1".
                    continue;
                }
                line.replace(from, member.end() - from, numberText(*value));
                changed = true;
            }
            if (changed) {
                lines[n] = line;
                notes.push_back({static_cast<int>(n) + 1, "a member of a class's Enum written as its value"});
            }
        }
    }
}

} // namespace zarododi::vba
