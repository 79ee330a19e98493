#include "automation/libreoffice/WorksheetFunctionCalls.h"

#include "automation/VbaSourceText.h"

#include <cctype>
#include <map>

namespace zarododi::lo {

namespace {

constexpr const char* RoutedPrefix = "ZzWorksheetFunction_";
// A routed function passes on up to this many arguments; a call with more raises error 450 (wrong number of
// arguments). Excel's functions take up to 255 (Sum and its kin); macros rarely pass more than a few.
constexpr int MostArguments = 30;

// The ways a macro names Excel's WorksheetFunction object, longest first.
constexpr const char* Qualifiers[] = {"Excel.Application.WorksheetFunction.", "Application.WorksheetFunction.",
                                      "Excel.WorksheetFunction.", "WorksheetFunction."};

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The length of the qualifier that starts the line at pos (letter case ignored), 0 when none does.
std::size_t qualifierAt(const std::string& line, std::size_t pos)
{
    for (const char* qualifier : Qualifiers) {
        const std::string text = qualifier;
        if (line.size() - pos >= text.size() && lowerCase(line.substr(pos, text.size())) == lowerCase(text))
            return text.size();
    }
    return 0;
}

std::string routedLine(const std::string& line, std::set<std::string>& functions)
{
    std::string out;
    const std::size_t end = CodeEnd(line);
    std::size_t i = 0;
    while (i < end) {
        const char c = line[i];
        if (c == '"') {
            const std::size_t past = PastStringLiteral(line, i);
            const std::size_t stop = past == std::string::npos ? line.size() : past;
            out += line.substr(i, stop - i);
            i = stop;
            continue;
        }
        const bool wordStart =
            IsIdentifierChar(c) && (i == 0 || (!IsIdentifierChar(line[i - 1]) && line[i - 1] != '.'));
        if (const std::size_t qualifier = wordStart ? qualifierAt(line, i) : 0) {
            std::size_t name = i + qualifier;
            std::size_t nameEnd = name;
            while (nameEnd < end && IsIdentifierChar(line[nameEnd]))
                ++nameEnd;
            if (nameEnd > name && std::isalpha(static_cast<unsigned char>(line[name]))) {
                const std::string function = line.substr(name, nameEnd - name);
                functions.insert(function);
                out += RoutedPrefix + function;
                i = nameEnd;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out + line.substr(end);
}

// The names, one spelling per name (letter case ignored), the first in order.
std::map<std::string, std::string> byLowerCase(const std::set<std::string>& functions)
{
    std::map<std::string, std::string> names;
    for (const std::string& function : functions)
        names.emplace(lowerCase(function), function);
    return names;
}

} // namespace

RoutedCalls RouteWorksheetFunctionCalls(const std::string& source)
{
    RoutedCalls routed;
    const std::vector<std::string> lines = SplitLines(source);
    for (const std::string& line : lines)
        routed.text += routedLine(line, routed.functions) + "\n";
    if (routed.functions.empty())
        routed.text = source;
    return routed;
}

std::string WorksheetFunctionModule(const std::set<std::string>& functions)
{
    std::string text = "Option VBASupport 1\n";
    for (const auto& [lower, function] : byLowerCase(functions)) {
        const std::string routed = RoutedPrefix + function;
        text += "Public Function " + routed + "(ParamArray zzArguments())\n";
        text += "    Dim zzResult\n";
        text += "    On Error GoTo ZzFailed\n";
        text += "    Select Case UBound(zzArguments)\n";
        for (int count = 0; count <= MostArguments; ++count) {
            std::string arguments;
            for (int i = 0; i < count; ++i)
                arguments += (i ? ", zzArguments(" : "zzArguments(") + std::to_string(i) + ")";
            text += "    Case " + std::to_string(count - 1) + ": zzResult = WorksheetFunction." + function + "(" +
                    arguments + ")\n";
        }
        text += "    Case Else: On Error GoTo 0: Err.Raise 450\n";
        text += "    End Select\n";
        // The office's function gives no value for #N/A.
        text += "    If IsEmpty(zzResult) Then GoTo ZzFailed\n";
        text += "    " + routed + " = zzResult\n";
        text += "    Exit Function\n";
        text += "ZzFailed:\n";
        text +=
            "    Err.Raise 1004, , \"Unable to get the " + function + " property of the WorksheetFunction class\"\n";
        text += "End Function\n";
    }
    return text;
}

} // namespace zarododi::lo
