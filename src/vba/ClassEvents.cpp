/*
 * Rewrites VBA class events into plain procedure calls. EventsDeclaredBy collects a module's
 * events and public WithEvents variables, AddEvents merges them, and ConnectClassEvents then
 * rewrites a module with the merged facts, so the classes it listens to must have been added
 * before. At run time an assignment goes through ZzSet_, which registers the listener with the
 * raising object; RaiseEvent goes through ZzRaise_, which calls the ZzOn_ dispatch of the
 * registered listeners, and that calls the handler. Both ends share only generated names and a
 * variable's number, so the code written for raising and for listening must agree on them.
 */
#include "vba/ClassEvents.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace zarododi::vba {

namespace {

// The names the prepared copy gives what it adds.
constexpr char ConnectProcedure[] = "ZzEventsConnect";
constexpr char DisconnectProcedure[] = "ZzEventsDisconnect";
// The event's name follows: "RaiseEvent Changed" ends up calling ZzRaise_Changed, which
// raisingCode writes.
constexpr char RaiseProcedurePrefix[] = "ZzRaise_";
// The variable's name follows. connectAssignment writes the calls, also from other modules, and
// listeningCode writes the procedure, so both must take the prefix from here.
constexpr char SetProcedurePrefix[] = "ZzSet_";

// The class is part of the name because one listener may follow two classes that declare an event
// of the same name: Counter's Changed gives ZzOn_Counter_Changed. The raising and the listening
// module are rewritten separately and meet only through this name.
std::string handlerDispatch(const std::string& className, const std::string& event)
{
    return "ZzOn_" + className + "_" + event;
}

using Edits = std::map<std::size_t, std::vector<LineEdit>>;

// Makes each line's edits.
void applyEdits(std::vector<std::string>& lines, Edits& edits)
{
    for (auto& [line, lineEdits] : edits)
        ApplyEdits(lines[line], lineEdits);
}

// The [first, last) token ranges between the commas of the range that are outside parentheses.
std::vector<std::pair<std::size_t, std::size_t>> commaSeparated(const Statement& statement, std::size_t first,
                                                                std::size_t last)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    int depth = 0;
    std::size_t start = first;
    for (std::size_t t = first; t < last; ++t) {
        // Commas count only at depth 0, so "a(1, 2), b" gives the two ranges "a(1, 2)" and "b".
        depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
        if (depth == 0 && IsSymbol(statement[t], ",")) {
            parts.emplace_back(start, t);
            start = t + 1;
        }
    }
    // An empty range gives no parts, and neither does a comma at the very end. Between two commas
    // an empty part can still come out, which callers have to bear.
    if (start < last)
        parts.emplace_back(start, last);
    return parts;
}

// The source text of the tokens [first, last) on one line: each line's part as written, joined by a blank.
std::string textOf(const std::vector<std::string>& lines, const Statement& statement, std::size_t first,
                   std::size_t last)
{
    std::string text;
    for (std::size_t t = first; t < last;) {
        std::size_t end = t;
        while (end + 1 < last && statement[end + 1].line == statement[t].line)
            ++end;
        const std::string& line = lines[statement[t].line];
        // The text is cut from the source line and not rebuilt from tokens, so the spacing within
        // a line stays as written.
        text += (text.empty() ? "" : " ") +
                line.substr(statement[t].position, statement[end].end() - statement[t].position);
        t = end + 1;
    }
    return text;
}

// The event an Event statement declares: "[Public] Event Name[(parameters)]".
std::optional<EventDeclaration> eventDeclaredBy(const std::vector<std::string>& lines, const Statement& statement)
{
    std::size_t t = 0;
    if (!statement.empty() && (IsWord(statement[0], "Public") || IsWord(statement[0], "Private")))
        t = 1;
    // The name has to be a word with nothing or a parenthesis after it, so "Event = 3", where
    // Event is a variable, is no declaration.
    if (t + 1 >= statement.size() || !IsWord(statement[t], "Event") || statement[t + 1].kind != TokenKind::Word ||
        (t + 2 < statement.size() && !IsSymbol(statement[t + 2], "(")))
        return std::nullopt;
    EventDeclaration event;
    event.name = statement[t + 1].text;
    if (t + 2 < statement.size() && IsSymbol(statement[t + 2], "(")) {
        // Looks for the closing parenthesis from the end, because a parameter may have its own: in
        // "Changed(values() As Long)" the first ")" belongs to the array. With "Changed()" first
        // and last are equal and the parameters stay empty.
        std::size_t close = statement.size();
        while (close > t + 3 && !IsSymbol(statement[close - 1], ")"))
            --close;
        const std::size_t first = t + 3;
        const std::size_t last = close > first ? close - 1 : first;
        event.parameters = textOf(lines, statement, first, last);
        // A parameter's name is its first word that is not a modifier: "Optional ByVal total As
        // Long" gives "total". The names serve as the arguments when the generated code passes the
        // event on.
        for (const auto& [from, to] : commaSeparated(statement, first, last))
            for (std::size_t p = from; p < to; ++p)
                if (statement[p].kind == TokenKind::Word &&
                    !(IsWord(statement[p], "ByVal") || IsWord(statement[p], "ByRef") ||
                      IsWord(statement[p], "Optional") || IsWord(statement[p], "ParamArray"))) {
                    event.parameterNames.push_back(statement[p].text);
                    break;
                }
    }
    return event;
}

// A variable declared WithEvents: "Private WithEvents source As Counter".
struct WithEventsVariable
{
    std::string name;
    std::string type; // as written: "Counter", "Excel.Application"
    bool isPublic = false;
    // Index into the module's lines, from 0; note() and the error text add 1.
    std::size_t line = 0;
    Token keyword;   // WithEvents
    Token following; // the token after it
    // Filled in by ConnectClassEvents and null until then. It points into the ProjectEvents passed
    // there, which has to outlive the variable and stay unchanged.
    const EventSource* source = nullptr;
};

std::vector<WithEventsVariable> withEventsDeclaredBy(const Statement& statement)
{
    std::vector<WithEventsVariable> found;
    if (statement.empty() || !(IsWord(statement[0], "Public") || IsWord(statement[0], "Private") ||
                               IsWord(statement[0], "Dim") || IsWord(statement[0], "Global")))
        return found;
    const bool isPublic = IsWord(statement[0], "Public") || IsWord(statement[0], "Global");
    // A declaration may mix kinds: "Private n As Long, WithEvents c As Counter" gives only c. The
    // range starts at 1 to leave out the leading keyword.
    for (const auto& [first, last] : commaSeparated(statement, 1, statement.size())) {
        if (last < first + 2 || !IsWord(statement[first], "WithEvents") || statement[first + 1].kind != TokenKind::Word)
            continue;
        WithEventsVariable variable;
        variable.name = statement[first + 1].text;
        variable.isPublic = isPublic;
        variable.line = statement[first].line;
        variable.keyword = statement[first];
        variable.following = statement[first + 1];
        for (std::size_t t = first + 2; t < last; ++t)
            if (IsWord(statement[t], "As")) {
                // The tokens are joined without blanks, so a qualified type comes out as
                // "Excel.Application". Without an As part the type stays empty.
                for (std::size_t u = t + 1; u < last; ++u)
                    if (!IsWord(statement[u], "New"))
                        variable.type += statement[u].text;
                break;
            }
        found.push_back(variable);
    }
    return found;
}

// The result points into project.sources, so it holds only while nothing is added there. Since the
// first match is returned, variables of the same class get the same address, which listeningCode
// relies on to tell classes apart.
const EventSource* sourceNamed(const ProjectEvents& project, const std::string& type)
{
    for (const EventSource& source : project.sources)
        if (SameTextIgnoringCase(source.className, type))
            return &source;
    return nullptr;
}

void note(std::vector<AdaptationNote>& notes, std::size_t line, const std::string& text)
{
    notes.push_back({static_cast<int>(line) + 1, text});
}

// Replaces the statement's code, over all the lines it spans (its continuations too), by the text on its first line;
// comments stay.
void replaceStatement(const std::vector<std::string>& lines, const Statement& statement, const std::string& text,
                      Edits& edits)
{
    const Token& first = statement.front();
    const Token& last = statement.back();
    // The later lines of the statement are emptied but not removed, so the line indexes of the
    // other edits and of the notes stay right. On a line before the last the cut runs to the
    // line's end, which takes the continuation mark with it.
    for (std::size_t line = first.line; line <= last.line; ++line) {
        const std::size_t from = line == first.line ? first.position : 0;
        const std::size_t to = line == last.line ? last.end() : lines[line].size();
        edits[line].push_back({from, to - from, line == first.line ? text : ""});
    }
}

// The classes of the module's variables and parameters ("Dim p As Panel", "ByVal q As New Panel"), by name; a name
// declared twice (in two procedures) with different classes has none.
std::map<std::string, std::string> declaredClasses(const std::vector<Statement>& statements)
{
    std::map<std::string, std::string> classes;
    std::vector<std::string> ambiguous;
    for (const Statement& statement : statements)
        for (std::size_t t = 0; t + 2 < statement.size(); ++t) {
            if (statement[t].kind != TokenKind::Word || !IsWord(statement[t + 1], "As"))
                continue;
            std::size_t type = t + 2;
            if (IsWord(statement[type], "New"))
                ++type;
            // A type with a qualifier, such as "Excel.Range", is left out: the result is compared
            // with the names of class modules, which are bare.
            if (type >= statement.size() || statement[type].kind != TokenKind::Word ||
                (type + 1 < statement.size() && IsSymbol(statement[type + 1], ".")))
                continue;
            std::string name = statement[t].text;
            // Basic ignores case in names, so the key is in lower case; connectAssignment lowers
            // the name it looks up in the same way.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const auto [known, added] = classes.emplace(name, statement[type].text);
            if (!added && !SameTextIgnoringCase(known->second, statement[type].text))
                ambiguous.push_back(name);
        }
    // Erased only after all statements are read. If a name were dropped at its first conflict, a
    // third declaration would put it back as if it were certain.
    for (const std::string& name : ambiguous)
        classes.erase(name);
    return classes;
}

// "Set [Me.]source = expression" (a variable the module declares WithEvents) or "Set object.source = expression" (a
// Public WithEvents variable of the class the module declares `object` of) made
// "Call [object.]ZzSet_source(expression)".
bool connectAssignment(const Statement& statement, std::size_t first, std::size_t last,
                       const std::vector<WithEventsVariable>& own, const ProjectEvents& project,
                       const std::map<std::string, std::string>& classes, Edits& edits)
{
    // Edits are added only once the assignment is recognised, so a false result leaves them
    // untouched. The shortest form, "Set a = b", has four tokens.
    if (last < first + 4 || !IsWord(statement[first], "Set"))
        return false;
    std::size_t equals = first + 1;
    int depth = 0;
    // Finds the "=" of the assignment; one inside parentheses, as in "Set a(b = c) = d", belongs
    // to an argument.
    for (; equals < last; ++equals) {
        depth += IsSymbol(statement[equals], "(") ? 1 : IsSymbol(statement[equals], ")") ? -1 : 0;
        if (depth == 0 && IsSymbol(statement[equals], "="))
            break;
    }
    if (equals + 1 >= last || equals < first + 2)
        return false;
    // The target must end in a plain name right before the "=". An indexed target such as
    // "list(1)" ends in ")" and is no WithEvents variable.
    const Token& variable = statement[equals - 1];
    if (variable.kind != TokenKind::Word || variable.suffix != '\0')
        return false;
    const bool bare = equals == first + 2;
    // The positions fix the shape: "Set source =" has its "=" two tokens after Set, "Set Me.source
    // =" four. Longer chains like "Set a.b.source =" match neither form and are left as they are.
    const bool throughMe =
        equals == first + 4 && IsWord(statement[first + 1], "Me") && IsSymbol(statement[first + 2], ".");
    const bool ownVariable = (bare || throughMe) && std::any_of(own.begin(), own.end(), [&](const auto& v) {
                                 return SameTextIgnoringCase(v.name, variable.text);
                             });
    bool publicVariable = false;
    // The module's own variables come first; only then is the word before the dot taken as an
    // object. Its class must be known from declaredClasses and must list the variable as public,
    // because a private one's ZzSet_ procedure cannot be called from outside.
    if (!ownVariable && equals == first + 4 && statement[first + 1].kind == TokenKind::Word &&
        statement[first + 1].suffix == '\0' && IsSymbol(statement[first + 2], ".")) {
        std::string object = statement[first + 1].text;
        std::transform(object.begin(), object.end(), object.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto declared = classes.find(object);
        publicVariable = declared != classes.end() &&
                         std::any_of(project.publicListeners.begin(), project.publicListeners.end(),
                                     [&](const PublicListener& listener) {
                                         return SameTextIgnoringCase(listener.className, declared->second) &&
                                                SameTextIgnoringCase(listener.name, variable.text);
                                     });
    }
    if (!ownVariable && !publicVariable)
        return false;
    const Token& set = statement[first];
    const Token& expression = statement[equals + 1];
    const std::string call = SetProcedurePrefix + variable.text + "(";
    const Token& equalsSign = statement[equals];
    // the target's tokens before the variable go for one of the module's own variables ("Me.")
    const std::size_t kept = ownVariable ? equals - 1 : first + 1;
    edits[set.line].push_back({set.position, set.length, "Call"});
    // Drops "Me." from an own target and does nothing for a bare one or for "object.source". Thus
    // "Set Me.source = New Counter" becomes "Call ZzSet_source(New Counter)", while "Set p.source
    // = c" becomes "Call p.ZzSet_source(c)".
    for (std::size_t t = first + 1; t < kept; ++t)
        edits[statement[t].line].push_back(
            {statement[t].position,
             (statement[t + 1].line == statement[t].line ? statement[t + 1].position : statement[t].end()) -
                 statement[t].position,
             ""});
    // On one line a single edit covers the name, the "=" and the blanks around it. If the
    // statement is continued between the name and the "=", each is edited on its own line and the
    // "=" turns into the opening parenthesis.
    if (variable.line == equalsSign.line) {
        const std::size_t end = expression.line == equalsSign.line ? expression.position : equalsSign.end();
        edits[variable.line].push_back({variable.position, end - variable.position, call});
    } else {
        edits[variable.line].push_back({variable.position, variable.length, SetProcedurePrefix + variable.text});
        edits[equalsSign.line].push_back({equalsSign.position, equalsSign.length, "("});
    }
    const Token& end = statement[last - 1];
    // Inserted after the clause's last token and not at the line's end, so that an Else or a
    // comment behind it stays outside the call.
    edits[end.line].push_back({end.end(), 0, ")"});
    return true;
}

std::string argumentList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// What a class that raises events adds: its connections, in the order they were made, and a procedure per event that
// calls each connected object's dispatch of the event.
std::vector<std::string> raisingCode(const std::string& className, const std::vector<EventDeclaration>& events)
{
    // The two collections run in parallel: the listener and the variable number at one index form
    // a connection, so both must be added to and removed from together. Disconnecting compares
    // both, since one object may listen to the same source through two variables. It leaves right
    // after the removal because the later items have then moved up and the loop's limit no longer
    // fits.
    std::vector<std::string> code = {
        std::string("Public Sub ") + ConnectProcedure + "(ByVal zzListener As Object, ByVal zzVariable As Long)",
        "    If ZzEventListeners Is Nothing Then",
        "        Set ZzEventListeners = New Collection",
        "        Set ZzEventVariables = New Collection",
        "    End If",
        "    ZzEventListeners.Add zzListener",
        "    ZzEventVariables.Add zzVariable",
        "End Sub",
        std::string("Public Sub ") + DisconnectProcedure + "(ByVal zzListener As Object, ByVal zzVariable As Long)",
        "    Dim zzIndex As Long",
        "    If ZzEventListeners Is Nothing Then Exit Sub",
        "    For zzIndex = 1 To ZzEventListeners.Count",
        "        If ZzEventVariables.Item(zzIndex) = zzVariable Then",
        "            If ZzEventListeners.Item(zzIndex) Is zzListener Then",
        "                ZzEventListeners.Remove zzIndex",
        "                ZzEventVariables.Remove zzIndex",
        "                Exit Sub",
        "            End If",
        "        End If",
        "    Next",
        "End Sub",
    };
    for (const EventDeclaration& event : events) {
        const std::string arguments = argumentList(event.parameterNames);
        // The leading comma is there only when arguments follow. For Changed(total) in Counter the
        // call ends in "Me, zzVariable, total", and for an event without parameters in "Me,
        // zzVariable".
        const std::string more = arguments.empty() ? "" : ", " + arguments;
        const std::vector<std::string> procedure = {
            "Private Sub " + std::string(RaiseProcedurePrefix) + event.name + "(" + event.parameters + ")",
            "    Dim zzListeners As Collection, zzVariables As Collection, zzListener As Object, zzVariable As Long",
            "    Dim zzIndex As Long",
            "    If ZzEventListeners Is Nothing Then Exit Sub",
            // the connections as they are now: a handler may connect or disconnect others
            "    Set zzListeners = New Collection",
            "    Set zzVariables = New Collection",
            "    For zzIndex = 1 To ZzEventListeners.Count",
            "        Set zzListener = ZzEventListeners.Item(zzIndex)",
            "        zzVariable = ZzEventVariables.Item(zzIndex)",
            "        zzListeners.Add zzListener",
            "        zzVariables.Add zzVariable",
            "    Next",
            "    For zzIndex = 1 To zzListeners.Count",
            "        Set zzListener = zzListeners.Item(zzIndex)",
            "        zzVariable = zzVariables.Item(zzIndex)",
            "        zzListener." + handlerDispatch(className, event.name) + " Me, zzVariable" + more,
            "    Next",
            "End Sub",
        };
        code.insert(code.end(), procedure.begin(), procedure.end());
    }
    return code;
}

// Only a Sub counts as a handler; a Function or Property with the same name is not called.
bool declaresSub(const std::vector<VbaProcedure>& procedures, const std::string& name)
{
    return std::any_of(procedures.begin(), procedures.end(), [&](const VbaProcedure& procedure) {
        return procedure.heading.kind == ProcedureKind::Sub && SameTextIgnoringCase(procedure.heading.name, name);
    });
}

// What a class with WithEvents variables adds: per variable the procedure its assignments call, per event of each
// class it listens to the dispatch the raising object calls, which calls the variable's handler when it has one.
std::vector<std::string> listeningCode(const std::vector<WithEventsVariable>& variables,
                                       const std::vector<VbaProcedure>& procedures)
{
    std::vector<std::string> code;
    for (std::size_t v = 0; v < variables.size(); ++v) {
        const WithEventsVariable& variable = variables[v];
        // A variable is known to the raising object by its place in the list, from 1. The setter
        // and the dispatch below must number the same list, or events would reach the wrong
        // handler.
        const std::string number = std::to_string(v + 1);
        // The old object is disconnected while the variable still holds it, and the new one is
        // connected after the assignment. Assigning Nothing therefore only disconnects. The
        // procedure is as visible as the variable, so that other modules can assign a public one.
        const std::vector<std::string> procedure = {
            (variable.isPublic ? "Public Sub " : "Private Sub ") + std::string(SetProcedurePrefix) + variable.name +
                "(ByVal zzSource As Object)",
            "    If Not " + variable.name + " Is Nothing Then Call " + variable.name + "." + DisconnectProcedure +
                "(Me, " + number + ")",
            "    Set " + variable.name + " = zzSource",
            "    If Not " + variable.name + " Is Nothing Then Call " + variable.name + "." + ConnectProcedure +
                "(Me, " + number + ")",
            "End Sub",
        };
        code.insert(code.end(), procedure.begin(), procedure.end());
    }
    // Each class is taken once. Two variables of type Counter would otherwise produce the same
    // ZzOn_Counter_ procedures twice in the module.
    std::vector<const EventSource*> sources;
    for (const WithEventsVariable& variable : variables)
        if (std::find(sources.begin(), sources.end(), variable.source) == sources.end())
            sources.push_back(variable.source);
    for (const EventSource* source : sources)
        for (const EventDeclaration& event : source->events) {
            // Written for an event without a handler as well, with an empty body: the raising
            // object calls the dispatch on each connected listener without asking whether it wants
            // the event. It is public because the call comes from another object.
            code.push_back("Public Sub " + handlerDispatch(source->className, event.name) +
                           "(ByVal zzSource As Object, ByVal zzVariable As Long" +
                           (event.parameters.empty() ? "" : ", " + event.parameters) + ")");
            for (std::size_t v = 0; v < variables.size(); ++v) {
                const std::string handler = variables[v].name + "_" + event.name;
                if (variables[v].source != source || !declaresSub(procedures, handler))
                    continue;
                const std::string arguments = argumentList(event.parameterNames);
                // For the first variable, "source", and Changed(total) this gives "If zzVariable =
                // 1 And zzSource Is source Then Call source_Changed(total)". The second test
                // matters when an earlier handler has reassigned the variable during the same
                // raise: the raising code goes through a copy of the connections and still calls
                // here, but the handler is then passed over.
                code.push_back("    If zzVariable = " + std::to_string(v + 1) + " And zzSource Is " +
                               variables[v].name + " Then Call " + handler +
                               (arguments.empty() ? "" : "(" + arguments + ")"));
            }
            code.push_back("End Sub");
        }
    return code;
}

} // namespace

ProjectEvents EventsDeclaredBy(const std::string& module, const std::string& source)
{
    ProjectEvents declared;
    const std::vector<std::string> lines = SplitLines(source);
    EventSource events{module, {}};
    for (const Statement& statement : LogicalStatements(lines)) {
        if (const auto event = eventDeclaredBy(lines, statement))
            events.events.push_back(*event);
        // Public variables are recorded whatever their type, since the module's classes may not
        // have been gathered yet; ConnectClassEvents checks the type later.
        for (const WithEventsVariable& variable : withEventsDeclaredBy(statement))
            if (variable.isPublic)
                declared.publicListeners.push_back({module, variable.name});
    }
    // A module without events adds no source, so a class missing from the sources is one that
    // raises nothing.
    if (!events.events.empty())
        declared.sources.push_back(events);
    return declared;
}

void AddEvents(ProjectEvents& project, const ProjectEvents& declared)
{
    // Appending may move the stored sources, so no pointer from sourceNamed may be in use across
    // this call.
    project.sources.insert(project.sources.end(), declared.sources.begin(), declared.sources.end());
    project.publicListeners.insert(project.publicListeners.end(), declared.publicListeners.begin(),
                                   declared.publicListeners.end());
}

void ConnectClassEvents(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes, const std::string& module,
                        const ProjectEvents& project)
{
    // The token positions belong to the lines as they are now. Both passes below therefore only
    // collect edits, and the lines are changed once, after the second.
    const std::vector<Statement> statements = LogicalStatements(lines);
    std::vector<EventDeclaration> events;
    std::vector<WithEventsVariable> variables;
    Edits edits;
    for (const Statement& statement : statements) {
        if (const auto event = eventDeclaredBy(lines, statement)) {
            // the connections are declared where the first event was: the office reads a module's variable declared
            // after its procedures as an unknown name there
            replaceStatement(
                lines, statement,
                events.empty() ? "Private ZzEventListeners As Collection, ZzEventVariables As Collection" : "", edits);
            events.push_back(*event);
            note(notes, statement.front().line, "an Event declaration left out: the class raises its events itself");
        }
        for (WithEventsVariable& variable : withEventsDeclaredBy(statement)) {
            variable.source = sourceNamed(project, variable.type);
            // Thrown before any edit is applied, so the lines are still as they came in, though
            // notes may already have been added.
            if (variable.source == nullptr)
                throw Error("Line " + std::to_string(variable.line + 1) + ": the events of " + variable.type +
                            " (WithEvents " + variable.name +
                            ") are not raised in LibreOffice: only the events the project's own class modules "
                            "declare reach a handler there");
            // Takes the blank after the keyword too: "Private WithEvents source As Counter"
            // becomes "Private source As Counter".
            const std::size_t end =
                variable.following.line == variable.keyword.line ? variable.following.position : variable.keyword.end();
            edits[variable.line].push_back({variable.keyword.position, end - variable.keyword.position, ""});
            note(notes, variable.line, "WithEvents left out: assigning " + variable.name + " connects it");
            variables.push_back(variable);
        }
    }
    if (!events.empty() && module.empty())
        throw Error("Line " + std::to_string(statements.front().front().line + 1) +
                    ": events are declared outside of a named class module");
    const std::map<std::string, std::string> classes = declaredClasses(statements);
    // This second pass needs the complete lists of events and variables from the first. Going by
    // clauses also finds a RaiseEvent or Set behind Then or Else on one line.
    for (const Statement& statement : statements)
        for (const auto& [first, last] : StatementClauses(statement)) {
            if (first + 1 < last && IsWord(statement[first], "RaiseEvent") &&
                statement[first + 1].line == statement[first].line &&
                std::any_of(events.begin(), events.end(), [&](const EventDeclaration& e) {
                    return SameTextIgnoringCase(e.name, statement[first + 1].text);
                })) {
                const Token& raise = statement[first];
                const Token& name = statement[first + 1];
                // Only the keyword and the name are replaced, so the arguments stay in place:
                // "RaiseEvent Changed(5)" becomes "Call ZzRaise_Changed(5)".
                edits[raise.line].push_back({raise.position, name.end() - raise.position,
                                             "Call " + std::string(RaiseProcedurePrefix) + name.text});
                note(notes, raise.line, "RaiseEvent made a call that delivers the event to the connected variables");
            } else if (connectAssignment(statement, first, last, variables, project, classes, edits)) {
                note(notes, statement[first].line,
                     "an assignment of a WithEvents variable made a call that connects it");
            }
        }
    // Has to come before the generated code is added and before FindProcedures reads the lines,
    // which should see the module as rewritten.
    applyEdits(lines, edits);
    if (!events.empty()) {
        const std::vector<std::string> code = raisingCode(module, events);
        // Generated code goes to the end, so the line numbers already given in the notes keep
        // pointing at the right lines.
        lines.insert(lines.end(), code.begin(), code.end());
    }
    if (!variables.empty()) {
        const std::vector<std::string> code = listeningCode(variables, FindProcedures(lines));
        lines.insert(lines.end(), code.begin(), code.end());
    }
}

} // namespace zarododi::vba
