#include "automation/libreoffice/WindowsObjectsAdaptation.h"

#include "automation/WindowsClasses.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <set>

namespace zarododi::lo {

namespace {

// What marks the office's Windows objects among the objects a name may hold.
constexpr char ObjectTest[] = "HasUnoInterfaces(%s, \"com.sun.star.bridge.oleautomation.XAutomationObject\")";

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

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
                names.insert(lower((*it)[1].str()));
    }
    return names;
}

// The position of the parenthesis that closes the one at `open`, outside string literals; npos when none.
std::size_t closingParenthesis(const std::string& code, std::size_t open, bool& severalArguments)
{
    int depth = 0;
    severalArguments = false;
    for (std::size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            i = PastStringLiteral(code, i);
            if (i == std::string::npos)
                return std::string::npos;
            --i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return i;
        } else if (c == ',' && depth == 1) {
            severalArguments = true;
        }
    }
    return std::string::npos;
}

struct Assignment
{
    bool set = false;
    std::string object; // the name or chain of names holding the object
    std::string member; // "Item" or "Key"
    std::string key;
    std::string value;
};

// The assignment a line's code holds, when it has one of the rewritten forms.
std::optional<Assignment> assignmentOf(const std::string& code, const std::set<std::string>& dictionaries)
{
    static const std::regex head(R"(^\s*(Set\s+)?([A-Za-z_]\w*(?:\s*\.\s*[A-Za-z_]\w*)*)\s*\()", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(code, match, head))
        return std::nullopt;
    Assignment assignment;
    assignment.set = match[1].matched;
    std::string target = match[2].str();
    target.erase(std::remove_if(target.begin(), target.end(), [](char c) { return c == ' ' || c == '\t'; }),
                 target.end());
    const std::size_t dot = target.rfind('.');
    if (dot != std::string::npos) {
        const std::string member = lower(target.substr(dot + 1));
        if (member != "item" && (member != "key" || assignment.set))
            return std::nullopt;
        assignment.object = target.substr(0, dot);
        assignment.member = member == "item" ? "Item" : "Key";
    } else {
        if (!dictionaries.count(lower(target)))
            return std::nullopt;
        assignment.object = target;
        assignment.member = "Item";
    }
    const std::size_t open = static_cast<std::size_t>(match.position(0) + match.length(0)) - 1;
    bool several = false;
    const std::size_t close = closingParenthesis(code, open, several);
    if (close == std::string::npos || several)
        return std::nullopt;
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
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '"') {
            i = PastStringLiteral(code, i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (depth == 0 && c == ':' && (i + 1 >= code.size() || code[i + 1] != '=')) {
            parts.emplace_back(start, i);
            start = ++i;
            continue;
        }
        if (IsIdentifierChar(c)) {
            const std::size_t word = i;
            while (i < code.size() && IsIdentifierChar(code[i]))
                ++i;
            const std::string text = lower(code.substr(word, i - word));
            if (depth == 0 && (text == "then" || text == "else") && word > 0 &&
                (code[word - 1] == ' ' || code[word - 1] == '\t')) {
                parts.emplace_back(start, word);
                start = i;
            }
            continue;
        }
        ++i;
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
        if (!assignment || !dictionaries.count(lower(assignment->object)))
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

} // namespace

WindowsObjectsSource AdaptWindowsObjects(const std::string& module, const std::string& moduleText)
{
    const std::vector<std::string> lines = SplitLines(moduleText);
    const std::set<std::string> dictionaries = dictionaryNames(lines);
    WindowsObjectsSource result;
    bool continued = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string line = refusedClassesNamed(lines[n], module, static_cast<int>(n) + 1);
        const bool continues = ContinuesOnNextLine(line);
        const bool candidate = !continued && !continues && [&] {
            std::string directive;
            return DirectiveOf(line, directive) == Directive::None;
        }();
        continued = continues;
        std::optional<Assignment> assignment;
        if (candidate && CodeStatements(line).size() == 1)
            assignment = assignmentOf(line.substr(0, CodeEnd(line)), dictionaries);
        if (assignment) {
            // A statement of its own: handed to the object when it is a Windows object, run as written otherwise.
            const std::size_t end = CodeEnd(line);
            const std::string statement = trimmed(line.substr(0, end));
            const std::string indent = line.substr(0, line.find_first_not_of(" \t"));
            result.text += indent + "If " + objectTest(assignment->object) + " Then " + handedTo(*assignment) +
                           " Else " + statement + (end < line.size() ? " " + line.substr(end) : std::string()) + "\n";
            result.notes.push_back({static_cast<int>(n) + 1, statement + ": the value is handed to the " +
                                                                 assignment->member + " of the Windows object"});
            continue;
        }
        // Among other statements (after ":", in a single-line If): only the dictionaries the module declares.
        const std::optional<std::string> handed =
            candidate ? knownDictionariesHanded(line, dictionaries) : std::nullopt;
        if (handed)
            result.notes.push_back({static_cast<int>(n) + 1, "the values assigned to dictionaries are handed to them"});
        result.text += (handed ? *handed : line) + "\n";
    }
    return result;
}

} // namespace zarododi::lo
