#include "engines/libreoffice/LackingFunctions.h"

#include "vba/VbaLexer.h"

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
            if (member || !IsWord(tokens[t], "CDec") || t + 1 >= tokens.size() || !IsSymbol(tokens[t + 1], "("))
                continue;
            lines[n].insert(tokens[t + 1].end(), quoted(module) + ", " + std::to_string(n + 1) + ", ");
            lines[n].replace(tokens[t].position, tokens[t].length, "ZzLackingCDec");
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
           "End Function\n";
}

} // namespace zarododi::lo
