#include "engines/libreoffice/LackingFunctions.h"

#include "vba/VbaLexer.h"

#include <algorithm>
#include <iterator>

namespace zarododi::lo {

namespace {

// A VBA string literal of the text.
std::string quoted(const std::string& text)
{
    std::string literal = "\"";
    for (const char c : text)
        literal += c == '"' ? std::string("\"\"") : std::string(1, c);
    return literal + "\"";
}

// The functions of VBA the calls go to instead, by the name the code calls.
struct Routed
{
    const char* name;
    const char* function;
};

constexpr Routed RoutedFunctions[] = {
    {"CDec", "ZzLackingCDec"},     {"LenB", "ZzLackingLenB"}, {"MidB", "ZzLackingMidB"}, {"LeftB", "ZzLackingLeftB"},
    {"RightB", "ZzLackingRightB"}, {"AscB", "ZzLackingAscB"}, {"ChrB", "ZzLackingChrB"}, {"InStrB", "ZzLackingInStrB"},
};

} // namespace

RoutedLackingCalls RouteLackingFunctionCalls(const std::string& module, const std::string& moduleText)
{
    std::vector<std::string> lines = SplitLines(moduleText);
    const std::vector<LexedLine> lexed = LexLines(lines);
    RoutedLackingCalls result;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lexed[n].directive)
            continue;
        const std::vector<Token>& tokens = lexed[n].tokens;
        // right to left, so that the positions of the tokens before stay valid
        for (std::size_t t = tokens.size(); t-- > 0;) {
            const bool member = t > 0 && (IsSymbol(tokens[t - 1], ".") || IsSymbol(tokens[t - 1], "!"));
            const auto routed = std::find_if(std::begin(RoutedFunctions), std::end(RoutedFunctions),
                                             [&](const Routed& r) { return IsWord(tokens[t], r.name); });
            if (member || routed == std::end(RoutedFunctions) || t + 1 >= tokens.size() ||
                !IsSymbol(tokens[t + 1], "("))
                continue;
            lines[n].insert(tokens[t + 1].end(), quoted(module) + ", " + std::to_string(n + 1) + ", ");
            lines[n].replace(tokens[t].position, tokens[t].length, routed->function);
            result.routed = true;
        }
    }
    for (const std::string& line : lines)
        result.text += line + "\n";
    return result;
}

std::string LackingFunctionsModule()
{
    return "Option VBASupport 1\n"
           "Option Explicit\n"
           "Public Function ZzLackingCDec(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant) "
           "As Variant\n"
           "    Err.Raise 73, , \"CDec is not available in LibreOffice, which has no Decimal type (module \" & "
           "inModule & \", line \" & atLine & \")\"\n"
           "End Function\n"
           // the byte functions on text: a character is two bytes, and a part that splits one is refused
           "Private Sub ZzHalfCharacter(ByVal name As String, ByVal inModule As String, ByVal atLine As Long)\n"
           "    Err.Raise 5, , name & \" would split a character into its two bytes, which LibreOffice's text cannot "
           "\" & "
           "\"hold (module \" & inModule & \", line \" & atLine & \")\"\n"
           "End Sub\n"
           "Private Sub ZzNoText(ByVal name As String, ByVal inModule As String, ByVal atLine As Long)\n"
           "    Err.Raise 5, , name & \" of a value that is no text is not available in LibreOffice (module \" & "
           "inModule & \", line \" & atLine & \")\"\n"
           "End Sub\n"
           "Public Function ZzLackingLenB(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant) "
           "As Variant\n"
           "    If IsNull(value) Then\n"
           "        ZzLackingLenB = Null\n"
           "    ElseIf IsEmpty(value) Or VarType(value) = vbString Then\n"
           "        ZzLackingLenB = 2 * Len(value)\n"
           "    ElseIf VarType(value) = vbArray + vbByte Then\n"
           "        ZzLackingLenB = UBound(value) - LBound(value) + 1\n"
           "    Else\n"
           "        ZzNoText \"LenB\", inModule, atLine\n"
           "    End If\n"
           "End Function\n"
           "Public Function ZzLackingMidB(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant, "
           "ByVal start As Long, Optional ByVal length As Variant) As Variant\n"
           "    If IsNull(value) Then\n"
           "        ZzLackingMidB = Null\n"
           "        Exit Function\n"
           "    End If\n"
           "    If start < 1 Then Err.Raise 5\n"
           "    If IsMissing(length) Then length = 2 * Len(value)\n"
           "    If length < 0 Then Err.Raise 5\n"
           "    If start Mod 2 = 0 And start <= 2 * Len(value) Then ZzHalfCharacter \"MidB\", inModule, atLine\n"
           "    If length Mod 2 = 1 And start + length <= 2 * Len(value) Then ZzHalfCharacter \"MidB\", inModule, "
           "atLine\n"
           "    ZzLackingMidB = Mid(value, (start + 1) \\ 2, (length + 1) \\ 2)\n"
           "End Function\n"
           "Public Function ZzLackingLeftB(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant, "
           "ByVal length As Long) As Variant\n"
           "    If IsNull(value) Then\n"
           "        ZzLackingLeftB = Null\n"
           "        Exit Function\n"
           "    End If\n"
           "    If length < 0 Then Err.Raise 5\n"
           "    If length Mod 2 = 1 And length < 2 * Len(value) Then ZzHalfCharacter \"LeftB\", inModule, atLine\n"
           "    ZzLackingLeftB = Left(value, (length + 1) \\ 2)\n"
           "End Function\n"
           "Public Function ZzLackingRightB(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant, "
           "ByVal length As Long) As Variant\n"
           "    If IsNull(value) Then\n"
           "        ZzLackingRightB = Null\n"
           "        Exit Function\n"
           "    End If\n"
           "    If length < 0 Then Err.Raise 5\n"
           "    If length Mod 2 = 1 And length < 2 * Len(value) Then ZzHalfCharacter \"RightB\", inModule, atLine\n"
           "    ZzLackingRightB = Right(value, (length + 1) \\ 2)\n"
           "End Function\n"
           "Public Function ZzLackingAscB(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant) "
           "As Integer\n"
           "    ZzLackingAscB = AscW(value) And 255\n"
           "End Function\n"
           "Public Function ZzLackingChrB(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant) "
           "As Variant\n"
           "    ZzHalfCharacter \"ChrB\", inModule, atLine\n"
           "End Function\n"
           "Public Function ZzLackingInStrB(ByVal inModule As String, ByVal atLine As Long, ParamArray values()) "
           "As Variant\n"
           "    Err.Raise 5, , \"InStrB is not available in LibreOffice, whose text has no bytes (module \" & "
           "inModule & \", line \" & atLine & \")\"\n"
           "End Function\n";
}

} // namespace zarododi::lo
