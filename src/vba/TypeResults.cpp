/*
 * Gives a function that fills a user-defined result through its own name a local variable to fill
 * instead. Headings are parsed for their result type, which must be a Type known to the module or
 * the project. A first pass over the body decides whether the function needs the change, and a
 * second records edits by line. The edits are applied together at the end, because their positions
 * refer to the unchanged text.
 */
#include "vba/TypeResults.h"

#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <optional>

namespace zarododi::vba {

namespace {

// The result's type of a Function or Property Get declaration: the text after the parameters' "As"; nothing for a
// Sub, a Let or Set, an untyped result or one of a plain or object type.
std::optional<std::string> typeResult(const Statement& statement, std::string& name)
{
    std::size_t t = 0;
    while (t < statement.size() && IsAnyWord(statement[t], {"Public", "Private", "Friend", "Static"}))
        ++t;
    if (t + 1 >= statement.size())
        return std::nullopt;
    if (IsWord(statement[t], "Property")) {
        if (!IsWord(statement[t + 1], "Get"))
            return std::nullopt;
        ++t;
    } else if (!IsWord(statement[t], "Function")) {
        return std::nullopt;
    }
    // The name is stored before the type is checked, so it means something to the caller only when
    // a type is returned.
    name = statement[t + 1].text;
    std::size_t close = t + 2;
    int depth = 0;
    // Finds the ")" that closes the parameter list. In "(a() As Long) As T" the depth runs 1, 2, 1
    // and reaches 0 only at the last parenthesis, so those of an array parameter do not end it.
    for (; close < statement.size(); ++close) {
        depth += IsSymbol(statement[close], "(") ? 1 : IsSymbol(statement[close], ")") ? -1 : 0;
        if (depth == 0)
            break;
    }
    if (close + 2 >= statement.size() || !IsWord(statement[close + 1], "As"))
        return std::nullopt;
    // Only built-in types are ruled out here. A class or an Enum still passes and is dropped by
    // the caller's comparison with the known Types.
    const Token& type = statement[close + 2];
    if (type.kind != TokenKind::Word ||
        IsAnyWord(type, {"Variant", "Object", "String", "Long", "Integer", "Byte", "Boolean", "Double", "Single",
                         "Currency", "Date", "LongLong", "LongPtr", "Decimal", "Collection"}))
        return std::nullopt;
    // Keeps a qualified name such as "Module1.T" whole, since the local is declared with it.
    std::string text = type.text;
    for (std::size_t k = close + 3; k + 1 < statement.size() && IsSymbol(statement[k], "."); k += 2)
        text += "." + statement[k + 1].text;
    if (close + 3 < statement.size() && IsSymbol(statement.back(), ")"))
        return std::nullopt; // an array result
    return text;
}

} // namespace

void KeepTypeResultsInALocal(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                             const ProjectConstants& project)
{
    const std::vector<Statement> statements = LogicalStatements(lines);
    // the user-defined types: the module's and the project's
    std::vector<std::string> types;
    for (const ProjectType& type : project.types)
        types.push_back(type.name);
    for (const Statement& statement : statements) {
        // Skips a leading Public or Private, so that the word Type is looked for in the right
        // place.
        const std::size_t t = IsAnyWord(statement[0], {"Public", "Private"}) ? 1 : 0;
        if (t + 1 < statement.size() && IsWord(statement[t], "Type") && statement[t + 1].kind == TokenKind::Word)
            types.push_back(statement[t + 1].text);
    }
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const VbaProcedure& procedure : FindProcedures(lines)) {
        // The edits need a heading and a closing line that are separate.
        if (!procedure.closed || procedure.firstLine == procedure.lastLine)
            continue;
        const auto heading = std::find_if(statements.begin(), statements.end(),
                                          [&](const Statement& s) { return s.front().line == procedure.firstLine; });
        if (heading == statements.end())
            continue;
        std::string name;
        const std::optional<std::string> type = typeResult(*heading, name);
        if (!type)
            continue;
        // The known Types are listed without a qualifier, so only the part after the last dot is
        // compared, ignoring case.
        const std::string typeName = type->substr(type->rfind('.') == std::string::npos ? 0 : type->rfind('.') + 1);
        if (std::none_of(types.begin(), types.end(), [&](const std::string& t) {
                return t.size() == typeName.size() &&
                       std::equal(t.begin(), t.end(), typeName.begin(), [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       });
            }))
            continue;
        const std::string local = "Zz" + name;
        // the body's statements: members of the result, assignments of it, an object set to it
        std::vector<const Statement*> body;
        // Starts after the heading's last line, which differs from its first when the declaration
        // is continued over several lines.
        for (const Statement& statement : statements)
            if (statement.front().line > heading->back().line && statement.front().line < procedure.lastLine)
                body.push_back(&statement);
        bool members = false;
        bool setsObject = false;
        for (const Statement* statement : body)
            for (std::size_t t = 0; t + 1 < statement->size(); ++t) {
                const Token& token = (*statement)[t];
                // The dot must touch the name: "ToTime.wYear" is a member of the result, while in
                // "ToTime .wYear" the dot begins a separate With member.
                members =
                    members || (IsWord(token, name.c_str()) && !IsMemberName(*statement, t) &&
                                IsSymbol((*statement)[t + 1], ".") && token.end() == (*statement)[t + 1].position);
                // Set gives an object to the name, so the result is no user-defined type, whatever
                // its type's name matches.
                setsObject = setsObject || (t == 0 && IsWord(token, "Set") && IsWord((*statement)[1], name.c_str()));
            }
        // A function that only assigns its result as a whole has no member access to redirect and
        // stays unchanged.
        if (!members || setsObject)
            continue;
        // Added to the end of the heading's last line rather than as a new line, so the module's
        // line numbers stay the same.
        edits[heading->back().line].push_back({heading->back().end(), 0, ": Dim " + local + " As " + *type});
        const std::string giveResult = name + " = " + local + ": ";
        for (const Statement* statement : body) {
            const Statement& s = *statement;
            for (std::size_t t = 0; t < s.size(); ++t) {
                const Token& token = s[t];
                // An "=" assigns only at the start of a statement or after Then or Else; elsewhere
                // it compares. A name followed by "(" is a recursive call and must keep calling
                // the function.
                const bool result =
                    IsWord(token, name.c_str()) && !IsMemberName(s, t) && t + 1 < s.size() &&
                    ((IsSymbol(s[t + 1], ".") && token.end() == s[t + 1].position) ||
                     (IsSymbol(s[t + 1], "=") && (t == 0 || IsWord(s[t - 1], "Then") || IsWord(s[t - 1], "Else"))));
                if (result)
                    edits[token.line].push_back({token.position, token.length, local});
                // In "If x Then Exit Function" the inserted copy lands after Then, so it runs
                // under the same condition as the exit. Without it the function would return
                // before its result was given the local's value.
                if (IsWord(token, "Exit") && t + 1 < s.size() && IsAnyWord(s[t + 1], {"Function", "Property"}))
                    edits[token.line].push_back({token.position, 0, giveResult});
            }
        }
        // The way out through the end of the body: the copy goes before End on the closing line,
        // as in "ToTime = ZzToTime: End Function".
        const std::vector<Token> last = LexLine(lines[procedure.lastLine]);
        const auto end = std::find_if(last.begin(), last.end(), [](const Token& k) { return IsWord(k, "End"); });
        if (end != last.end())
            edits[procedure.lastLine].push_back({end->position, 0, giveResult});
    }
    ApplyEdits(lines, std::move(edits), notes, "a function's result of a user-defined type kept in a local");
}

} // namespace zarododi::vba
