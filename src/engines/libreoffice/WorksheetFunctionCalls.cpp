#include "engines/libreoffice/WorksheetFunctionCalls.h"

#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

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
    // Application.Transpose is Excel's Transpose too (other functions called on Application give an error value
    // instead of raising one, and stay the office's)
    for (const char* qualifier : {"Excel.Application.", "Application."}) {
        const std::string text = std::string(qualifier) + "transpose";
        if (line.size() - pos >= text.size() && lowerCase(line.substr(pos, text.size())) == lowerCase(text) &&
            (pos + text.size() == line.size() || !IsIdentifierChar(line[pos + text.size()])))
            return text.size() - std::string("transpose").size();
    }
    return 0;
}

// True when the text (a With statement's object, blanks around it allowed) names Excel's WorksheetFunction object.
bool isWorksheetFunctionObject(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : lowerCase(text.substr(first, last - first + 1)) + ".";
    for (const char* qualifier : Qualifiers)
        if (text == lowerCase(qualifier))
            return true;
    return false;
}

// The name that starts at pos, when it starts with a letter; empty otherwise.
std::string nameAt(const std::string& line, std::size_t pos, std::size_t end)
{
    std::size_t nameEnd = pos;
    while (nameEnd < end && IsIdentifierChar(line[nameEnd]))
        ++nameEnd;
    if (nameEnd == pos || !std::isalpha(static_cast<unsigned char>(line[pos])))
        return {};
    return line.substr(pos, nameEnd - pos);
}

// Where the statement that starts at pos ends: at a ":" outside string literals (not that of ":="), or at end.
std::size_t statementEnd(const std::string& line, std::size_t pos, std::size_t end)
{
    for (std::size_t i = pos; i < end; ++i) {
        if (line[i] == '"') {
            const std::size_t past = PastStringLiteral(line, i);
            if (past == std::string::npos)
                return end;
            i = past - 1;
        } else if (line[i] == ':' && (i + 1 >= end || line[i + 1] != '=')) {
            return i;
        }
    }
    return end;
}

// The line with its calls routed. withBlocks holds, for each With block open where the line starts (innermost
// last), whether its object is WorksheetFunction; the line's With and End With statements update it.
std::string routedLine(const std::string& line, std::set<std::string>& functions, std::vector<bool>& withBlocks)
{
    std::string out;
    const std::size_t end = CodeEnd(line);
    std::size_t i = 0;
    bool statementStart = true;
    while (i < end) {
        const char c = line[i];
        if (statementStart && !IsBlank(c)) {
            statementStart = false;
            const std::string statement = line.substr(i, statementEnd(line, i, end) - i);
            if (LineStartsWithKeyword(statement, "End With")) {
                if (!withBlocks.empty())
                    withBlocks.pop_back();
            } else if (LineStartsWithKeyword(statement, "With")) {
                withBlocks.push_back(isWorksheetFunctionObject(statement.substr(4)));
            }
        }
        if (c == '"') {
            const std::size_t past = PastStringLiteral(line, i);
            const std::size_t stop = past == std::string::npos ? line.size() : past;
            out += line.substr(i, stop - i);
            i = stop;
            continue;
        }
        if (c == ':' && (i + 1 >= end || line[i + 1] != '='))
            statementStart = true;
        const bool wordStart =
            IsIdentifierChar(c) && (i == 0 || (!IsIdentifierChar(line[i - 1]) && line[i - 1] != '.'));
        if (const std::size_t qualifier = wordStart ? qualifierAt(line, i) : 0) {
            if (const std::string function = nameAt(line, i + qualifier, end); !function.empty()) {
                functions.insert(function);
                out += RoutedPrefix + function;
                i += qualifier + function.size();
                continue;
            }
        }
        // ".Name" of the With block's object: the dot follows no name, closing bracket or parenthesis.
        const bool leadingDot = c == '.' && (i == 0 || (!IsIdentifierChar(line[i - 1]) && line[i - 1] != ')' &&
                                                        line[i - 1] != ']' && line[i - 1] != '.'));
        if (leadingDot && !withBlocks.empty() && withBlocks.back()) {
            if (const std::string function = nameAt(line, i + 1, end); !function.empty()) {
                functions.insert(function);
                out += RoutedPrefix + function;
                i += 1 + function.size();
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

// Transpose of a one-dimensional array: the office gives the same array, Excel a column of it, an array of one
// column from 1 (Transpose(Array(1, 2)) has the bounds (1 To 2, 1 To 1)). Transpose of one column (a column's
// Range.Value): the office gives a row of two dimensions, Excel a list from 1 (the usual way to read a column into
// a list).
std::string transposeOfVector(const std::string& routed)
{
    return std::string("    If UBound(zzArguments) = 0 Then\n") +
           "        If IsArray(zzArguments(0)) Then\n"
           "            If ZzDimensionsOf(zzArguments(0)) = 1 Then\n"
           "                Dim zzSource, zzLow As Long, zzCount As Long, zzAt As Long\n"
           "                zzSource = zzArguments(0)\n"
           "                zzLow = LBound(zzSource)\n"
           "                zzCount = UBound(zzSource) - zzLow + 1\n"
           "                If zzCount < 1 Then GoTo ZzFailed\n"
           "                ReDim zzResult(1 To zzCount, 1 To 1)\n"
           "                For zzAt = 1 To zzCount\n"
           "                    zzResult(zzAt, 1) = zzSource(zzLow + zzAt - 1)\n"
           "                Next zzAt\n"
           "                " +
           routed +
           " = zzResult\n"
           "                Exit Function\n"
           "            End If\n"
           "            If ZzDimensionsOf(zzArguments(0)) = 2 Then\n"
           "                Dim zzColumn, zzFirst As Long, zzRows As Long, zzRow As Long\n"
           "                zzColumn = zzArguments(0)\n"
           "                If UBound(zzColumn, 2) = LBound(zzColumn, 2) Then\n"
           "                    zzFirst = LBound(zzColumn, 1)\n"
           "                    zzRows = UBound(zzColumn, 1) - zzFirst + 1\n"
           "                    ReDim zzResult(1 To zzRows)\n"
           "                    For zzRow = 1 To zzRows\n"
           "                        zzResult(zzRow) = zzColumn(zzFirst + zzRow - 1, LBound(zzColumn, 2))\n"
           "                    Next zzRow\n"
           "                    " +
           routed +
           " = zzResult\n"
           "                    Exit Function\n"
           "                End If\n"
           "            End If\n"
           "        End If\n"
           "    End If\n";
}

// The number of dimensions of an array.
std::string dimensionsFunction()
{
    return "Private Function ZzDimensionsOf(ByRef values As Variant) As Long\n"
           "    Dim dimension As Long, bound As Long\n"
           "    On Error GoTo Counted\n"
           "    Do\n"
           "        bound = UBound(values, dimension + 1)\n"
           "        dimension = dimension + 1\n"
           "    Loop\n"
           "Counted:\n"
           "    ZzDimensionsOf = dimension\n"
           "End Function\n";
}

} // namespace

RoutedCalls RouteWorksheetFunctionCalls(const std::string& source)
{
    RoutedCalls routed;
    const std::vector<std::string> lines = SplitLines(source);
    std::vector<bool> withBlocks;
    for (const std::string& line : lines)
        routed.text += routedLine(line, routed.functions, withBlocks) + "\n";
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
        if (lower == "transpose")
            text += transposeOfVector(routed);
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
    if (functions.end() != std::find_if(functions.begin(), functions.end(),
                                        [](const std::string& f) { return lowerCase(f) == "transpose"; }))
        text += dimensionsFunction();
    return text;
}

} // namespace zarododi::lo
