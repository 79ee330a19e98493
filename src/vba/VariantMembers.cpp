#include "vba/VariantMembers.h"

#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <set>

namespace zarododi::vba {

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names a list of declarations [first, last) declares, split at the commas outside parentheses ("a As Long,
// b, c() As Variant, Optional ByVal d"), each with whether it is a Variant that is no array.
void readDeclarations(const Statement& statement, std::size_t first, std::size_t last,
                      std::map<std::string, bool>& declared)
{
    std::size_t from = first;
    int depth = 0;
    for (std::size_t t = first; t <= last; ++t) {
        if (t < last) {
            depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
            if (depth != 0 || !IsSymbol(statement[t], ","))
                continue;
        }
        std::size_t name = from;
        while (name < t && IsAnyWord(statement[name], {"Optional", "ByVal", "ByRef", "ParamArray", "WithEvents"}))
            ++name;
        from = t + 1;
        if (name >= t || statement[name].kind != TokenKind::Word)
            continue;
        const bool array = name + 1 < t && IsSymbol(statement[name + 1], "(");
        const bool paramArray = name > 0 && IsWord(statement[name - 1], "ParamArray");
        const auto as = std::find_if(statement.begin() + static_cast<std::ptrdiff_t>(name),
                                     statement.begin() + static_cast<std::ptrdiff_t>(t),
                                     [](const Token& k) { return IsWord(k, "As"); });
        const bool untyped = as == statement.begin() + static_cast<std::ptrdiff_t>(t) && !statement[name].suffix;
        const bool variant =
            untyped || (as + 1 < statement.begin() + static_cast<std::ptrdiff_t>(t) && IsWord(*(as + 1), "Variant"));
        declared[lowerCase(statement[name].text)] = variant && !array && !paramArray;
    }
}

// The end of the parameter list whose "(" is at `open`.
std::size_t closingOf(const Statement& statement, std::size_t open)
{
    int depth = 0;
    for (std::size_t t = open; t < statement.size(); ++t) {
        depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
        if (depth == 0)
            return t;
    }
    return statement.size();
}

// What a statement declares: a procedure's parameters or a Dim, Static, Private, Public or Global list of variables.
void readStatement(const Statement& statement, std::map<std::string, bool>& declared, std::string& result)
{
    std::size_t t = 0;
    while (t < statement.size() &&
           IsAnyWord(statement[t], {"Public", "Private", "Friend", "Global", "Static", "Dim"})) {
        ++t;
        if (IsWord(statement[t - 1], "Dim") || (IsWord(statement[t - 1], "Static") && t < statement.size() &&
                                                !IsAnyWord(statement[t], {"Sub", "Function", "Property"})))
            break;
    }
    if (t >= statement.size())
        return;
    if (IsAnyWord(statement[t], {"Sub", "Function", "Property"})) {
        // a function's own name is its result in its body: "F.Add x" adds to the result, where the office calls F
        const bool returns =
            IsWord(statement[t], "Function") ||
            (t + 1 < statement.size() && IsWord(statement[t], "Property") && IsWord(statement[t + 1], "Get"));
        const std::size_t name = IsWord(statement[t], "Property") ? t + 2 : t + 1;
        if (returns && name < statement.size() && statement[name].kind == TokenKind::Word)
            result = lowerCase(statement[name].text);
        std::size_t open = t + 1;
        while (open < statement.size() && !IsSymbol(statement[open], "("))
            ++open;
        if (open < statement.size())
            readDeclarations(statement, open + 1, closingOf(statement, open), declared);
        return;
    }
    if (t == 0 || IsAnyWord(statement[t], {"Const", "Declare", "Type", "Enum", "Event", "Sub", "Function", "Property",
                                           "Implements", "Option"}))
        return;
    // a variable keeps its dots: a member reached through a function holds the object until the statement's end, and
    // the moment an object is let go shows (Class_Terminate)
    std::map<std::string, bool> variables;
    readDeclarations(statement, t, statement.size(), variables);
    for (const auto& [name, variant] : variables)
        declared[name] = false;
}

} // namespace

void ReachMembersOfVariantsThroughAFunction(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const std::vector<VbaProcedure> procedures = FindProcedures(lines);
    // each line's procedure (from 1), 0 outside procedures
    std::vector<std::size_t> procedureOf(lines.size(), 0);
    for (std::size_t p = 0; p < procedures.size(); ++p)
        for (std::size_t n = procedures[p].firstLine; n <= procedures[p].lastLine && n < lines.size(); ++n)
            procedureOf[n] = p + 1;
    std::vector<std::map<std::string, bool>> declared(procedures.size() + 1);
    // each procedure's result when it is a function, and whether it sets an object to it ("Set F = ...": no
    // user-defined type, whose members a function given it would change in a copy)
    std::vector<std::string> result(procedures.size() + 1);
    std::vector<bool> setsResult(procedures.size() + 1, false);
    // the names written before "(" (a call, an index or a default member: "v(k)" reaches an object's default member
    // only while the office takes v for an Object, so such a Variant keeps its dots), in each procedure and the module
    std::vector<std::set<std::string>> called(procedures.size() + 1);
    const std::vector<Statement> statements = LogicalStatements(lines);
    for (const Statement& statement : statements) {
        const std::size_t procedure = procedureOf[statement.front().line];
        readStatement(statement, declared[procedure], result[procedure]);
        for (std::size_t t = 0; t + 1 < statement.size(); ++t)
            if (statement[t].kind == TokenKind::Word && !IsMemberName(statement, t) &&
                IsSymbol(statement[t + 1], "(")) {
                called[procedure].insert(lowerCase(statement[t].text));
                called[0].insert(lowerCase(statement[t].text));
            }
    }
    for (const Statement& statement : statements) {
        const std::size_t procedure = procedureOf[statement.front().line];
        if (procedure != 0 && statement.size() > 2 && IsWord(statement[0], "Set") &&
            lowerCase(statement[1].text) == result[procedure] && IsSymbol(statement[2], "="))
            setsResult[procedure] = true;
    }
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : statements) {
        const std::size_t procedure = procedureOf[statement.front().line];
        if (procedure == 0)
            continue;
        for (std::size_t t = 0; t + 2 < statement.size(); ++t) {
            const Token& name = statement[t];
            const Token& dot = statement[t + 1];
            if (name.kind != TokenKind::Word || name.suffix || IsMemberName(statement, t) ||
                !(IsSymbol(dot, ".") || IsSymbol(dot, "!")) || name.end() != dot.position || dot.line != name.line ||
                (statement[t + 2].kind != TokenKind::Word && statement[t + 2].kind != TokenKind::Bracketed))
                continue;
            const std::string key = lowerCase(name.text);
            const auto own = declared[procedure].find(key);
            bool reached = false;
            if (own != declared[procedure].end())
                reached = own->second && called[procedure].count(key) == 0;
            else if (key == result[procedure])
                reached = setsResult[procedure];
            else
                reached = declared[0].count(key) != 0 && declared[0].at(key) && called[0].count(key) == 0;
            if (!reached)
                continue;
            edits[name.line].push_back({name.position, 0, std::string(VariantObjectFunction) + "("});
            edits[name.line].push_back({name.end(), 0, ")"});
        }
    }
    ApplyEdits(lines, std::move(edits), notes, "a member of a Variant reached through a function");
}

} // namespace zarododi::vba
