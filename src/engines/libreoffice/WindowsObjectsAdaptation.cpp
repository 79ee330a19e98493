#include "engines/libreoffice/WindowsObjectsAdaptation.h"

#include "automation/WindowsClasses.h"
#include "core/PathRules.h"
#include "vba/ClassDefaultMembers.h"
#include "vba/DeclaredNames.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <regex>
#include <set>

namespace zarododi::lo {

namespace {

// What reads the item of a dictionary's item: a function the prepared copy adds to a module that needs it.
constexpr const char* ItemReader = vba::ItemOfItemReader;

// What marks the office's Windows objects among the objects a name may hold.
constexpr char ObjectTest[] = "HasUnoInterfaces(%s, \"com.sun.star.bridge.oleautomation.XAutomationObject\")";

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The names the module declares As Scripting.Dictionary or sets to a new one, in lower case.
std::set<std::string> dictionaryNames(const std::vector<std::string>& lines)
{
    static const std::regex declared(R"((\w+)(?:\s*\(\s*\))?\s+As\s+(?:New\s+)?Scripting\s*\.\s*Dictionary\b)",
                                     std::regex::icase);
    static const std::regex created(
        R"(\bSet\s+(\w+)\s*=\s*(?:New\s+Scripting\s*\.\s*Dictionary\b|(?:VBA\s*\.\s*)?CreateObject\s*\(\s*"Scripting\.Dictionary"\s*\)))",
        std::regex::icase);
    std::set<std::string> names;
    for (const std::string& line : lines) {
        const std::string code = line.substr(0, CodeEnd(line));
        for (const std::regex* pattern : {&declared, &created})
            for (auto it = std::sregex_iterator(code.begin(), code.end(), *pattern); it != std::sregex_iterator(); ++it)
                names.insert(AsciiLowerCase((*it)[1].str()));
    }
    return names;
}

std::size_t closingParenthesis(const std::string& code, std::size_t open, bool& severalArguments);

// The parts of a list separated by commas outside parentheses and string literals.
std::vector<std::string> listItems(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    int depth = 0;
    for (const Token& token : LexLine(text)) {
        if (IsSymbol(token, "("))
            ++depth;
        else if (IsSymbol(token, ")"))
            --depth;
        else if (IsSymbol(token, ",") && depth == 0) {
            items.push_back(trimmed(text.substr(start, token.position - start)));
            start = token.end();
        }
    }
    items.push_back(trimmed(text.substr(std::min(start, text.size()))));
    return items;
}

// The names the module declares As Object, As Variant or without a type (variables and parameters, not arrays,
// which are declared with parentheses), in lower case: they may hold a Windows object.
std::set<std::string> objectNames(const std::vector<std::string>& lines)
{
    static const std::regex declaration(
        R"(^\s*(?:(?:Dim|Private|Public|Static|Global)\s+)+(?!(?:Sub|Function|Property|Const|Type|Enum|Declare|Event)\b)(.*)$)",
        std::regex::icase);
    static const std::regex item(
        R"(^(?:(?:Optional|ByVal|ByRef|WithEvents)\s+)*([A-Za-z_]\w*)(?:\s+As\s+(?:Object|Variant))?\s*(?:=.*)?$)",
        std::regex::icase);
    std::set<std::string> names;
    const auto take = [&](const std::string& list) {
        for (const std::string& entry : listItems(list)) {
            std::smatch match;
            if (std::regex_match(entry, match, item))
                names.insert(AsciiLowerCase(match[1].str()));
        }
    };
    for (const std::string& line : lines) {
        for (const std::string& statement : CodeStatements(line)) {
            std::smatch match;
            if (ProcedureDeclaredBy(statement)) {
                const std::size_t open = statement.find('(');
                bool several = false;
                const std::size_t close =
                    open == std::string::npos ? std::string::npos : closingParenthesis(statement, open, several);
                if (close != std::string::npos)
                    take(statement.substr(open + 1, close - open - 1));
            } else if (std::regex_match(statement, match, declaration)) {
                take(match[1].str());
            }
        }
    }
    return names;
}

// The names that may hold a Windows object, and the dictionaries among them, as the code of one part of a module
// (a procedure, or the lines outside procedures) sees them, in lower case.
struct ObjectScope
{
    std::set<std::string> objects;
    std::set<std::string> dictionaries;
};

// The scopes of a module's parts and the part each line belongs to.
struct ModuleScopes
{
    std::vector<ObjectScope> scopes; // the first: the lines outside procedures
    std::vector<std::size_t> ofLine;
};

// What a module's names may hold, procedure by procedure: a procedure's own variables and parameters hide the
// module's of the same name, so a local array stays an array where another procedure has a Variant of its name. A
// name a procedure sets to an object ("Set v = ...") without declaring it is an implicit Variant of that procedure.
ModuleScopes objectScopes(const std::vector<std::string>& lines)
{
    struct Procedure
    {
        std::size_t first = 0, last = 0;
        std::set<std::string> own, implicit;
    };
    std::vector<Procedure> procedures;
    std::set<std::string> moduleImplicit;
    vba::DeclaredNames names;
    bool open = false;
    const auto close = [&](std::size_t last) {
        if (!open)
            return;
        procedures.back().own = names.procedureNames();
        procedures.back().last = last;
        open = false;
    };
    for (const Statement& tokens : LogicalStatements(lines)) {
        if (tokens.empty())
            continue;
        if (vba::EndsProcedure(tokens)) {
            close(tokens.front().line);
        } else if (vba::DeclaresProcedure(tokens)) {
            close(tokens.front().line == 0 ? 0 : tokens.front().line - 1);
            procedures.push_back({tokens.front().line, lines.empty() ? 0 : lines.size() - 1, {}, {}});
            open = true;
        }
        if (vba::FollowDeclarations(names, tokens))
            continue;
        if (tokens.size() >= 3 && IsWord(tokens[0], "Set") && tokens[1].kind == TokenKind::Word &&
            IsSymbol(tokens[2], "=") && !names.declared(tokens[1].text))
            (open ? procedures.back().implicit : moduleImplicit).insert(AsciiLowerCase(tokens[1].text));
    }
    close(lines.empty() ? 0 : lines.size() - 1);
    // a function's name set to its result is no variable
    for (const std::string& line : lines)
        if (const std::optional<ProcedureHeading> heading = ProcedureDeclaredBy(line))
            for (Procedure& procedure : procedures)
                procedure.implicit.erase(AsciiLowerCase(heading->name));

    ModuleScopes result;
    result.ofLine.assign(lines.size(), 0);
    std::vector<std::string> outside = lines;
    for (std::size_t p = 0; p < procedures.size(); ++p)
        for (std::size_t n = procedures[p].first; n <= procedures[p].last && n < lines.size(); ++n) {
            outside[n].clear();
            result.ofLine[n] = p + 1;
        }
    const auto partOf = [&](const Procedure& procedure) {
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(procedure.first),
                                        lines.begin() + static_cast<std::ptrdiff_t>(procedure.last) + 1);
    };
    ObjectScope module{objectNames(outside), dictionaryNames(outside)};
    module.objects.insert(moduleImplicit.begin(), moduleImplicit.end());
    // a procedure that sets a name it does not declare to a dictionary sets the module's variable
    std::vector<std::set<std::string>> ownDictionaries;
    for (const Procedure& procedure : procedures) {
        ownDictionaries.push_back(dictionaryNames(partOf(procedure)));
        for (const std::string& name : ownDictionaries.back())
            if (!procedure.own.count(name) && !procedure.implicit.count(name))
                module.dictionaries.insert(name);
    }
    module.objects.insert(module.dictionaries.begin(), module.dictionaries.end());
    result.scopes.push_back(module);
    for (std::size_t p = 0; p < procedures.size(); ++p) {
        const Procedure& procedure = procedures[p];
        ObjectScope scope;
        for (const std::string& name : module.objects)
            if (!procedure.own.count(name))
                scope.objects.insert(name);
        for (const std::string& name : module.dictionaries)
            if (!procedure.own.count(name))
                scope.dictionaries.insert(name);
        scope.dictionaries.insert(ownDictionaries[p].begin(), ownDictionaries[p].end());
        const std::set<std::string> declared = objectNames(partOf(procedure));
        scope.objects.insert(declared.begin(), declared.end());
        scope.objects.insert(scope.dictionaries.begin(), scope.dictionaries.end());
        scope.objects.insert(procedure.implicit.begin(), procedure.implicit.end());
        result.scopes.push_back(std::move(scope));
    }
    return result;
}

// The position of the parenthesis that closes the one at `open`, outside string literals; npos when none.
std::size_t closingParenthesis(const std::string& code, std::size_t open, bool& severalArguments)
{
    int depth = 0;
    severalArguments = false;
    for (const Token& token : LexLine(code)) {
        if (token.position < open)
            continue;
        if (IsSymbol(token, "(")) {
            ++depth;
        } else if (IsSymbol(token, ")")) {
            if (--depth == 0)
                return token.position;
        } else if (IsSymbol(token, ",") && depth == 1) {
            severalArguments = true;
        }
        if (!token.closed)
            break;
    }
    return std::string::npos;
}

struct Assignment
{
    bool set = false;
    std::string object;  // the expression holding the object: a name, a chain of names, or DICTIONARY(A)
    bool inWith = false; // written with a leading dot in a With block
    std::string member;  // "Item" or "Key"
    std::string key;
    std::string value;
    bool readsItems = false; // the object is read through the item reader
};

// The object of the innermost With block, as the rewritten statement names it again: a name or a chain of names
// (which give the same object again); nullopt for any other expression.
using WithObject = std::optional<std::string>;

// The assignment a line's code holds, when it has one of the rewritten forms. A statement starting with "." takes
// its object from the With block it is in.
std::optional<Assignment> assignmentOf(const std::string& code, const std::set<std::string>& dictionaries,
                                       const WithObject& with = std::nullopt)
{
    static const std::regex head(R"(^\s*(Set\s+)?(\.\s*)?([A-Za-z_]\w*(?:\s*\.\s*[A-Za-z_]\w*)*)\s*\()",
                                 std::regex::icase);
    std::smatch match;
    if (!std::regex_search(code, match, head))
        return std::nullopt;
    Assignment assignment;
    assignment.set = match[1].matched;
    std::string target = match[3].str();
    target.erase(std::remove_if(target.begin(), target.end(), [](char c) { return c == ' ' || c == '\t'; }),
                 target.end());
    if (match[2].matched) {
        if (!with)
            return std::nullopt;
        target = *with + "." + target;
        assignment.inWith = true;
    }
    const std::size_t dot = target.rfind('.');
    if (dot != std::string::npos) {
        const std::string member = AsciiLowerCase(target.substr(dot + 1));
        if (member != "item" && (member != "key" || assignment.set))
            return std::nullopt;
        assignment.object = target.substr(0, dot);
        assignment.member = member == "item" ? "Item" : "Key";
    } else {
        if (assignment.inWith || !dictionaries.count(AsciiLowerCase(target)))
            return std::nullopt;
        assignment.object = target;
        assignment.member = "Item";
    }
    std::size_t open = static_cast<std::size_t>(match.position(0) + match.length(0)) - 1;
    bool several = false;
    std::size_t close = closingParenthesis(code, open, several);
    if (close == std::string::npos || several)
        return std::nullopt;
    // d(a)(b) = v: the item of the dictionary's item; d(a)(b)(c) = v: the item of that item, read by ZzItemOf
    if (dot == std::string::npos && close + 1 < code.size() && code[close + 1] == '(') {
        assignment.object = target + code.substr(open, close - open + 1);
        open = close + 1;
        close = closingParenthesis(code, open, several);
        while (close != std::string::npos && !several && close + 1 < code.size() && code[close + 1] == '(') {
            assignment.object = std::string(ItemReader) + "(" + assignment.object + ", " +
                                trimmed(code.substr(open + 1, close - open - 1)) + ")";
            assignment.readsItems = true;
            open = close + 1;
            close = closingParenthesis(code, open, several);
        }
        if (close == std::string::npos || several)
            return std::nullopt;
    }
    assignment.key = trimmed(code.substr(open + 1, close - open - 1));
    const std::string rest = code.substr(close + 1);
    const std::size_t equals = rest.find_first_not_of(" \t");
    if (assignment.key.empty() || equals == std::string::npos || rest[equals] != '=')
        return std::nullopt;
    assignment.value = trimmed(rest.substr(equals + 1));
    if (assignment.value.empty())
        return std::nullopt;
    return assignment;
}

std::string objectTest(const std::string& object)
{
    std::string test = ObjectTest;
    test.replace(test.find("%s"), 2, object);
    return test;
}

// The parts of a line's code that are statements of their own: split at ":" and at the Then and Else of a
// single-line If (which belong to no part), outside string literals and parentheses. Each as [start, end).
std::vector<std::pair<std::size_t, std::size_t>> statementParts(const std::string& code)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t start = 0;
    int depth = 0;
    for (const Token& token : LexLine(code)) {
        if (!token.closed)
            break;
        if (IsSymbol(token, "("))
            ++depth;
        else if (IsSymbol(token, ")"))
            --depth;
        if (depth == 0 && token.kind == TokenKind::Separator) {
            parts.emplace_back(start, token.position);
            start = token.end();
        } else if (depth == 0 && token.position > 0 && (IsWord(token, "Then") || IsWord(token, "Else"))) {
            parts.emplace_back(start, token.position);
            start = token.end();
        }
    }
    parts.emplace_back(start, code.size());
    return parts;
}

std::string handedTo(const Assignment& assignment)
{
    // Call with parentheses: a call without them would take an Else after it as one of its arguments.
    return "Call " + assignment.object + ".Let_" + assignment.member + "(" + assignment.key + ", " + assignment.value +
           ")";
}

// The line with every statement that assigns to a dictionary the module declares rewritten; nullopt when none.
std::optional<std::string> knownDictionariesHanded(const std::string& line, const std::set<std::string>& dictionaries)
{
    const std::size_t end = CodeEnd(line);
    const std::string code = line.substr(0, end);
    std::string result;
    std::size_t copied = 0;
    bool changed = false;
    for (const auto& [start, stop] : statementParts(code)) {
        const std::string part = code.substr(start, stop - start);
        const std::optional<Assignment> assignment = assignmentOf(part, dictionaries);
        if (!assignment || !dictionaries.count(AsciiLowerCase(assignment->object)))
            continue;
        const std::size_t lead = part.find_first_not_of(" \t");
        result += code.substr(copied, start + lead - copied) + handedTo(*assignment) + " ";
        copied = stop;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return result + line.substr(copied);
}

// The line with the class of each CreateObject("Library.Class") the engine does not provide named with module and
// line.
std::string refusedClassesNamed(const std::string& line, const std::string& module, int number)
{
    static const std::regex call(R"(\bCreateObject\s*\(\s*"([^"]*)\")", std::regex::icase);
    const std::size_t end = CodeEnd(line);
    std::string code = line.substr(0, end);
    std::string result;
    std::size_t copied = 0;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        if (name.empty() || ProvidedWindowsClass(name) || name.find('|') != std::string::npos)
            continue;
        const std::size_t at = static_cast<std::size_t>(it->position(1));
        result += code.substr(copied, at - copied) + std::string(RefusedClassPrefix) + name + "|" + module + "|" +
                  std::to_string(number);
        copied = at + name.size();
    }
    return result + line.substr(copied);
}

// The object a With statement names, as a statement inside its block names it again (WithObject); `outer` is the
// object of the block it is in, for "With .Child".
WithObject withObjectOf(const std::string& expression, const std::vector<WithObject>& outer)
{
    static const std::regex chain(R"(^(\.\s*)?([A-Za-z_]\w*(?:\s*\.\s*[A-Za-z_]\w*)*)$)");
    const std::string text = trimmed(expression);
    std::smatch match;
    if (!std::regex_match(text, match, chain))
        return std::nullopt;
    std::string names = match[2].str();
    names.erase(std::remove_if(names.begin(), names.end(), [](char c) { return c == ' ' || c == '\t'; }), names.end());
    if (!match[1].matched)
        return names;
    if (outer.empty() || !outer.back() || outer.back()->empty())
        return std::nullopt;
    return *outer.back() + "." + names;
}

// The source of the item reader.
constexpr char ItemReaderSource[] =
    "Private Function ZzItemOf(ByRef zzOwner As Variant, ByVal zzKey As Variant) As Variant\n"
    "    If Not IsObject(zzOwner) Then\n"
    "        ZzItemOf = zzOwner(zzKey)\n"
    "    ElseIf IsObject(zzOwner.Item(zzKey)) Then\n"
    "        Set ZzItemOf = zzOwner.Item(zzKey)\n"
    "    Else\n"
    "        ZzItemOf = zzOwner.Item(zzKey)\n"
    "    End If\n"
    "End Function\n";

// What gives TypeName as Excel gives it: LibreOffice's gives "Object" for a Collection and an object of a class
// module. A function the prepared copy adds to a module that calls TypeName; it names the project's classes.
constexpr char TypeNameReader[] = "ZzTypeName";

std::string typeNameReaderSource(const std::vector<std::string>& classModules)
{
    std::string source = "Private Function ZzTypeName(ByVal zzValue As Variant) As String\n"
                         "    ZzTypeName = TypeName(zzValue)\n"
                         "    If ZzTypeName <> \"Object\" Then Exit Function\n"
                         "    If HasUnoInterfaces(zzValue, \"com.sun.star.uno.XInterface\") Then Exit Function\n"
                         "    If TypeOf zzValue Is Collection Then\n"
                         "        ZzTypeName = \"Collection\"\n";
    for (const std::string& name : classModules)
        source += "    ElseIf TypeOf zzValue Is " + name + " Then\n        ZzTypeName = \"" + name + "\"\n";
    return source + "    End If\nEnd Function\n";
}

// The code with each call of TypeName (also VBA.TypeName) made a call of ZzTypeName.
std::string typeNameCalls(const std::string& code, bool& used)
{
    const std::vector<Token> tokens = LexLine(code);
    std::string result;
    std::size_t copied = 0;
    for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
        if (!IsWord(tokens[t], "TypeName") || tokens[t].suffix != '\0' || !IsSymbol(tokens[t + 1], "("))
            continue;
        std::size_t start = tokens[t].position;
        if (t > 0 && IsSymbol(tokens[t - 1], ".")) {
            // VBA.TypeName, not a member of another object
            if (t < 2 || !IsWord(tokens[t - 2], "VBA") || (t >= 3 && IsSymbol(tokens[t - 3], ".")))
                continue;
            start = tokens[t - 2].position;
        }
        result += code.substr(copied, start - copied) + TypeNameReader;
        copied = tokens[t].end();
        used = true;
    }
    return result + code.substr(copied);
}

bool startsStatement(const std::string& before)
{
    const std::string text = AsciiLowerCase(trimmed(before));
    if (text.empty() || text.back() == ':')
        return true;
    for (const char* keyword : {"then", "else", "set"})
        if (text.size() >= std::strlen(keyword) &&
            text.compare(text.size() - std::strlen(keyword), std::string::npos, keyword) == 0)
            return true;
    return false;
}

// The code with every read d(a)(b) of a dictionary the module declares or creates written ZzItemOf(d(a), b):
// LibreOffice's Basic applies no second argument list to the object d(a) gives. An assignment to such an item is
// left as it is (the handed form covers one level). `used` tells whether anything was rewritten.
std::string nestedItemReads(const std::string& code, const std::set<std::string>& dictionaries, bool& used)
{
    const std::vector<Token> tokens = LexLine(code);
    // the index of the first token at or after a position of the code
    const auto from = [&](std::size_t position) {
        std::size_t k = 0;
        while (k < tokens.size() && tokens[k].position < position)
            ++k;
        return k;
    };
    std::string result;
    std::size_t copied = 0;
    std::size_t resume = 0; // the code before it is part of a read already taken
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& name = tokens[t];
        if (name.position < resume || name.kind != TokenKind::Word || (t > 0 && IsSymbol(tokens[t - 1], ".")) ||
            !dictionaries.count(AsciiLowerCase(name.text)))
            continue;
        // DICTIONARY(A) or DICTIONARY.Item(A)
        std::size_t open = t + 1;
        if (open + 2 < tokens.size() && IsSymbol(tokens[open], ".") && IsWord(tokens[open + 1], "Item") &&
            IsSymbol(tokens[open + 2], "("))
            open += 2;
        else if (open < tokens.size() && tokens[open].position != name.end())
            continue;
        if (open >= tokens.size() || !IsSymbol(tokens[open], "("))
            continue;
        const std::size_t openAt = tokens[open].position;
        bool several = false;
        const std::size_t close = closingParenthesis(code, openAt, several);
        const auto adjacentParenthesis = [&](std::size_t position) {
            const std::size_t k = from(position);
            return k < tokens.size() && tokens[k].position == position && IsSymbol(tokens[k], "(");
        };
        if (close == std::string::npos || several || !adjacentParenthesis(close + 1))
            continue;
        std::string read = code.substr(name.position, openAt - name.position) + "(" +
                           nestedItemReads(code.substr(openAt + 1, close - openAt - 1), dictionaries, used) + ")";
        std::size_t next = close + 1;
        bool rewritten = false;
        while (adjacentParenthesis(next)) {
            const std::size_t end = closingParenthesis(code, next, several);
            if (end == std::string::npos || several)
                break;
            read = std::string(ItemReader) + "(" + read + ", " +
                   nestedItemReads(code.substr(next + 1, end - next - 1), dictionaries, used) + ")";
            next = end + 1;
            rewritten = true;
        }
        const std::size_t after = from(next);
        const bool assigned =
            after < tokens.size() && IsSymbol(tokens[after], "=") && startsStatement(code.substr(0, name.position));
        resume = next;
        if (!rewritten || assigned)
            continue;
        result += code.substr(copied, name.position - copied) + read;
        copied = next;
        used = true;
    }
    return result + code.substr(copied);
}

// True when the text calls the item reader (a rewrite made before wrote such reads).
bool callsItemReader(const std::string& text)
{
    for (const Statement& statement : LogicalStatements(SplitLines(text)))
        for (std::size_t t = 0; t + 1 < statement.size(); ++t)
            if (IsWord(statement[t], ItemReader) && IsSymbol(statement[t + 1], "("))
                return true;
    return false;
}

// Follows the With blocks a line opens and closes.
void followWithBlocks(const std::string& line, std::vector<WithObject>& blocks)
{
    static const std::regex opening(R"(^\s*With\s+(.+)$)", std::regex::icase);
    for (const std::string& statement : CodeStatements(line)) {
        std::smatch match;
        if (LineStartsWithKeyword(statement, "End With")) {
            if (!blocks.empty())
                blocks.pop_back();
        } else if (ProcedureDeclaredBy(statement) || ProcedureEndedBy(statement)) {
            blocks.clear();
        } else if (std::regex_match(statement, match, opening)) {
            blocks.push_back(withObjectOf(match[1].str(), blocks));
        }
    }
}

} // namespace

WindowsObjectsSource AdaptWindowsObjects(const std::string& module, const std::string& moduleText,
                                         const std::vector<std::string>& classModules)
{
    const std::vector<std::string> lines = SplitLines(moduleText);
    // On a line of their own, assignments and reads with a key are handed for any name that may hold one of the
    // objects (with the test of the object); among other statements only for the dictionaries.
    const ModuleScopes scopes = objectScopes(lines);
    WindowsObjectsSource result;
    bool continued = false;
    std::vector<WithObject> withBlocks;
    bool readerUsed = false, typeNameUsed = false;
    // The module's own TypeName stays its own; a module prepared before keeps the functions it has.
    const bool ownTypeName = DeclaresProcedure(moduleText, "TypeName") || DeclaresProcedure(moduleText, TypeNameReader);
    const bool hasItemReader = DeclaresProcedure(moduleText, ItemReader);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string line = refusedClassesNamed(lines[n], module, static_cast<int>(n) + 1);
        const std::set<std::string>& objects = scopes.scopes[scopes.ofLine[n]].objects;
        const std::set<std::string>& dictionaries = scopes.scopes[scopes.ofLine[n]].dictionaries;
        const WithObject with = withBlocks.empty() ? std::nullopt : withBlocks.back();
        if (!continued)
            followWithBlocks(line, withBlocks);
        const bool continues = ContinuesOnNextLine(line);
        const bool candidate = !continued && !continues && [&] {
            std::string directive;
            return DirectiveOf(line, directive) == Directive::None;
        }();
        continued = continues;
        std::optional<Assignment> assignment;
        if (candidate && CodeStatements(line).size() == 1)
            assignment = assignmentOf(line.substr(0, CodeEnd(line)), objects, with);
        // What a statement reads through the engine's functions: an item's item, TypeName.
        const auto readsRewritten = [&](const std::string& code) {
            bool itemRead = false, typeNameRead = false;
            std::string text = nestedItemReads(code, objects, itemRead);
            if (!ownTypeName)
                text = typeNameCalls(text, typeNameRead);
            readerUsed = readerUsed || itemRead;
            typeNameUsed = typeNameUsed || typeNameRead;
            return text;
        };
        if (assignment) {
            // A statement of its own: handed to the object when it is a Windows object, run as written otherwise.
            const std::size_t end = CodeEnd(line);
            const std::string statement = trimmed(line.substr(0, end));
            const std::string indent = line.substr(0, line.find_first_not_of(" \t"));
            const std::string comment = end < line.size() ? " " + line.substr(end) : std::string();
            const std::string asWritten =
                statement.substr(0, statement.size() - assignment->value.size()) + readsRewritten(assignment->value);
            assignment->key = readsRewritten(assignment->key);
            assignment->value = readsRewritten(assignment->value);
            readerUsed = readerUsed || assignment->readsItems;
            result.text += indent + "If " + objectTest(assignment->object) + " Then " + handedTo(*assignment) +
                           " Else " + asWritten + comment + "\n";
            result.notes.push_back({static_cast<int>(n) + 1, statement + ": the value is handed to the " +
                                                                 assignment->member + " of the Windows object"});
            continue;
        }
        // Among other statements (after ":", in a single-line If): only the dictionaries the module declares.
        const std::optional<std::string> handed =
            candidate ? knownDictionariesHanded(line, dictionaries) : std::nullopt;
        if (handed)
            result.notes.push_back({static_cast<int>(n) + 1, "the values assigned to dictionaries are handed to them"});
        std::string text = handed ? *handed : line;
        if (candidate) {
            const std::size_t end = CodeEnd(text);
            text = readsRewritten(text.substr(0, end)) + text.substr(end);
        }
        result.text += text + "\n";
    }
    // the reads the module's own rewrites gave to the reader
    readerUsed = readerUsed || callsItemReader(moduleText);
    if (readerUsed && !hasItemReader)
        result.text += ItemReaderSource;
    if (typeNameUsed)
        result.text += typeNameReaderSource(classModules);
    return result;
}

} // namespace zarododi::lo
