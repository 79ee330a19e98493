#include "automation/libreoffice/WindowsObjectsAdaptation.h"

#include "automation/VbaSourceText.h"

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

} // namespace

WindowsObjectsSource AdaptWindowsObjectAssignments(const std::string& moduleText)
{
    const std::vector<std::string> lines = SplitLines(moduleText);
    const std::set<std::string> dictionaries = dictionaryNames(lines);
    WindowsObjectsSource result;
    bool continued = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const bool continues = ContinuesOnNextLine(line);
        std::optional<Assignment> assignment;
        std::string directive;
        if (!continued && !continues && DirectiveOf(line, directive) == Directive::None &&
            CodeStatements(line).size() == 1)
            assignment = assignmentOf(line.substr(0, CodeEnd(line)), dictionaries);
        continued = continues;
        if (!assignment) {
            result.text += line + "\n";
            continue;
        }
        const std::size_t end = CodeEnd(line);
        const std::string statement = trimmed(line.substr(0, end));
        const std::string indent = line.substr(0, line.find_first_not_of(" \t"));
        // Call with parentheses: a call without them would take the Else as one of its arguments.
        const std::string handed = "Call " + assignment->object + ".Let_" + assignment->member + "(" + assignment->key +
                                   ", " + assignment->value + ")";
        result.text += indent + "If " + objectTest(assignment->object) + " Then " + handed + " Else " + statement +
                       (end < line.size() ? " " + line.substr(end) : std::string()) + "\n";
        result.notes.push_back({static_cast<int>(n) + 1, statement + ": the value is handed to the " +
                                                             assignment->member + " of the Windows object"});
    }
    return result;
}

} // namespace zarododi::lo
