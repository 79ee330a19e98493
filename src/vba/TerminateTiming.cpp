/*
 * Finds out whether a class's Class_Terminate does more than release members, and refuses code
 * that would make LibreOffice run such a procedure later than Excel. VisibleTerminateLine and
 * TerminatePassingMeLine examine one module's own Class_Terminate and return lines counted from 1.
 * RefuseLateTerminates takes the list of classes concerned, which has to be complete by then, and
 * walks a module's statements once, remembering the current procedure and its variables of those
 * classes. It throws at the first use it refuses and changes no text. Types are compared by their
 * last name only, ignoring case.
 */
#include "vba/TerminateTiming.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zarododi::vba {

namespace {

// An index past the end gives false here and in isSymbol, so the functions below can look ahead
// without checking sizes.
bool isWord(const Statement& s, std::size_t i, const char* word)
{
    return i < s.size() && IsWord(s[i], word);
}

bool isSymbol(const Statement& s, std::size_t i, const char* symbol)
{
    return i < s.size() && IsSymbol(s[i], symbol);
}

int lineOf(const Token& token)
{
    return static_cast<int>(token.line) + 1;
}

// The index after the parenthesis that closes the one at `open`, or s.size() when none closes it.
std::size_t afterClosing(const Statement& s, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (isSymbol(s, i, "("))
            ++depth;
        else if (isSymbol(s, i, ")") && --depth == 0)
            return i + 1;
    }
    return s.size();
}

// The type named from `i` ("Counter", "Project.Counter", "New Counter"): its last name, empty when none.
std::string typeAt(const Statement& s, std::size_t i)
{
    // The loop overwrites the name at each dot, so "New Project.Counter" gives "Counter".
    if (isWord(s, i, "new"))
        ++i;
    std::string type;
    while (i < s.size() && s[i].kind == TokenKind::Word) {
        type = s[i].text;
        if (!isSymbol(s, i + 1, "."))
            break;
        i += 2;
    }
    return type;
}

// A procedure's declaration: what it is, its name and the type of its result.
struct ProcedureStart
{
    bool returns = false; // a Function or a Property Get
    std::string name;
    std::string resultType;
};

std::optional<ProcedureStart> procedureStart(const Statement& s)
{
    // In "Public Property Get Item(i As Long) As Counter" the index passes Public, one `++i` reads
    // Get and the next reaches Item. The parameters are then skipped as a whole, so that their As
    // is not taken for the result's. "End Sub" and "Exit Function" match no kind and give nullopt.
    std::size_t i = 0;
    while (isWord(s, i, "public") || isWord(s, i, "private") || isWord(s, i, "friend") || isWord(s, i, "static"))
        ++i;
    ProcedureStart start;
    if (isWord(s, i, "function"))
        start.returns = true;
    else if (isWord(s, i, "property"))
        start.returns = isWord(s, ++i, "get");
    else if (!isWord(s, i, "sub"))
        return std::nullopt;
    if (++i >= s.size() || s[i].kind != TokenKind::Word)
        return std::nullopt;
    start.name = s[i].text;
    std::size_t next = i + 1;
    if (isSymbol(s, next, "("))
        next = afterClosing(s, next);
    if (start.returns && isWord(s, next, "as"))
        start.resultType = typeAt(s, next + 1);
    return start;
}

bool endsProcedure(const Statement& s)
{
    return isWord(s, 0, "end") && (isWord(s, 1, "sub") || isWord(s, 1, "function") || isWord(s, 1, "property"));
}

// True for a statement that only releases the object's own members, or that only shapes the flow around such
// statements.
bool onlyReleases(const Statement& s, std::size_t from = 0)
{
    // This is a list of allowed forms: a statement that matches none of them counts as doing more
    // than releasing.
    std::size_t i = from;
    if (isWord(s, i, "set")) {
        ++i;
        if (isWord(s, i, "me") && isSymbol(s, i + 1, "."))
            i += 2;
        // Exactly one name may stand before "= Nothing", apart from Me: "Set mItem = Nothing"
        // passes, while "Set mItem.Owner = Nothing" does not, because it changes another object.
        return i + 3 == s.size() && s[i].kind == TokenKind::Word && isSymbol(s, i + 1, "=") &&
               isWord(s, i + 2, "nothing");
    }
    if (isWord(s, i, "erase")) {
        for (++i; i < s.size(); ++i)
            if (s[i].kind != TokenKind::Word && !isSymbol(s, i, ",") && !isSymbol(s, i, "."))
                return false;
        return true;
    }
    // "If Not m Is Nothing Then Set m = Nothing" is judged by the part after Then. With nothing
    // after Then it opens a block, whose statements are judged one by one in their turn.
    if (isWord(s, i, "if")) {
        // a single-line If whose statement releases, or the start of a block If
        for (std::size_t j = i + 1; j < s.size(); ++j)
            if (isWord(s, j, "then"))
                return j + 1 == s.size() || onlyReleases(s, j + 1);
        return false;
    }
    if (isWord(s, i, "else") || isWord(s, i, "elseif"))
        return true;
    if (isWord(s, i, "end") && isWord(s, i + 1, "if") && i + 2 == s.size())
        return true;
    if (isWord(s, i, "exit") && isWord(s, i + 1, "sub") && i + 2 == s.size())
        return true;
    return isWord(s, i, "on") && isWord(s, i + 1, "error") && isWord(s, i + 2, "resume") && isWord(s, i + 3, "next") &&
           i + 4 == s.size();
}

// The pointer leads into `classes`, so it holds only while that vector is unchanged; nullptr means
// the name is none of them.
const VisibleTerminate* classNamed(const std::vector<VisibleTerminate>& classes, const std::string& name)
{
    for (const VisibleTerminate& c : classes)
        if (SameTextIgnoringCase(c.className, name))
            return &c;
    return nullptr;
}

// `why` lands between "and" and ", so it would run later", so callers pass a clause without a full
// stop. The message names two places: the line of the use and the line of the Class_Terminate in
// its own module.
[[noreturn]] void refuse(int line, const std::string& use, const VisibleTerminate& c, const std::string& why)
{
    throw Error("Line " + std::to_string(line) + ": " + use + ": the Class_Terminate of " + c.className + " (module " +
                c.className + ", line " + std::to_string(c.line) +
                ") does more than release the object's members, and " + why + ", so it would run later than in Excel");
}

const char* const HeldResult = "LibreOffice keeps the result of a function or Property Get alive until the "
                               "procedure is called again";

// A variable a declaration statement declares.
struct Declared
{
    // Points into the Statement given to declaredBy, which has to outlive the result.
    const Token* name;
    bool array;
    std::string type; // the last name of its type, empty when it has none
};

// The variables a Dim, Private, Public, Global, Static or ReDim statement declares.
std::vector<Declared> declaredBy(const Statement& s)
{
    std::vector<Declared> declared;
    std::size_t i = 0;
    if (isWord(s, 0, "redim")) {
        i = isWord(s, 1, "preserve") ? 2 : 1;
    } else {
        if (!(isWord(s, 0, "dim") || isWord(s, 0, "private") || isWord(s, 0, "public") || isWord(s, 0, "global") ||
              isWord(s, 0, "static")))
            return declared;
        i = 1;
        if (!isWord(s, 0, "dim") && isWord(s, i, "dim"))
            ++i;
    }
    // "Dim a(1 To 2) As Item, b As New Project.Counter" gives a as an array of Item and b as a
    // single Counter.
    while (i < s.size()) {
        // one declarator: [WithEvents] name[(bounds)] [As [New] Type], up to a comma outside parentheses
        if (isWord(s, i, "withevents"))
            ++i;
        if (i >= s.size() || s[i].kind != TokenKind::Word)
            break;
        Declared variable{&s[i], false, ""};
        ++i;
        variable.array = isSymbol(s, i, "(");
        if (variable.array)
            i = afterClosing(s, i);
        if (isWord(s, i, "as"))
            variable.type = typeAt(s, i + 1);
        declared.push_back(variable);
        // Steps over whole groups of parentheses, so that a comma between bounds does not start a
        // new variable.
        while (i < s.size() && !isSymbol(s, i, ","))
            i = isSymbol(s, i, "(") ? afterClosing(s, i) : i + 1;
        ++i;
    }
    return declared;
}

bool declaresWithEvents(const Statement& s)
{
    if (!(isWord(s, 0, "dim") || isWord(s, 0, "private") || isWord(s, 0, "public") || isWord(s, 0, "global")))
        return false;
    // The word counts only where a declarator can begin: right after the declaring word or after a
    // comma.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (isWord(s, i, "withevents") && (i == 1 || isSymbol(s, i - 1, ",")))
            return true;
    return false;
}

} // namespace

namespace {

// The statements of the module's Class_Terminate, its declaration first; none when it has none.
std::vector<Statement> terminateStatements(const std::vector<std::string>& lines)
{
    std::vector<Statement> statements;
    for (const Statement& s : LogicalStatements(lines)) {
        const std::optional<ProcedureStart> start = procedureStart(s);
        // While the list is empty everything but the declaration of Class_Terminate is passed
        // over, so the End Sub of an earlier procedure cannot end the search.
        if (statements.empty() && !(start && !start->returns && SameTextIgnoringCase(start->name, "Class_Terminate")))
            continue;
        if (endsProcedure(s))
            break;
        statements.push_back(s);
    }
    return statements;
}

} // namespace

std::optional<int> VisibleTerminateLine(const std::vector<std::string>& lines)
{
    const std::vector<Statement> statements = terminateStatements(lines);
    // Index 0 is the declaration, so the body starts at 1. One statement beyond releasing is
    // enough, and the line returned is the declaration's, not that statement's. A module without
    // Class_Terminate gives nullopt.
    for (std::size_t i = 1; i < statements.size(); ++i)
        if (!onlyReleases(statements[i]))
            return lineOf(statements.front().front());
    return std::nullopt;
}

std::optional<int> TerminatePassingMeLine(const std::vector<std::string>& lines)
{
    const std::vector<Statement> statements = terminateStatements(lines);
    for (std::size_t i = 1; i < statements.size(); ++i)
        for (std::size_t j = 1; j < statements[i].size(); ++j)
            if (isWord(statements[i], j, "me") && !isSymbol(statements[i], j + 1, "."))
                return lineOf(statements[i][j]);
    return std::nullopt;
}

void RefuseLateTerminates(const std::vector<std::string>& lines, const std::string& module,
                          const std::vector<VisibleTerminate>& classes)
{
    if (classes.empty())
        return;
    const VisibleTerminate* own = classNamed(classes, module);
    if (own != nullptr)
        if (const std::optional<int> line = TerminatePassingMeLine(lines))
            throw Error("Line " + std::to_string(*line) + ": the Class_Terminate of " + own->className +
                        " passes the object itself (Me) on, which LibreOffice does not survive: the office ends "
                        "unexpectedly when a second such Class_Terminate runs");
    // Empty outside procedures, which is how the code below tells a local variable from one of the
    // module.
    std::optional<ProcedureStart> procedure;
    std::vector<std::pair<std::string, const VisibleTerminate*>> locals; // the procedure's variables of the classes
    for (const Statement& s : LogicalStatements(lines)) {
        // The type of the variable does not matter here: what would end late is the object of this
        // module that holds it.
        if (own != nullptr && declaresWithEvents(s))
            refuse(lineOf(s.front()), "a WithEvents variable of " + own->className, *own,
                   "LibreOffice keeps the object alive while the variable is connected to a living object");
        if (const std::optional<ProcedureStart> start = procedureStart(s)) {
            procedure = start;
            locals.clear();
            // its parameters of the classes ("ByVal item As Item", "items() As Item")
            for (std::size_t i = 0; i + 2 < s.size(); ++i) {
                // In "items() As Item" the As stands three tokens after the name, past both
                // parentheses; in "item As Item" it comes next.
                const std::size_t as = isSymbol(s, i + 1, "(") && isSymbol(s, i + 2, ")") ? i + 3 : i + 1;
                if (s[i].kind == TokenKind::Word && isWord(s, as, "as"))
                    if (const VisibleTerminate* c = classNamed(classes, typeAt(s, as + 1)))
                        locals.emplace_back(s[i].text, c);
            }
            // A result type that is one of the classes is refused at the declaration; other
            // functions are judged by their Set statements below.
            if (const VisibleTerminate* c = start->returns ? classNamed(classes, start->resultType) : nullptr)
                refuse(lineOf(s.front()), start->name + " returns an object of the class " + c->className, *c,
                       HeldResult);
            continue;
        }
        if (endsProcedure(s)) {
            procedure.reset();
            continue;
        }
        for (const Declared& variable : declaredBy(s)) {
            const VisibleTerminate* c = classNamed(classes, variable.type);
            if (c != nullptr && variable.array)
                refuse(lineOf(*variable.name),
                       "the array " + variable.name->text + " holds " + c->className + " objects", *c,
                       "LibreOffice ends an element set to Nothing only with the array (ending there an object Excel "
                       "never made)");
            // A single variable is no reason to refuse. A local one is remembered in case its
            // object becomes the function's result.
            if (c != nullptr && procedure)
                locals.emplace_back(variable.name->text, c);
        }
        // "Set F = New Class" or "Set F = local" in a Function F declared As Object, As Variant or without a type
        if (procedure && procedure->returns && isWord(s, 0, "set") && isWord(s, 1, procedure->name.c_str()) &&
            isSymbol(s, 2, "=")) {
            // "Set F = New Counter" is decided by the type after New. Otherwise only a bare name,
            // four tokens in all, is looked up in `locals`; the loop does not stop at a match, so
            // the last entry of that name counts.
            const VisibleTerminate* c = nullptr;
            if (isWord(s, 3, "new"))
                c = classNamed(classes, typeAt(s, 3));
            else if (s.size() == 4 && s[3].kind == TokenKind::Word)
                for (const auto& [name, localClass] : locals)
                    c = SameTextIgnoringCase(name, s[3].text) ? localClass : c;
            if (c != nullptr)
                refuse(lineOf(s.front()), procedure->name + " returns an object of the class " + c->className, *c,
                       HeldResult);
        }
    }
}

} // namespace zarododi::vba
