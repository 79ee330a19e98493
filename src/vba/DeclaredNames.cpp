/*
 * Keeps two tables of declared names, one for the module and one for the current procedure, and
 * fills them from tokenized statements. FollowDeclarations has to see the statements in source
 * order: a procedure heading empties the procedure table and directs declarations there, and the
 * matching End statement empties it again and directs them back to the module. Names are stored
 * and looked up in lower case, and lookups of a type try the procedure's table first.
 */
#include "vba/DeclaredNames.h"

#include "core/PathRules.h"

#include <algorithm>
#include <cctype>

namespace zarododi::vba {

namespace {

// Gives the index of the first token that is no modifier; this is tokens.size() when nothing
// follows, so callers test it before reading.
std::size_t pastModifiers(const Statement& tokens)
{
    std::size_t t = 0;
    while (t < tokens.size() && IsAnyWord(tokens[t], {"Public", "Private", "Friend", "Static"}))
        ++t;
    return t;
}

// Finds the ")" that matches the "(" at `open`, stepping over inner pairs such as the one in "(a()
// As Long)". Gives tokens.size() when the list is not closed or `open` is already past the end.
std::size_t closingOf(const Statement& tokens, std::size_t open)
{
    int depth = 0;
    for (std::size_t t = open; t < tokens.size(); ++t) {
        if (IsSymbol(tokens[t], "("))
            ++depth;
        else if (IsSymbol(tokens[t], ")") && --depth == 0)
            return t;
    }
    return tokens.size();
}

} // namespace

const std::string& DeclaredNames::LateBound()
{
    // A control character cannot occur in a type's name, so this value differs from every declared
    // type and from the "" that means no known type.
    static const std::string type(1, '\x01');
    return type;
}

// Clears the last procedure's names and result here too, so none remain if its End statement was
// not met. The module's names stay.
void DeclaredNames::enterProcedure()
{
    procedure_.clear();
    result_ = {};
    inProcedure_ = true;
}

void DeclaredNames::leaveProcedure()
{
    procedure_.clear();
    result_ = {};
    inProcedure_ = false;
}

void DeclaredNames::declare(const Statement& tokens, std::size_t from, std::size_t to)
{
    int depth = 0;
    std::size_t start = from;
    // t reaches `to` itself so that the last item is closed without a comma; the t < to tests keep
    // tokens[to] from being read. Commas inside parentheses do not split, so "a(1, 2) As Long, b"
    // is two items.
    for (std::size_t t = from; t <= to; ++t) {
        if (t < to && IsSymbol(tokens[t], "("))
            ++depth;
        else if (t < to && IsSymbol(tokens[t], ")"))
            --depth;
        else if (t == to || (depth == 0 && IsSymbol(tokens[t], ","))) {
            declareOne(tokens, start, t);
            start = t + 1;
        }
    }
}

// Records one item of the list under its lower-case name; an item with no word where the name
// belongs is passed over, and a repeated name takes the later type.
void DeclaredNames::declareOne(const Statement& tokens, std::size_t from, std::size_t to)
{
    std::size_t t = from;
    while (t < to && IsAnyWord(tokens[t], {"Optional", "ByVal", "ByRef", "ParamArray", "WithEvents"}))
        ++t;
    if (t >= to || tokens[t].kind != TokenKind::Word)
        return;
    const std::string name = AsciiLowerCase(tokens[t].text);
    // An array is recorded with type "" whatever its As clause says, because the search for As
    // below is skipped for it.
    const bool array = (t + 1 < to && IsSymbol(tokens[t + 1], "(")) || IsWord(tokens[from], "ParamArray");
    // a Variant: no type, no type suffix
    std::string type = array || tokens[t].suffix != '\0' ? std::string() : LateBound();
    for (std::size_t k = t + 1; k + 1 < to && !array; ++k)
        if (IsWord(tokens[k], "As")) {
            std::size_t w = k + 1;
            if (w < to && IsWord(tokens[w], "New"))
                ++w;
            // Library.Class names the class by its last part
            while (w + 2 < to && IsSymbol(tokens[w + 1], ".") && tokens[w + 2].kind == TokenKind::Word)
                w += 2;
            // From here a type that is not a word leaves "", not LateBound.
            type.clear();
            if (w < to && IsAnyWord(tokens[w], {"Object", "Variant"}))
                type = LateBound();
            else if (w < to && tokens[w].kind == TokenKind::Word)
                type.assign(tokens[w].text);
            break;
        }
    (inProcedure_ ? procedure_ : module_)[name] = type;
}

std::string DeclaredNames::typeOf(const std::string& name) const
{
    const std::string key = AsciiLowerCase(name);
    auto found = procedure_.find(key);
    // An entry in the procedure ends the search even if its type is "", so a local array hides a
    // module variable of the same name.
    if (found == procedure_.end()) {
        found = module_.find(key);
        if (found == module_.end())
            return {};
    }
    return found->second;
}

// Tells a name declared with type "" from one not declared at all, which typeOf cannot do.
bool DeclaredNames::declared(const std::string& name) const
{
    const std::string key = AsciiLowerCase(name);
    return procedure_.count(key) > 0 || module_.count(key) > 0;
}

std::set<std::string> DeclaredNames::procedureNames() const
{
    std::set<std::string> names;
    for (const auto& entry : procedure_)
        names.insert(entry.first);
    return names;
}

// The type is kept as passed in: a result As Variant is stored as "Variant", not as LateBound() as
// declareOne would.
void DeclaredNames::setResult(const std::string& name, const std::string& type)
{
    result_ = {AsciiLowerCase(name), type};
}

std::string DeclaredNames::resultType(const std::string& name) const
{
    return AsciiLowerCase(name) == result_.first ? result_.second : std::string();
}

bool DeclaresProcedure(const Statement& tokens)
{
    const std::size_t t = pastModifiers(tokens);
    return t < tokens.size() && IsAnyWord(tokens[t], {"Sub", "Function", "Property"});
}

bool EndsProcedure(const Statement& tokens)
{
    // The second word is required because "End" alone is a statement of its own and "End If"
    // closes no procedure.
    return tokens.size() >= 2 && IsWord(tokens[0], "End") && IsAnyWord(tokens[1], {"Sub", "Function", "Property"});
}

bool FollowDeclarations(DeclaredNames& names, const Statement& tokens)
{
    if (DeclaresProcedure(tokens)) {
        // Must come before declare, or the parameters would be recorded as the module's names.
        names.enterProcedure();
        std::size_t open = pastModifiers(tokens);
        while (open < tokens.size() && !IsSymbol(tokens[open], "("))
            ++open;
        const std::size_t close = closingOf(tokens, open);
        if (open < tokens.size())
            names.declare(tokens, open + 1, close);
        // In "Function F(x) As Long" the name stands just before "(" and the type two tokens after
        // ")". Without a parameter list `close` is tokens.size(), so no result is set.
        if (open > 0 && close + 2 < tokens.size() && IsWord(tokens[close + 1], "As"))
            names.setResult(tokens[open - 1].text, tokens[close + 2].text);
        return true;
    }
    if (EndsProcedure(tokens)) {
        names.leaveProcedure();
        return true;
    }
    std::size_t t = 0;
    while (t < tokens.size() && IsAnyWord(tokens[t], {"Dim", "Static", "Private", "Public", "Global"}))
        ++t;
    // At least one declaring word must come first, so "x = 1" is left to the caller. The listed
    // words introduce something other than variables: "Private Const" returns false and records
    // nothing.
    if (t > 0 && t < tokens.size() &&
        !IsAnyWord(tokens[t], {"Sub", "Function", "Property", "Const", "Type", "Enum", "Declare", "Event"})) {
        names.declare(tokens, t, tokens.size());
        return true;
    }
    return false;
}

} // namespace zarododi::vba
