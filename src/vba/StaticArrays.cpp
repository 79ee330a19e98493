/*
 * Moves arrays that a procedure declares as Static to module level, under names that carry the
 * procedure's line number. The first part goes procedure by procedure: it takes the arrays out of
 * their Static statements, remembers their declarations and then renames their uses within the
 * procedure. The second part looks for one place before the first procedure and writes all the
 * declarations there. Lines are changed but not inserted or removed, so the procedures' line
 * indexes stay valid throughout.
 */
#include "vba/StaticArrays.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <map>

namespace zarododi::vba {

namespace {

// An array a Static statement declares: its name and the rest of its declaration.
struct StaticArray
{
    std::string name;
    std::string declaration; // the text after the name: "(1 To 5) As Long"
};

// The text of the line between two tokens of it (both on that line).
std::string textBetween(const std::string& line, const Token& from, const Token& to)
{
    return line.substr(from.position, to.end() - from.position);
}

} // namespace

void DeclareStaticArraysInTheModule(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                    const ProjectConstants& project)
{
    // the Enums whose members bounds may name: the project's and the module's own
    std::vector<std::string> enums = project.names;
    for (const std::string& line : lines) {
        const auto words = CodeWords(line);
        // `w` skips a modifier: in "Public Enum CP" it is 1 and the name is words[2]; in "Enum CP"
        // it is 0 and the name is words[1].
        const std::size_t w = !words.empty() && (SameTextIgnoringCase(words[0].text, "Public") ||
                                                 SameTextIgnoringCase(words[0].text, "Private"))
                                  ? 1
                                  : 0;
        if (words.size() > w + 1 && SameTextIgnoringCase(words[w].text, "Enum"))
            enums.push_back(words[w + 1].text);
    }
    std::vector<std::string> added;
    for (const VbaProcedure& procedure : FindProcedures(lines)) {
        // firstLine counts from 0, so a procedure at index 11 gets "ZzStatic12_". Arrays of the
        // same name in procedures that start on different lines thus stay apart.
        const std::string prefix = "ZzStatic" + std::to_string(procedure.firstLine + 1) + "_";
        std::vector<StaticArray> arrays;
        std::vector<std::string> constants;
        for (std::size_t n = procedure.firstLine + 1; n < procedure.lastLine; ++n) {
            const std::vector<Token> tokens = LexLine(lines[n]);
            // one statement on its line: "Static a() As Long, b As String"
            if (tokens.empty() || std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
                    return t.kind == TokenKind::Separator || t.kind == TokenKind::Continuation;
                }))
                continue;
            if (IsWord(tokens[0], "Const") && tokens.size() > 1)
                constants.push_back(tokens[1].text);
            if (!IsWord(tokens[0], "Static"))
                continue;
            std::size_t end = tokens.size();
            if (tokens.back().kind == TokenKind::Comment)
                --end;
            // the declarations between commas at depth 0
            std::vector<std::pair<std::size_t, std::size_t>> parts;
            // The loop runs one step past the last token to close the final part. In "Static a(1
            // To 2, 3) As Long, b" the comma between 2 and 3 is at depth 1 and does not split, so
            // the parts are [1, 11) and [12, 13).
            int depth = 0;
            std::size_t start = 1;
            for (std::size_t t = 1; t <= end; ++t) {
                if (t < end) {
                    depth += IsSymbol(tokens[t], "(") ? 1 : IsSymbol(tokens[t], ")") ? -1 : 0;
                    if (depth != 0 || !IsSymbol(tokens[t], ","))
                        continue;
                }
                if (t > start)
                    parts.emplace_back(start, t);
                start = t + 1;
            }
            std::vector<std::string> kept;
            std::size_t moved = 0;
            for (const auto& [first, last] : parts) {
                const bool isArray = last > first + 1 && IsSymbol(tokens[first + 1], "(");
                if (!isArray || tokens[first].kind != TokenKind::Word) {
                    kept.push_back(textBetween(lines[n], tokens[first], tokens[last - 1]));
                    continue;
                }
                // A procedure's constant is unknown at module level, where the declaration is
                // going, so an array with such a bound cannot be moved.
                for (std::size_t t = first + 1; t < last; ++t)
                    if (tokens[t].kind == TokenKind::Word &&
                        std::any_of(constants.begin(), constants.end(),
                                    [&](const std::string& c) { return IsWord(tokens[t], c.c_str()); }))
                        throw Error("Line " + std::to_string(n + 1) + ": the Static array " + tokens[first].text +
                                    " cannot keep its elements between calls as Excel keeps them, because its "
                                    "bounds name a constant of its procedure");
                // the office takes no Enum's name before a member in a bound of a module's array ("CP.[_Last]")
                std::string declaration = textBetween(lines[n], tokens[first + 1], tokens[last - 1]);
                // Goes backwards so that an erasure leaves the offsets of earlier tokens right;
                // they count from the opening parenthesis, where `declaration` starts. With CP an
                // Enum, "(1 To CP.[_Last]) As Long" becomes "(1 To [_Last]) As Long".
                for (std::size_t t = last - 1; t-- > first + 1;)
                    if (tokens[t].kind == TokenKind::Word && IsSymbol(tokens[t + 1], ".") &&
                        std::any_of(enums.begin(), enums.end(),
                                    [&](const std::string& e) { return IsWord(tokens[t], e.c_str()); }))
                        declaration.erase(tokens[t].position - tokens[first + 1].position,
                                          tokens[t + 1].end() - tokens[t].position);
                arrays.push_back({tokens[first].text, declaration});
                ++moved;
            }
            if (moved == 0)
                continue;
            std::string statement;
            for (const std::string& declaration : kept)
                statement += (statement.empty() ? "Static " : ", ") + declaration;
            // Indentation and a trailing comment lie outside the replaced range and stay. "Static
            // a(), n As Long" leaves "Static n As Long"; with no other variable `statement` is
            // empty and the line loses its code.
            lines[n].replace(tokens[0].position, tokens[end - 1].end() - tokens[0].position, statement);
            notes.push_back({static_cast<int>(n) + 1, "a Static array declared in the module"});
        }
        if (arrays.empty())
            continue;
        for (const StaticArray& array : arrays)
            added.push_back("Private " + prefix + array.name + array.declaration);
        // the procedure names each array by the module's name for it
        const std::vector<LexedLine> lexed = LexLines(lines);
        // These tokens were read after the Static statements were rewritten, so their positions
        // fit the present text.
        for (std::size_t n = procedure.firstLine + 1; n < procedure.lastLine; ++n) {
            const std::vector<Token>& tokens = lexed[n].tokens;
            bool changed = false;
            // Last token first, because the longer name shifts whatever follows it on the line.
            for (std::size_t t = tokens.size(); t-- > 0;) {
                const Token& token = tokens[t];
                // In "x.a", "d!a" and "f a:=1" the name belongs to another object or to a
                // parameter, not to the array.
                const bool member = t > 0 && (IsSymbol(tokens[t - 1], ".") || IsSymbol(tokens[t - 1], "!"));
                const bool namedArgument = t + 1 < tokens.size() && IsSymbol(tokens[t + 1], ":=");
                if (token.kind != TokenKind::Word || member || namedArgument)
                    continue;
                const auto array = std::find_if(arrays.begin(), arrays.end(), [&](const StaticArray& a) {
                    return SameTextIgnoringCase(a.name, token.text);
                });
                if (array == arrays.end())
                    continue;
                lines[n].replace(token.position, token.text.size(), prefix + array->name);
                changed = true;
            }
            if (changed)
                notes.push_back({static_cast<int>(n) + 1, "a Static array named by the module's name for it"});
        }
    }
    if (added.empty())
        return;
    // The office knows a module's variable only in the procedures after its declaration, and a name in its bounds
    // only when declared before: the declarations go on the last empty line before the first procedure, outside
    // Enum and Type blocks; with bounds of numbers only, else on the module's Option line ("Option Explicit: Private
    // ZzStatic12_a() As Long").
    std::string declarations;
    for (const std::string& declaration : added)
        declarations += (declarations.empty() ? "" : ": ") + declaration;
    const std::vector<VbaProcedure> procedures = FindProcedures(lines);
    const std::size_t firstProcedure = procedures.empty() ? lines.size() : procedures.front().firstLine;
    // firstProcedure stands for "none found". The loop overwrites it at each suitable line, so the
    // last one wins.
    std::size_t empty = firstProcedure;
    bool inBlock = false;
    for (std::size_t n = 0; n < firstProcedure; ++n) {
        const auto words = CodeWords(lines[n]);
        const std::size_t w = !words.empty() && (words[0].text == "Public" || words[0].text == "Private") ? 1 : 0;
        // An empty line after a continued one still belongs to that statement, so it is passed
        // over as well.
        if (words.size() > w &&
            (SameTextIgnoringCase(words[w].text, "Enum") || SameTextIgnoringCase(words[w].text, "Type")))
            inBlock = true;
        else if (words.size() >= 2 && SameTextIgnoringCase(words[0].text, "End") &&
                 (SameTextIgnoringCase(words[1].text, "Enum") || SameTextIgnoringCase(words[1].text, "Type")))
            inBlock = false;
        else if (!inBlock && lines[n].find_first_not_of(" \t") == std::string::npos &&
                 (n == 0 || !ContinuesOnNextLine(lines[n - 1])))
            empty = n;
    }
    // All declarations go on this one line, joined by colons, which keeps the line count.
    if (empty < firstProcedure) {
        lines[empty] = declarations;
        notes.push_back({static_cast<int>(empty) + 1, "the Static arrays of procedures declared in the module"});
        return;
    }
    // Cutting a declaration at its last parenthesis drops the type. "Private ZzStatic12_a(1 To 5)
    // As Long" leaves "(", 1, To and 5 after its first two tokens, and To is the one word allowed;
    // a constant or an Enum member in a bound makes this false.
    const bool numbersOnly = std::none_of(added.begin(), added.end(), [](const std::string& declaration) {
        const std::vector<Token> tokens = LexLine(declaration.substr(0, declaration.rfind(')')));
        return std::any_of(tokens.begin() + 2, tokens.end(),
                           [](const Token& t) { return t.kind == TokenKind::Word && !IsWord(t, "To"); });
    });
    for (std::size_t n = 0; n < firstProcedure && numbersOnly; ++n)
        if (LineStartsWithKeyword(lines[n], "Option") && !ContinuesOnNextLine(lines[n])) {
            // The text goes in before trailing blanks and a comment, where it still counts as
            // code: "Option Explicit ' x" becomes "Option Explicit: Private ZzStatic12_a() As Long
            // ' x".
            std::size_t end = CodeEnd(lines[n]);
            while (end > 0 && IsBlank(lines[n][end - 1]))
                --end;
            lines[n].insert(end, ": " + declarations);
            notes.push_back({static_cast<int>(n) + 1, "the Static arrays of procedures declared in the module"});
            return;
        }
    // The procedures in `lines` already use the new names at this point, so after this Error the
    // text is half rewritten and has to be discarded.
    throw Error("Line " + std::to_string(firstProcedure + 1) +
                ": the Static arrays of the procedures cannot keep their elements between calls as Excel keeps them, "
                "because the module has no empty line before its first procedure" +
                (numbersOnly ? " nor an Option statement" : std::string(" (the bounds name constants)")));
}

} // namespace zarododi::vba
