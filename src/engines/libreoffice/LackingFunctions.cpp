/*
 * Rewrites calls in a module's text so that they reach replacement functions, and supplies the
 * Basic text of the module that holds those functions. RouteLackingFunctionCalls goes over the
 * text twice: first for the names in RoutedFunctions and for references to Workbooks, then, on the
 * edited lines lexed afresh, for procedures the module declares in a DLL. Edits stay within their
 * line, so the line numbers passed along match the text received. The names and the order of the
 * arguments are written both in the calls and in LackingFunctionsModule and have to change
 * together.
 */
#include "engines/libreoffice/LackingFunctions.h"

#include "core/PathRules.h"
#include "engines/libreoffice/TimeZoneCalls.h"
#include "vba/VariantMembers.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace zarododi::lo {

namespace {

// A VBA string literal of the text.
std::string quoted(const std::string& text)
{
    // Basic writes a quote inside a literal as two, so a"b becomes "a""b"; without the doubling it
    // would end the literal early.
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

// Each function named here has to be a Public Function of LackingFunctionsModule with the module
// name and the line as its first two parameters, because those are inserted before the call's own
// arguments. Workbooks and DLL procedures are not in the table, since finding them takes more than
// a name followed by a parenthesis.
constexpr Routed RoutedFunctions[] = {
    {"CDec", "ZzLackingCDec"},   {"LenB", "ZzLackingLenB"},     {"MidB", "ZzLackingMidB"},
    {"LeftB", "ZzLackingLeftB"}, {"RightB", "ZzLackingRightB"}, {"AscB", "ZzLackingAscB"},
    {"ChrB", "ZzLackingChrB"},   {"InStrB", "ZzLackingInStrB"}, {"Format", "ZzLackingFormat"},
};

// "Workbooks(i)", "Workbooks.Item(i)", "Application.Workbooks(i)": the first token of the reference and the token
// after it ("(") when the tokens from `t` are one; t is the index of "Workbooks".
std::optional<std::pair<std::size_t, std::size_t>> workbookReferenceAt(const std::vector<Token>& tokens, std::size_t t)
{
    if (!IsWord(tokens[t], "Workbooks") || tokens[t].suffix)
        return std::nullopt;
    std::size_t first = t;
    const auto dot = [&](std::size_t k) { return IsSymbol(tokens[k], ".") || IsSymbol(tokens[k], "!"); };
    // The qualifiers are replaced along with the reference: for Excel.Application.Workbooks(1)
    // `first` moves back two tokens to Application and two more to Excel.
    if (t >= 2 && IsSymbol(tokens[t - 1], ".") && IsWord(tokens[t - 2], "Application")) {
        first = t - 2;
        if (first >= 2 && IsSymbol(tokens[first - 1], ".") && IsWord(tokens[first - 2], "Excel"))
            first -= 2;
    }
    // A dot or ! still in front means that the collection is reached through some other object, as
    // in xl.Workbooks(1) or, inside a With block, .Workbooks(1). A replacement would lose that
    // object.
    if (first > 0 && dot(first - 1))
        return std::nullopt;
    std::size_t after = t + 1;
    // With .Item passed over, Workbooks.Item(2) and Workbooks(2) both end at their "(" and become
    // the same call.
    if (after + 2 < tokens.size() && IsSymbol(tokens[after], ".") && IsWord(tokens[after + 1], "Item"))
        after += 2;
    if (after < tokens.size() && IsSymbol(tokens[after], "("))
        return std::make_pair(first, after);
    // "For Each w In Workbooks"
    const bool lastOfStatement = after >= tokens.size() || tokens[after].kind == TokenKind::Separator ||
                                 tokens[after].kind == TokenKind::Comment;
    // The bare collection counts only directly after In; Workbooks.Count or Workbooks.Open give
    // nothing and stay as written. The second index may equal tokens.size() here, so a caller has
    // to check it before reading that token.
    if (after == t + 1 && lastOfStatement && first > 0 && IsWord(tokens[first - 1], "In"))
        return std::make_pair(first, t + 1);
    return std::nullopt;
}

// A procedure the module declares in a DLL: its name, the DLL's, the procedure's in the DLL and the Declare's line.
struct DeclaredProcedure
{
    std::string name;
    std::string library;
    std::string entry;
    std::size_t line = 0;
};

std::vector<DeclaredProcedure> declaredProcedures(const std::vector<std::string>& lines)
{
    std::vector<DeclaredProcedure> declared;
    for (const Statement& statement : LogicalStatements(lines)) {
        std::size_t t = 0;
        while (t < statement.size() && (IsWord(statement[t], "Public") || IsWord(statement[t], "Private")))
            ++t;
        // At least six tokens from Declare on are required. With PtrSafe present t moves on by
        // two, and statement[t + 3], the last one read below without a check of its own, is then
        // exactly the sixth.
        if (t + 5 >= statement.size() || !IsWord(statement[t], "Declare"))
            continue;
        ++t;
        if (IsWord(statement[t], "PtrSafe"))
            ++t;
        if (!IsWord(statement[t], "Sub") && !IsWord(statement[t], "Function"))
            continue;
        const Token& name = statement[t + 1];
        if (name.kind != TokenKind::Word || !IsWord(statement[t + 2], "Lib") ||
            statement[t + 3].kind != TokenKind::String)
            continue;
        // Code calls the procedure by its VBA name, while the message shows its name in the DLL:
        // for Declare Sub Pause Lib "kernel32" Alias "Sleep" the calls are found as Pause and
        // reported as Sleep.
        DeclaredProcedure procedure{name.text, statement[t + 3].text, name.text, statement.front().line};
        if (t + 5 < statement.size() && IsWord(statement[t + 4], "Alias") && statement[t + 5].kind == TokenKind::String)
            procedure.entry = statement[t + 5].text;
        declared.push_back(procedure);
    }
    return declared;
}

// The index after the parentheses that open at `open`, or nothing when the line does not close them.
std::optional<std::size_t> pastParentheses(const std::vector<Token>& tokens, std::size_t open)
{
    // `open` has to be the index of a "(", so that the depth is 1 after the first token and
    // returns to 0 at its partner. For the tokens f ( a ( b ) ) and open = 1 the depths are 1, 1,
    // 2, 2, 1, 0 and the result is 7, which is one past the last token.
    int depth = 0;
    for (std::size_t t = open; t < tokens.size(); ++t) {
        depth += IsSymbol(tokens[t], "(") ? 1 : IsSymbol(tokens[t], ")") ? -1 : 0;
        if (depth == 0)
            return t + 1;
    }
    return std::nullopt;
}

// The call of the DLL procedure refused with its names and places, as an expression.
std::string refusedCall(const std::string& module, std::size_t line, const DeclaredProcedure& procedure)
{
    // The arguments follow the order of ZzLackingDeclared's parameters. Both line numbers count
    // from 0 here and from 1 in the message, so a Declare at index 2 called at index 11 gives 3
    // and 12.
    return "ZzLackingDeclared(" + quoted(procedure.entry) + ", " + quoted(procedure.library) + ", " + quoted(module) +
           ", " + std::to_string(procedure.line + 1) + ", " + std::to_string(line + 1) + ")";
}

// Calls of the module's DLL procedures, which the office's Basic calls only on Windows (elsewhere it stops with
// "Not implemented" and no name): each call becomes one that raises error 73 naming the procedure, the DLL, the
// Declare's line, the module and the line of the call. Its arguments are not evaluated.
bool refuseDeclaredCalls(const std::string& module, std::vector<std::string>& lines)
{
    const std::vector<DeclaredProcedure> declared = declaredProcedures(lines);
    if (declared.empty())
        return false;
    const std::vector<LexedLine> lexed = LexLines(lines);
    bool refused = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lexed[n].directive || lexed[n].continuesStatement)
            continue;
        // The Declare holds the procedure's name too, and replacing it there would break the
        // declaration.
        if (std::any_of(declared.begin(), declared.end(), [&](const DeclaredProcedure& d) { return d.line == n; }))
            continue;
        const std::vector<Token>& tokens = lexed[n].tokens;
        std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> parts;
        // True when the next token begins a statement: at the start of the line and after a
        // separator, Then or Else. This tells a call statement, Sleep 50, from a use in an
        // expression, x = GetTickCount().
        bool clauseStart = true;
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            const Token& token = tokens[t];
            const bool starts = clauseStart;
            clauseStart = token.kind == TokenKind::Separator || IsWord(token, "Then") || IsWord(token, "Else");
            if (token.kind == TokenKind::Comment)
                break;
            const auto procedure = std::find_if(declared.begin(), declared.end(), [&](const DeclaredProcedure& d) {
                return IsWord(token, d.name.c_str());
            });
            const bool member = t > 0 && (IsSymbol(tokens[t - 1], ".") || IsSymbol(tokens[t - 1], "!"));
            if (procedure == declared.end() || member)
                continue;
            // After Call the arguments stand in parentheses as in an expression, and the Call in
            // the text is kept.
            const bool called = t > 0 && IsWord(tokens[t - 1], "Call");
            std::size_t end = t + 1;
            if (starts && !called) {
                // a call statement: its arguments run to the statement's end
                while (end < tokens.size() && tokens[end].kind != TokenKind::Separator &&
                       tokens[end].kind != TokenKind::Comment && tokens[end].kind != TokenKind::Continuation &&
                       !IsWord(tokens[end], "Else"))
                    ++end;
                // The rest of the arguments stands on the next line and would be left behind by a
                // replacement in this one, so the call stays as it is.
                if (end < tokens.size() && tokens[end].kind == TokenKind::Continuation)
                    continue;
            } else if (end < tokens.size() && IsSymbol(tokens[end], "(")) {
                // The replaced piece runs to the matching parenthesis, and the call stays as it is
                // when that is not on this line. Without parentheses, as in x = GetTickCount, only
                // the name is replaced.
                const std::optional<std::size_t> past = pastParentheses(tokens, end);
                if (!past)
                    continue;
                end = *past;
            }
            // A call statement gets Call in front, because Basic does not take several arguments
            // in parentheses in a statement without it: Sleep 50: n = 1 becomes Call
            // ZzLackingDeclared("Sleep", ...): n = 1.
            parts.push_back({{token.position, tokens[end - 1].end() - token.position},
                             (starts && !called ? "Call " : "") + refusedCall(module, n, *procedure)});
            // The loop goes on right after the replaced piece, so names inside the dropped
            // arguments give no overlapping part, and a separator or Else there still marks the
            // start of the next statement.
            t = end - 1;
            refused = true;
        }
        // From the last part to the first, since a replacement moves the positions to its right.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            lines[n].replace(part->first.first, part->first.second, part->second);
    }
    return refused;
}

// The functions routed here that the module declares a procedure or property of its own for (a class's "Property
// Get Format"): its calls of those names reach its own.
std::vector<std::string> ownRoutedNames(const std::vector<std::string>& lines)
{
    // A name may be listed twice, for a Property Get and a Property Let, which does no harm as the
    // list is only searched. The table's spelling is stored because that search compares exactly:
    // a Function FORMAT is listed as Format.
    std::vector<std::string> own;
    for (const std::string& line : lines)
        if (const std::optional<ProcedureHeading> heading = ProcedureDeclaredBy(line))
            for (const Routed& routed : RoutedFunctions)
                if (SameTextIgnoringCase(heading->name, routed.name))
                    own.push_back(routed.name);
    return own;
}

} // namespace

RoutedLackingCalls RouteLackingFunctionCalls(const std::string& module, const std::string& moduleText)
{
    std::vector<std::string> lines = SplitLines(moduleText);
    const std::vector<LexedLine> lexed = LexLines(lines);
    RoutedLackingCalls result;
    const std::vector<std::string> own = ownRoutedNames(lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lexed[n].directive)
            continue;
        const std::vector<Token>& tokens = lexed[n].tokens;
        // right to left, so that the positions of the tokens before stay valid
        for (std::size_t t = tokens.size(); t-- > 0;) {
            if (const auto reference = workbookReferenceAt(tokens, t)) {
                const auto [first, after] = *reference;
                const bool list = after >= tokens.size() || !IsSymbol(tokens[after], "(");
                // The "(" and the index stay in the text: Application.Workbooks.Item(2) becomes
                // ZzLackingWorkbook followed by the untouched (2). Edits already made in the index
                // lie right of that parenthesis, so its position still holds. The list has no
                // index, and its piece ends with the word Workbooks.
                const std::size_t end = list ? tokens[t].end() : tokens[after].position;
                lines[n].replace(tokens[first].position, end - tokens[first].position,
                                 list ? "ZzLackingWorkbooks()" : "ZzLackingWorkbook");
                result.routed = true;
                t = first;
                continue;
            }
            const bool member = t > 0 && (IsSymbol(tokens[t - 1], ".") || IsSymbol(tokens[t - 1], "!"));
            const auto routed =
                std::find_if(std::begin(RoutedFunctions), std::end(RoutedFunctions), [&](const Routed& r) {
                    return IsWord(tokens[t], r.name) && std::find(own.begin(), own.end(), r.name) == own.end();
                });
            // The extra arguments go behind a "(", so a name without one, such as a variable
            // called Format, is left alone, as is a member like obj.Format(x).
            if (member || routed == std::end(RoutedFunctions) || t + 1 >= tokens.size() ||
                !IsSymbol(tokens[t + 1], "("))
                continue;
            // The insertion comes first because it lies further right: renaming CDec to
            // ZzLackingCDec would move the parenthesis by nine characters, and the arguments would
            // land inside the new name.
            lines[n].insert(tokens[t + 1].end(), quoted(module) + ", " + std::to_string(n + 1) + ", ");
            lines[n].replace(tokens[t].position, tokens[t].length, routed->function);
            result.routed = true;
        }
    }
    // The call stands left of || so that it runs in any case; on the right it would be skipped
    // whenever the first pass had routed something.
    result.routed = refuseDeclaredCalls(module, lines) || result.routed;
    for (const std::string& line : lines)
        result.text += line + "\n";
    return result;
}

std::string LackingFunctionsModule()
{
    // In ZzOfficeFormatCodes `before` is the last code letter passed and `after` the next letter
    // beyond the run, whatever punctuation lies between. "hh:nn" has h before and becomes "hh:mm",
    // "nn:ss" has s after and becomes "mm:ss", and "nn" alone raises error 5, as do q, w and a run
    // of y other than two or four. Quoted text and a character behind a backslash are copied as
    // they are. ZzLackingWorkbook reverses the count: with three workbooks open, index 1 gives
    // Workbooks(3), and an index outside 1 to 3 raises error 9.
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
           // a Variant's members reached without naming it before a dot (VariantMembers.h)
           "Public Function " +
           std::string(vba::VariantObjectFunction) +
           "(ByVal value As Variant) As Variant\n"
           "    If IsObject(value) Then\n"
           "        Set " +
           vba::VariantObjectFunction +
           " = value\n"
           "    Else\n"
           "        " +
           vba::VariantObjectFunction +
           " = value\n"
           "    End If\n"
           "End Function\n"
           // the workbooks in the order they were opened, as Excel counts them (the office counts from the last)
           "Public Function ZzLackingWorkbook(ByVal index As Variant) As Object\n"
           "    If VarType(index) = vbString Then\n"
           "        Set ZzLackingWorkbook = Workbooks(index)\n"
           "    ElseIf index < 1 Or index > Workbooks.Count Then\n"
           "        Err.Raise 9\n"
           "    Else\n"
           "        Set ZzLackingWorkbook = Workbooks(Workbooks.Count + 1 - index)\n"
           "    End If\n"
           "End Function\n"
           "Public Function ZzLackingWorkbooks() As Collection\n"
           "    Dim books As New Collection, at As Long\n"
           "    For at = Workbooks.Count To 1 Step -1\n"
           "        books.Add Workbooks(at)\n"
           "    Next at\n"
           "    Set ZzLackingWorkbooks = books\n"
           "End Function\n"
           "Public Function ZzLackingDeclared(ByVal entry As String, ByVal library As String, ByVal inModule As "
           "String, ByVal declaredAt As Long, ByVal atLine As Long) As Variant\n"
           "    Err.Raise 73, , entry & \" of the Windows DLL \" & library & \" (Declare at line \" & declaredAt & "
           "\") cannot be called by the LibreOffice engine (module \" & inModule & \", line \" & atLine & \")\"\n"
           "End Function\n"
           "Public Function ZzLackingInStrB(ByVal inModule As String, ByVal atLine As Long, ParamArray values()) "
           "As Variant\n"
           "    Err.Raise 5, , \"InStrB is not available in LibreOffice, whose text has no bytes (module \" & "
           "inModule & \", line \" & atLine & \")\"\n"
           "End Function\n"
           // Format: the office reads VBA's date codes "n" (minute), "q" (quarter), "w"/"ww" (weekday, week) and "y"
           // (day of the year) as its own (day name, "Q1", week of the year, year); "n" and "nn" next to hours or
           // seconds become its minute code "m"/"mm", the others are refused. Named formats ("Short Date") pass.
           "Public Function ZzLackingFormat(ByVal inModule As String, ByVal atLine As Long, ByVal value As Variant, "
           "Optional ByVal codes As Variant, Optional ByVal firstDay As Variant, Optional ByVal firstWeek As Variant) "
           "As Variant\n"
           "    If Not IsMissing(firstDay) Or Not IsMissing(firstWeek) Then Err.Raise 5, , \"Format's FirstDayOfWeek "
           "and "
           "FirstWeekOfYear are not available in LibreOffice (module \" & inModule & \", line \" & atLine & \")\"\n"
           "    If IsMissing(codes) Then\n"
           "        ZzLackingFormat = Format(value)\n"
           "    Else\n"
           "        ZzLackingFormat = Format(value, ZzOfficeFormatCodes(CStr(codes), inModule, atLine))\n"
           "    End If\n"
           "End Function\n"
           "Private Function ZzOfficeFormatCodes(ByVal codes As String, ByVal inModule As String, ByVal atLine As "
           "Long) "
           "As String\n"
           "    Dim i As Long, k As Long, c As String, run As Long, before As String, after As String, result As "
           "String\n"
           "    Select Case LCase(codes)\n"
           "    Case \"general number\", \"currency\", \"fixed\", \"standard\", \"percent\", \"scientific\", "
           "\"yes/no\", \"true/false\", \"on/off\", \"general date\", \"long date\", \"medium date\", \"short date\", "
           "\"long time\", \"medium time\", \"short time\"\n"
           "        ZzOfficeFormatCodes = codes\n"
           "        Exit Function\n"
           "    End Select\n"
           "    i = 1\n"
           "    Do While i <= Len(codes)\n"
           "        c = LCase(Mid(codes, i, 1))\n"
           "        If c = \"\"\"\" Then\n"
           "            k = InStr(i + 1, codes, \"\"\"\")\n"
           "            If k = 0 Then k = Len(codes)\n"
           "            result = result & Mid(codes, i, k - i + 1)\n"
           "            i = k + 1\n"
           "        ElseIf c = \"\\\" Then\n"
           "            result = result & Mid(codes, i, 2)\n"
           "            i = i + 2\n"
           "        ElseIf c = \"n\" Or c = \"q\" Or c = \"w\" Or c = \"y\" Then\n"
           "            run = 1\n"
           "            Do While LCase(Mid(codes, i + run, 1)) = c\n"
           "                run = run + 1\n"
           "            Loop\n"
           "            after = \"\"\n"
           "            For k = i + run To Len(codes)\n"
           "                If LCase(Mid(codes, k, 1)) Like \"[a-z]\" Then after = LCase(Mid(codes, k, 1)): Exit For\n"
           "            Next k\n"
           "            If c = \"n\" And run <= 2 And (before = \"h\" Or after = \"s\") Then\n"
           "                result = result & String(run, \"m\")\n"
           "            ElseIf c = \"y\" And (run = 2 Or run = 4) Then\n"
           "                result = result & Mid(codes, i, run)\n"
           "            Else\n"
           "                Err.Raise 5, , \"The Format code \"\"\" & Mid(codes, i, run) & \"\"\" of \"\"\" & codes & "
           "\"\"\" gives another result in LibreOffice (module \" & inModule & \", line \" & atLine & \")\"\n"
           "            End If\n"
           "            before = c\n"
           "            i = i + run\n"
           "        Else\n"
           "            If c Like \"[a-z]\" Then before = c\n"
           "            result = result & Mid(codes, i, 1)\n"
           "            i = i + 1\n"
           "        End If\n"
           "    Loop\n"
           "    ZzOfficeFormatCodes = result\n"
           "End Function\n" +
           TimeZoneFunctions();
}

} // namespace zarododi::lo
