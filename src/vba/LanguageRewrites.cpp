/*
 * Turns VBA constructs that the office's Basic refuses or reads differently into text it takes,
 * with one function for each kind of rewrite. Most go through RewriteCodeLines, whose callback
 * returns the edits of one line; flags captured by a callback carry state from line to line, so
 * the lines must come in order. PublicConstantsOf changes no caller's text: it reads a module's
 * source into a ProjectConstants, which can serve as `before` for a later module and as `project`
 * for the rewrites that need names from other modules. Enum values are worked out in readEnums for
 * both sides.
 */
#include "vba/LanguageRewrites.h"

#include "vba/ConditionalCompilation.h"
#include "vba/DateLiteral.h"
#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <utility>

namespace zarododi::vba {

namespace {

// The modules of the VBA library, which a qualified name may name after "VBA.".
bool isVbaModule(const Token& token)
{
    return IsAnyWord(token, {"Conversion", "DateTime", "FileSystem", "Financial", "Information", "Interaction", "Math",
                             "Strings", "Constants", "Global", "KeyCodeConstants", "ColorConstants",
                             "SystemColorConstants", "VbMsgBoxResult", "VbCompareMethod", "VbVarType"});
}

// True when the module declares a constant or variable of the name: it means its own there.
bool declaresConstant(const std::vector<LexedLine>& lexed, const std::string& name)
{
    // Scope isn't weighed: a Dim inside one procedure counts for the whole module. In "Public
    // Const Limit" it is the pair Const and Limit that matches.
    for (const LexedLine& line : lexed)
        for (std::size_t t = 0; t + 1 < line.tokens.size(); ++t)
            if (IsAnyWord(line.tokens[t], {"Const", "Dim", "Private", "Public", "Global", "Static"}) &&
                IsWord(line.tokens[t + 1], name.c_str()))
                return true;
    return false;
}

// VBA's numeric constants an Enum member's expression may use.
const std::vector<std::pair<std::string, long long>>& vbaConstants()
{
    // PublicConstantsOf starts its list with a copy of this table and finds the Enum members
    // behind it by the table's size, so nothing may be put between the two. The colours keep red
    // in the low byte: green is 255 * 256 = 65280 and blue 255 * 65536 = 16711680.
    static const std::vector<std::pair<std::string, long long>> constants = {
        {"vbObjectError", -2147221504LL},
        {"vbBinaryCompare", 0},
        {"vbTextCompare", 1},
        {"vbDatabaseCompare", 2},
        {"vbEmpty", 0},
        {"vbNull", 1},
        {"vbInteger", 2},
        {"vbLong", 3},
        {"vbSingle", 4},
        {"vbDouble", 5},
        {"vbCurrency", 6},
        {"vbDate", 7},
        {"vbString", 8},
        {"vbObject", 9},
        {"vbError", 10},
        {"vbBoolean", 11},
        {"vbVariant", 12},
        {"vbDataObject", 13},
        {"vbDecimal", 14},
        {"vbByte", 17},
        {"vbLongLong", 20},
        {"vbArray", 8192},
        {"vbBlack", 0},
        {"vbRed", 255},
        {"vbGreen", 65280},
        {"vbYellow", 65535},
        {"vbBlue", 16711680},
        {"vbMagenta", 16711935},
        {"vbCyan", 16776960},
        {"vbWhite", 16777215},
        {"vbTrue", -1},
        {"vbFalse", 0},
        {"vbUseDefault", -2},
        {"vbOKOnly", 0},
        {"vbOKCancel", 1},
        {"vbYesNoCancel", 3},
        {"vbYesNo", 4},
        {"vbOK", 1},
        {"vbCancel", 2},
        {"vbYes", 6},
        {"vbNo", 7},
        {"vbSunday", 1},
        {"vbMonday", 2},
        {"vbTuesday", 3},
        {"vbWednesday", 4},
        {"vbThursday", 5},
        {"vbFriday", 6},
        {"vbSaturday", 7},
        {"vbUseSystemDayOfWeek", 0},
        {"vbUseSystem", 0},
        {"vbFirstJan1", 1},
        {"vbFirstFourDays", 2},
        {"vbFirstFullWeek", 3},
        {"vbGeneralDate", 0},
        {"vbLongDate", 1},
        {"vbShortDate", 2},
        {"vbLongTime", 3},
        {"vbShortTime", 4},
        {"vbUpperCase", 1},
        {"vbLowerCase", 2},
        {"vbProperCase", 3},
        {"vbWide", 4},
        {"vbNarrow", 8},
        {"vbUnicode", 64},
        {"vbFromUnicode", 128},
        {"vbNormal", 0},
        {"vbReadOnly", 1},
        {"vbHidden", 2},
        {"vbSystem", 4},
        {"vbDirectory", 16},
        {"vbArchive", 32},
    };
    return constants;
}

// The text of an expression from its tokens, with an Enum's name in front of a member ("Colour.Blue") dropped.
std::string expressionWithoutEnumNames(const std::string& line, const std::vector<Token>& tokens, std::size_t from,
                                       const std::vector<std::string>& enums)
{
    // Pieces are cut from the line itself, so literals keep the form they were written in, and
    // every token must belong to that one line. "Colour.Blue + 1" gives " Blue + 1".
    std::string text;
    for (std::size_t t = from; t < tokens.size(); ++t) {
        const bool enumName =
            tokens[t].kind == TokenKind::Word && t + 1 < tokens.size() && IsSymbol(tokens[t + 1], ".") &&
            std::any_of(enums.begin(), enums.end(), [&](const std::string& e) { return IsWord(tokens[t], e.c_str()); });
        if (enumName) {
            // Skips the dot too, since the loop's own step then lands on the member. With both
            // names in `enums`, "Base.Colour.Blue" loses its two qualifiers one after the other.
            ++t;
            continue;
        }
        text += " " + line.substr(tokens[t].position, tokens[t].length);
    }
    return text;
}

// The name a Type member named like a keyword of the office gets in front of its own.
constexpr const char* TypeMemberPrefix = "Zz";

} // namespace

namespace {

// The names a statement's Dim, Static or Const declares ("Dim a As Long, b(3) As String" gives a and b).
std::vector<std::string> declaredNames(const std::vector<Token>& tokens)
{
    // The outer loop looks at every token, so a second Dim after a colon on the same line is found
    // as well; the inner loop stops at the colon.
    std::vector<std::string> names;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (!IsAnyWord(tokens[t], {"Dim", "Static", "Const"}))
            continue;
        int depth = 0;
        // A name is expected right after the keyword and after each comma outside parentheses. In
        // "Dim b(3, 4) As String, c" the comma between 3 and 4 is at depth 1 and is passed over,
        // so the names are b and c. WithEvents leaves the expectation standing, and the word after
        // it is taken.
        bool expectName = true;
        for (std::size_t k = t + 1; k < tokens.size() && tokens[k].kind != TokenKind::Separator; ++k) {
            if (expectName && tokens[k].kind == TokenKind::Word && !IsWord(tokens[k], "WithEvents"))
                names.push_back(tokens[k].text);
            expectName = expectName && IsWord(tokens[k], "WithEvents");
            depth += IsSymbol(tokens[k], "(") ? 1 : IsSymbol(tokens[k], ")") ? -1 : 0;
            if (depth == 0 && IsSymbol(tokens[k], ","))
                expectName = true;
        }
    }
    return names;
}

// "Dim Month As Integer: Month = VBA.Month(d)": a procedure's own variable or constant named like a function of VBA
// that it calls qualified by VBA is named ZzMonth in the procedure, so that the call keeps meaning VBA's function once
// written without the qualifier.
void renameLocalsThatShadowVbaNames(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const std::vector<LexedLine> lexed = LexLines(lines);
    // the names to rename on each line of a procedure's body
    std::map<std::size_t, std::vector<std::string>> shadowedOn;
    for (const VbaProcedure& procedure : FindProcedures(lines)) {
        // Locals are gathered from the whole body before any call is looked at, so the order of
        // the declaration and the call within the procedure doesn't matter.
        std::vector<std::string> locals;
        for (std::size_t n = procedure.firstLine + 1; n < procedure.lastLine && n < lines.size(); ++n)
            for (const std::string& name : declaredNames(CodeTokens(lexed[n])))
                locals.push_back(name);
        std::vector<std::string> shadowed;
        for (std::size_t n = procedure.firstLine; n <= procedure.lastLine && n < lines.size(); ++n) {
            const std::vector<Token> tokens = CodeTokens(lexed[n]);
            for (std::size_t t = 0; t + 2 < tokens.size(); ++t) {
                if (!IsWord(tokens[t], "VBA") || !IsSymbol(tokens[t + 1], "."))
                    continue;
                // The function's name may follow a module's: in "VBA.DateTime.Month" it is two
                // tokens further on than in "VBA.Month".
                std::size_t name = t + 2;
                if (isVbaModule(tokens[name]) && name + 2 < tokens.size() && IsSymbol(tokens[name + 1], "."))
                    name += 2;
                // Only a local whose name is also called through VBA is renamed; a local Month in
                // a procedure without "VBA.Month" keeps its name.
                if (std::any_of(locals.begin(), locals.end(),
                                [&](const std::string& l) { return IsWord(tokens[name], l.c_str()); }))
                    shadowed.push_back(tokens[name].text);
            }
        }
        if (shadowed.empty())
            continue;
        // The same list is stored for every body line, because the local must be renamed at each
        // use and not just where the qualified call stands.
        for (std::size_t n = procedure.firstLine + 1; n < procedure.lastLine && n < lines.size(); ++n)
            shadowedOn[n] = shadowed;
    }
    if (shadowedOn.empty())
        return;
    RewriteCodeLines(
        lines, notes, "a local name that VBA's function of the name is called past renamed", [&](const CodeLine& line) {
            std::vector<LineEdit> edits;
            const auto shadowed = shadowedOn.find(line.index);
            if (shadowed == shadowedOn.end())
                return edits;
            // Member names are left alone, which is what tells the two apart: "Month =
            // VBA.Month(d)" becomes "ZzMonth = VBA.Month(d)".
            for (std::size_t t = 0; t < line.tokens.size(); ++t)
                if (!IsMemberName(line.tokens, t) &&
                    std::any_of(shadowed->second.begin(), shadowed->second.end(),
                                [&](const std::string& name) { return IsWord(line.tokens[t], name.c_str()); }))
                    edits.push_back({line.tokens[t].position, 0, "Zz"});
            return edits;
        });
}

} // namespace

void DropVbaQualifiers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    // This has to run while the qualifiers are still in the text. Once "VBA." is gone, a local
    // Month and the function Month read the same, and the call could no longer be told from the
    // variable.
    renameLocalsThatShadowVbaNames(lines, notes);
    RewriteCodeLines(lines, notes, "a name qualified by VBA written without the qualifier", [](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        for (std::size_t t = 0; t + 2 < tokens.size(); ++t) {
            // A VBA that directly follows a dot or "!" is a member of some object and no
            // qualifier, so it stays.
            const bool member = t > 0 && (IsSymbol(tokens[t - 1], ".") || IsSymbol(tokens[t - 1], "!")) &&
                                tokens[t - 1].end() == tokens[t].position;
            if (member || !IsWord(tokens[t], "VBA") || tokens[t].suffix || !IsSymbol(tokens[t + 1], ".") ||
                tokens[t + 2].kind != TokenKind::Word)
                continue;
            std::size_t name = t + 2;
            if (isVbaModule(tokens[name]) && name + 2 < tokens.size() && IsSymbol(tokens[name + 1], ".") &&
                tokens[name + 2].kind == TokenKind::Word)
                name += 2;
            // Everything from VBA up to the function's name is deleted, a module's name included:
            // "VBA.DateTime.Month(d)" becomes "Month(d)". Going on from that name keeps the
            // removed tokens from being looked at again.
            edits.push_back({tokens[t].position, tokens[name].position - tokens[t].position, ""});
            t = name;
        }
        return edits;
    });
}

void WriteVbaConstantsTheOfficeLacks(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    static const std::pair<const char*, const char*> lacking[] = {{"vbObjectError", "-2147221504"},
                                                                  {"vbLongLong", "20"}};
    const std::vector<LexedLine> lexed = LexLines(lines);
    // a module that declares a constant or variable of the name means its own
    std::vector<const char*> names;
    // Each constant is judged by itself, so a module that declares its own vbLongLong still gets
    // vbObjectError written as a number.
    for (const auto& [name, value] : lacking) {
        bool declared = false;
        for (const LexedLine& line : lexed)
            for (std::size_t t = 0; t + 1 < line.tokens.size(); ++t)
                declared = declared || (IsAnyWord(line.tokens[t], {"Const", "Dim", "Private", "Public", "Global"}) &&
                                        IsWord(line.tokens[t + 1], name));
        if (!declared)
            names.push_back(name);
    }
    RewriteCodeLines(lines, notes, "a constant of VBA the office lacks written as its value",
                     [&](const CodeLine& line) {
                         const std::vector<Token>& tokens = line.tokens;
                         std::vector<LineEdit> edits;
                         for (std::size_t t = 0; t < tokens.size(); ++t) {
                             // A name after a dot is taken for a member, so "VBA.vbObjectError" is
                             // replaced only if DropVbaQualifiers has run before.
                             const bool member = t > 0 && IsSymbol(tokens[t - 1], ".");
                             // The search in `names` compares pointers, not text. That works
                             // because `names` holds the very pointers of `lacking`; a name from
                             // elsewhere with the same letters wouldn't be found. As an example of
                             // the result, "vbObjectError + 513" becomes "-2147221504 + 513".
                             for (const auto& [name, value] : lacking)
                                 if (!member && !tokens[t].suffix && IsWord(tokens[t], name) &&
                                     std::find(names.begin(), names.end(), name) != names.end())
                                     edits.push_back({tokens[t].position, tokens[t].length, value});
                         }
                         return edits;
                     });
}

// The words the office's Basic takes for its own statements' keywords, which VBA lets a Type's member be named.
bool isOfficeKeyword(const Token& token)
{
    // words of the file statements (Open ... For Output As #1) that are no member of an object of Excel's
    return IsAnyWord(token, {"Output", "Input", "Append", "Binary", "Random"});
}

void RenameTypeMembersNamedLikeKeywords(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const char* const noteText = "a Type member named like a keyword of the office renamed";
    std::vector<std::string> renamed;
    // Tells whether the current line lies between Type and End Type. It must outlive the callback,
    // which sees one line at a time.
    bool inType = false;
    RewriteCodeLines(lines, notes, noteText, [&](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        if (tokens.empty())
            return edits;
        const std::size_t w = IsAnyWord(tokens[0], {"Public", "Private"}) ? 1 : 0;
        if (!inType && w + 1 < tokens.size() && IsWord(tokens[w], "Type")) {
            inType = true;
        } else if (inType && IsWord(tokens[0], "End") && tokens.size() > 1 && IsWord(tokens[1], "Type")) {
            inType = false;
        } else if (inType && isOfficeKeyword(tokens[0]) && tokens.size() > 1 &&
                   (IsWord(tokens[1], "As") || IsSymbol(tokens[1], "("))) {
            // Only a line that declares a member gets here, such as "Output As String" or
            // "Input(3) As Long": the keyword comes first and As or a parenthesis follows. The
            // name is remembered for the uses, which the second pass renames.
            renamed.push_back(tokens[0].text);
            edits.push_back({tokens[0].position, 0, TypeMemberPrefix});
        }
        return edits;
    });
    // The second pass touches only words directly after a dot. The declarations changed above have
    // no dot in front, so they don't get the prefix twice.
    if (renamed.empty())
        return;
    // every ".Member" of the module (a variable's, or one inside With) names the renamed member
    RewriteCodeLines(lines, notes, noteText, [&](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        for (std::size_t t = 1; t < tokens.size(); ++t)
            if (IsSymbol(tokens[t - 1], ".") && tokens[t - 1].end() == tokens[t].position &&
                std::any_of(renamed.begin(), renamed.end(),
                            [&](const std::string& r) { return IsWord(tokens[t], r.c_str()); }))
                edits.push_back({tokens[t].position, 0, TypeMemberPrefix});
        return edits;
    });
}

namespace {

// The Enums of a module with their members' values, in order through the module; with `notes`, an Enum member set to
// a constant expression is written as its value. `known` gets the members, `enums` the Enums' names, `isPublic`
// for each member whether its Enum is declared for the whole project. A value may also name the constants `outside`
// (those of other modules), qualified by one of `outsideQualifiers` or not.
void readEnums(std::vector<std::string>& lines, std::vector<AdaptationNote>* notes,
               std::vector<std::pair<std::string, long long>>& known, std::vector<std::string>& enums,
               std::vector<bool>* isPublic, const std::vector<std::pair<std::string, long long>>& outside,
               const std::vector<std::string>& outsideQualifiers)
{
    bool inEnum = false;
    bool privateEnum = false;
    // The value of a member written without one. It is empty after an expression that could not be
    // worked out, and then the following members stay unknown too, until one has a readable value
    // of its own; a wrong number would otherwise spread down the Enum.
    std::optional<long long> next = 0;
    std::vector<AdaptationNote> unwritten;
    // Without `notes` the callback makes no edits, so the lines stay as they are and `unwritten`
    // merely fills the argument.
    RewriteCodeLines(
        lines, notes ? *notes : unwritten, "an Enum member's constant expression written as its value",
        [&](const CodeLine& line) -> std::vector<LineEdit> {
            const std::vector<Token>& tokens = line.tokens;
            std::vector<LineEdit> edits;
            // The second line of a continued value would otherwise be read as a member of its own.
            if (tokens.empty() || line.continuesStatement)
                return edits;
            std::size_t w = IsAnyWord(tokens[0], {"Public", "Private"}) ? 1 : 0;
            if (!inEnum && w + 1 < tokens.size() && IsWord(tokens[w], "Enum") &&
                tokens[w + 1].kind == TokenKind::Word) {
                // Counting starts again at 0 for each Enum. An Enum without a modifier is public
                // in VBA, so only the word Private makes it private.
                inEnum = true;
                privateEnum = IsWord(tokens[0], "Private");
                next = 0;
                enums.push_back(tokens[w + 1].text);
                return edits;
            }
            if (!inEnum)
                return edits;
            if (IsWord(tokens[0], "End") && tokens.size() > 1 && IsWord(tokens[1], "Enum")) {
                inEnum = false;
                return edits;
            }
            // Names in brackets are members as well, since VBA allows "[_First]" in an Enum.
            if (tokens[0].kind != TokenKind::Word && tokens[0].kind != TokenKind::Bracketed)
                return edits;
            const std::string member = tokens[0].text;
            std::optional<long long> value = next;
            if (tokens.size() > 2 && IsSymbol(tokens[1], "=")) {
                // A value already written as a number, such as 5 or -1, is read for the count but
                // not rewritten, so it brings no note.
                const bool plainNumber =
                    (tokens.size() == 3 && tokens[2].kind == TokenKind::Number) ||
                    (tokens.size() == 4 && IsSymbol(tokens[2], "-") && tokens[3].kind == TokenKind::Number);
                // The list is built anew for each member because `known` grows on the way: a
                // member may use the ones above it. The module's own names stand before those from
                // outside.
                std::vector<std::pair<std::string, long long>> names = known;
                names.insert(names.end(), outside.begin(), outside.end());
                std::vector<std::string> qualifiers = enums;
                qualifiers.insert(qualifiers.end(), outsideQualifiers.begin(), outsideQualifiers.end());
                value = EvaluateWholeNumber(expressionWithoutEnumNames(line.text, tokens, 2, qualifiers), names);
                // The replacement covers this line alone, so a value that goes on to the next line
                // isn't written over.
                if (notes && value && !plainNumber && !line.continuesOnNextLine)
                    edits.push_back(
                        {tokens[2].position, tokens.back().end() - tokens[2].position, std::to_string(*value)});
            }
            // Both lists grow together, so entry m of `isPublic` always belongs to the m-th member
            // added to `known`. Members of unknown value are in neither.
            if (value) {
                known.emplace_back(member, *value);
                if (isPublic)
                    isPublic->push_back(!privateEnum);
            }
            // In an Enum with A = 5, B and C, the counter goes from 5 to 6 and 7. When the value
            // is missing, the counter is emptied too.
            next = value ? std::optional<long long>(*value + 1) : std::nullopt;
            return edits;
        });
}

} // namespace

ProjectConstants PublicConstantsOf(const std::string& source, const ProjectConstants& before)
{
    // A copy of the text split into lines; the caller's source is not touched.
    std::vector<std::string> lines = SplitLines(source);
    std::vector<std::pair<std::string, long long>> known = vbaConstants();
    std::vector<std::string> enums;
    std::vector<bool> isPublic;
    std::vector<std::pair<std::string, long long>> outside = before.members;
    // Literals with a point, an exponent, a quote or a "#" are kept out, as they may be fractions,
    // strings or dates, and this list takes whole numbers only.
    for (const auto& [name, literal] : before.literals)
        if (literal.find_first_of(".eE\"#") == std::string::npos)
            if (const std::optional<long long> value = EvaluateWholeNumber(literal, {}))
                outside.emplace_back(name, *value);
    std::vector<std::string> outsideQualifiers = before.names;
    outsideQualifiers.insert(outsideQualifiers.end(), before.modules.begin(), before.modules.end());
    outsideQualifiers.emplace_back("VBA"); // the text is read before VBA's qualifiers are dropped
    readEnums(lines, nullptr, known, enums, &isPublic, outside, outsideQualifiers);
    ProjectConstants project;
    project.names = enums;
    // readEnums appended the members behind the VBA table that `known` started with, so member m
    // is at the table's size plus m. Members of a Private Enum helped to work out the values but
    // are not handed on.
    for (std::size_t m = 0; m < isPublic.size(); ++m)
        if (isPublic[m])
            project.members.push_back(known[vbaConstants().size() + m]);
    // the constants of the modules before, for the values of this one's
    known.insert(known.end(), before.members.begin(), before.members.end());
    enums.insert(enums.end(), before.names.begin(), before.names.end());
    enums.insert(enums.end(), before.modules.begin(), before.modules.end());
    for (const auto& [name, literal] : before.literals)
        if (literal.find_first_of(".eE\"#") == std::string::npos)
            if (const std::optional<long long> value = EvaluateWholeNumber(literal, {}))
                known.emplace_back(name, *value);
    // Logical statements join continued lines, so a constant whose value goes on to another line
    // is read whole. Constants are taken from top to bottom, and each can use those already found.
    for (const Statement& statement : LogicalStatements(lines)) {
        // Public|Global Const Name [As Type] = literal or whole-number expression
        if (statement.size() < 5 || !IsAnyWord(statement[0], {"Public", "Global"}) || !IsWord(statement[1], "Const") ||
            statement[2].kind != TokenKind::Word)
            continue;
        // In "Public Const Limit As Long = 5" the equals sign is token 5; without "As Long" it is
        // token 3.
        const bool typed = IsWord(statement[3], "As");
        const std::size_t equals = typed ? 5 : 3;
        if (statement.size() <= equals + 1 || !IsSymbol(statement[equals], "="))
            continue;
        const Token& value = statement.back();
        // A literal is exactly one token after the equals sign. "-5" has two and goes through the
        // expression branch below.
        const bool literal =
            statement.size() == equals + 2 &&
            (value.kind == TokenKind::Number || value.kind == TokenKind::String || value.kind == TokenKind::Date);
        // The literal is kept as written, with its quotes or "#" signs, so that it can be put into
        // another module's text unchanged. A whole number also goes into `known`, where later
        // constants of this module can refer to it.
        if (literal) {
            project.literals.emplace_back(statement[2].text, lines[value.line].substr(value.position, value.length));
            if (value.kind == TokenKind::Number && value.text.find_first_of(".eE#!@") == std::string::npos)
                if (const std::optional<long long> whole = EvaluateWholeNumber(value.text, {}))
                    known.emplace_back(statement[2].text, *whole);
            continue;
        }
        // an expression: its value when it is a whole number of a whole-number type, as VBA converts it
        const bool wholeType = typed && IsAnyWord(statement[4], {"Byte", "Integer", "Long", "LongLong"});
        // Without a declared whole-number type, "/", "^" or a fractional number may give a Double,
        // so the constant is passed over: "Public Const Half = 5 / 2" is 2.5 and must not be
        // handed on as a whole number. With a type such as Long, VBA converts the result to a
        // whole number anyway.
        bool whole = true;
        std::string expression;
        for (std::size_t t = equals + 1; t < statement.size(); ++t) {
            const Token& k = statement[t];
            whole = whole && (wholeType ||
                              (!IsSymbol(k, "/") && !IsSymbol(k, "^") &&
                               (k.kind != TokenKind::Number || k.text.find_first_of(".eE#!@") == std::string::npos)));
            // Drops qualifiers as expressionWithoutEnumNames does. That helper works on a single
            // line, while the tokens of a joined statement can lie on several, so each piece is
            // cut here from its own token's line.
            const bool qualifier =
                k.kind == TokenKind::Word && t + 1 < statement.size() && IsSymbol(statement[t + 1], ".") &&
                std::any_of(enums.begin(), enums.end(), [&](const std::string& e) { return IsWord(k, e.c_str()); });
            if (qualifier) {
                ++t;
                continue;
            }
            expression += " " + lines[k.line].substr(k.position, k.length);
        }
        if (!whole)
            continue;
        // The result is stored twice: as text for the modules that come after, and as a number for
        // the constants further down in this one.
        if (const std::optional<long long> number = EvaluateWholeNumber(expression, known)) {
            project.literals.emplace_back(statement[2].text, std::to_string(*number));
            known.emplace_back(statement[2].text, *number);
        }
    }
    return project;
}

void WriteEnumValuesAsNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                              const ProjectConstants& project)
{
    std::vector<std::pair<std::string, long long>> known = vbaConstants();
    std::vector<std::string> enums;
    // the module's own Enums come first, so that its names mean its own members
    const std::vector<LexedLine> lexedBefore = LexLines(lines);
    std::vector<std::pair<std::string, long long>> outside = project.members;
    for (const auto& [name, literal] : project.literals)
        if (literal.find_first_of(".eE\"#") == std::string::npos && !declaresConstant(lexedBefore, name))
            if (const std::optional<long long> value = EvaluateWholeNumber(literal, {}))
                outside.emplace_back(name, *value);
    std::vector<std::string> outsideQualifiers = project.names;
    outsideQualifiers.insert(outsideQualifiers.end(), project.modules.begin(), project.modules.end());
    // This comes before the names of other modules are appended, so the module's own members end
    // up ahead of them in `known`. It also rewrites Enum values in `lines`.
    readEnums(lines, &notes, known, enums, nullptr, outside, outsideQualifiers);
    known.insert(known.end(), project.members.begin(), project.members.end());
    enums.insert(enums.end(), project.names.begin(), project.names.end());
    enums.insert(enums.end(), project.modules.begin(), project.modules.end());
    // the Enums of VBA, whose names may qualify their members
    for (const char* name : {"VbDayOfWeek", "VbFirstWeekOfYear", "VbCompareMethod", "VbVarType", "VbMsgBoxResult",
                             "VbMsgBoxStyle", "VbDateTimeFormat", "VbStrConv", "VbFileAttribute", "VbTriState"})
        enums.emplace_back(name);
    // readEnums may have edited the lines, so they are lexed again for the check on parameters'
    // defaults further down.
    const std::vector<LexedLine> lexed = LexLines(lines);
    auto expressionText = [&](const std::string& line, const std::vector<Token>& tokens, std::size_t from) {
        return expressionWithoutEnumNames(line, tokens, from, enums);
    };
    // the project's whole-number constants of other modules, which the office does not take in a Const's value
    for (const auto& [name, value] : outside)
        if (std::none_of(project.members.begin(), project.members.end(),
                         [&](const auto& m) { return m.first == name; }))
            known.emplace_back(name, value);

    // Const statements whose value names such constants, an Enum's members or VBA's constants, all whole numbers
    RewriteCodeLines(lines, notes, "a Const's value naming constants written as its value", [&](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        // The edit replaces text within one line, so a Const written over several lines is left
        // alone.
        if (line.continuesStatement || line.continuesOnNextLine)
            return edits;
        std::size_t w = 0;
        while (w < tokens.size() && IsAnyWord(tokens[w], {"Public", "Private", "Global"}))
            ++w;
        // At least four tokens are needed from Const on: the keyword, the name, the equals sign
        // and a value. The indexes used next rely on it.
        if (w + 3 >= tokens.size() || !IsWord(tokens[w], "Const"))
            return edits;
        // In "Private Const A As Long = B" w is 1, so this starts at token 3, finds As there and
        // moves on to the equals sign at token 5.
        std::size_t equals = w + 2;
        if (equals + 1 < tokens.size() && IsWord(tokens[equals], "As"))
            equals += 2;
        if (equals + 1 >= tokens.size() || !IsSymbol(tokens[equals], "="))
            return edits;
        bool namesKnown = false;
        bool whole = true;
        // A comma or a colon means that more follows than one value, and replacing up to the
        // line's end would swallow it. "/" and "^" may give fractions. A number starting with "&"
        // is let through although it contains an E, which is a digit in "&HFE".
        for (std::size_t t = equals + 1; t < tokens.size(); ++t) {
            const Token& k = tokens[t];
            whole = whole && k.kind != TokenKind::Separator && !IsSymbol(k, ",") && !IsSymbol(k, "/") &&
                    !IsSymbol(k, "^") &&
                    (k.kind != TokenKind::Number || k.text.find_first_of(".eE#!@") == std::string::npos ||
                     k.text.rfind("&", 0) == 0);
            namesKnown =
                namesKnown || (k.kind == TokenKind::Word && std::any_of(known.begin(), known.end(), [&](const auto& m) {
                                   return IsWord(k, m.first.c_str());
                               }));
        }
        // An expression of plain numbers, such as "2 + 3", names nothing the office lacks and
        // stays as written.
        if (!namesKnown || !whole)
            return edits;
        const std::optional<long long> value =
            EvaluateWholeNumber(expressionText(line.text, tokens, equals + 1), known);
        // Everything after the equals sign is replaced: "Const Style = vbYesNo + 256" becomes
        // "Const Style = 260", as vbYesNo is 4.
        if (value)
            edits.push_back({tokens[equals + 1].position, tokens.back().end() - tokens[equals + 1].position,
                             std::to_string(*value)});
        return edits;
    });

    // Parameters' defaults that name a member, in the declarations of procedures.
    bool inDeclaration = false;
    RewriteCodeLines(
        lines, notes, "a parameter's default naming a constant written as its value", [&](const CodeLine& line) {
            const std::vector<Token>& tokens = line.tokens;
            std::vector<LineEdit> edits;
            // A declaration can go on over several lines, and only its first one is recognised by
            // ProcedureDeclaredBy. The flag carries over to the lines below for as long as they
            // are continued, so the defaults there are found too, while an "=" in the body isn't
            // taken for one.
            inDeclaration = inDeclaration || ProcedureDeclaredBy(line.text).has_value();
            if (!inDeclaration)
                return edits;
            inDeclaration = line.continuesOnNextLine;
            for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
                if (!IsSymbol(tokens[t], "="))
                    continue;
                // The default ends before the next comma, closing parenthesis or continuation
                // sign; `end` is the index just past it.
                std::size_t end = t + 1;
                while (end < tokens.size() && !IsSymbol(tokens[end], ",") && !IsSymbol(tokens[end], ")") &&
                       tokens[end].kind != TokenKind::Continuation)
                    ++end;
                // the office takes no name in a default, neither VBA's constants nor Enum members
                const bool namesConstant =
                    std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(t + 1),
                                tokens.begin() + static_cast<std::ptrdiff_t>(end), [&](const Token& k) {
                                    return k.kind == TokenKind::Word &&
                                           std::any_of(known.begin(), known.end(),
                                                       [&](const auto& m) { return IsWord(k, m.first.c_str()); });
                                });
                // A default that is a single name is looked up among the project's literals first.
                // This is the way string and date constants get in, which have no whole-number
                // value to work out.
                const auto literal =
                    end == t + 2 ? std::find_if(project.literals.begin(), project.literals.end(),
                                                [&](const auto& c) { return IsWord(tokens[t + 1], c.first.c_str()); })
                                 : project.literals.end();
                // A module that declares the name itself means its own constant, so the project's
                // literal must not replace it.
                if (literal != project.literals.end() && !declaresConstant(lexed, literal->first)) {
                    edits.push_back({tokens[t + 1].position, tokens[t + 1].length, literal->second});
                    continue;
                }
                if (!namesConstant || end == t + 1)
                    continue;
                // The tokens are cut off at `end` because the helper reads to the end of what it
                // gets; otherwise the parameters that follow would become part of the expression.
                const std::optional<long long> value = EvaluateWholeNumber(
                    expressionText(
                        line.text,
                        std::vector<Token>(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end)), t + 1),
                    known);
                if (value)
                    edits.push_back({tokens[t + 1].position, tokens[end - 1].end() - tokens[t + 1].position,
                                     std::to_string(*value)});
            }
            return edits;
        });
}

void DeclareArrayResultsAsVariant(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    bool inDeclaration = false;
    RewriteCodeLines(lines, notes, "a procedure's array result declared As Variant", [&](const CodeLine& line) {
        std::vector<LineEdit> edits;
        const std::optional<ProcedureHeading> heading = ProcedureDeclaredBy(line.text);
        // A Sub has no result, so only the other kinds of procedure start a declaration here.
        inDeclaration = inDeclaration || (heading && heading->kind != ProcedureKind::Sub);
        if (!inDeclaration)
            return edits;
        // The result's type stands on the declaration's last line, so the lines before it are only
        // passed through.
        inDeclaration = line.continuesOnNextLine;
        if (inDeclaration)
            return edits;
        // the declaration's last line ends "As Type()" or "As Library.Type()" (statements may follow it)
        const auto separator = std::find_if(line.tokens.begin(), line.tokens.end(),
                                            [](const Token& k) { return k.kind == TokenKind::Separator; });
        // Cut at the first colon, so that the type is still at the end when a statement follows on
        // the same line.
        const std::vector<Token> tokens(line.tokens.begin(), separator);
        const std::size_t count = tokens.size();
        // "Function F()" ends in the same two parentheses. There the token before them is F, with
        // Function and not As in front of it, so the test on As below leaves it alone.
        if (count < 4 || !IsSymbol(tokens[count - 1], ")") || !IsSymbol(tokens[count - 2], "("))
            return edits;
        std::size_t type = count - 3;
        // Steps back over a qualifier, two tokens for each "Library.", so that the whole qualified
        // name is replaced. In "Function F() As Long()" the type is token 5 with As at token 4,
        // and "Long()" becomes "Variant".
        while (type >= 2 && IsSymbol(tokens[type - 1], ".") && tokens[type - 2].kind == TokenKind::Word)
            type -= 2;
        if (type >= 1 && tokens[type].kind == TokenKind::Word && IsWord(tokens[type - 1], "As"))
            edits.push_back({tokens[type].position, tokens[count - 1].end() - tokens[type].position, "Variant"});
        return edits;
    });
}

void CommentOutProcedureAttributes(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    // Only lines strictly between a procedure's first and last are looked at, so Attribute lines
    // at module level stay. The mark goes in front of the first character that isn't blank, which
    // keeps the indentation.
    for (const VbaProcedure& procedure : FindProcedures(lines))
        for (std::size_t n = procedure.firstLine + 1; n < procedure.lastLine; ++n)
            if (IsAttributeLine(lines[n]))
                edits[n].push_back({lines[n].find_first_not_of(" \t"), 0, "' "});
    ApplyEdits(lines, std::move(edits), notes, "an Attribute line inside a procedure made a comment");
}

void ReDimMembersThroughLocalArrays(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    RewriteCodeLines(
        lines, notes, "a ReDim of a Type's array member made through a local array", [](const CodeLine& line) {
            const std::vector<Token>& tokens = line.tokens;
            std::vector<LineEdit> edits;
            // The whole ReDim is replaced by one edit on one line, so a statement that is
            // continued in either direction is left as written.
            if (line.continuesStatement || line.continuesOnNextLine)
                return edits;
            // the ReDim starts the line, or follows Then of a single-line If without Else
            std::size_t first = 0;
            // After Then, the added statements still hang on the condition, because VBA runs
            // everything behind Then on that line only when it is true. A Then that ends the line
            // leaves `first` at the token count, which the next test turns away.
            if (!tokens.empty() && IsWord(tokens[0], "If")) {
                const auto then =
                    std::find_if(tokens.begin(), tokens.end(), [](const Token& k) { return IsWord(k, "Then"); });
                const bool withElse =
                    std::any_of(tokens.begin(), tokens.end(), [](const Token& k) { return IsWord(k, "Else"); });
                if (then != tokens.end() && !withElse)
                    first = static_cast<std::size_t>(then - tokens.begin()) + 1;
            }
            if (first >= tokens.size() || !IsWord(tokens[first], "ReDim"))
                return edits;
            std::size_t t = first + 1;
            const bool preserve = t < tokens.size() && IsWord(tokens[t], "Preserve");
            if (preserve)
                ++t;
            // the member: ".Name", "a.b.Name": up to the "(" of the bounds, with a "." in it
            const std::size_t memberStart = t;
            // A name without a dot is an ordinary array, which needs no detour through a local
            // one.
            bool dotted = false;
            while (t < tokens.size() && (tokens[t].kind == TokenKind::Word || IsSymbol(tokens[t], "."))) {
                dotted = dotted || IsSymbol(tokens[t], ".");
                ++t;
            }
            if (!dotted || t == memberStart || t >= tokens.size() || !IsSymbol(tokens[t], "(") ||
                tokens[t - 1].kind != TokenKind::Word)
                return edits;
            // the bounds, to their ")", then "As Type" ending the statement
            const std::size_t open = t;
            // Bounds may hold parentheses of their own, as in "(1 To UBound(x) + 1)", so they are
            // counted. If they never close, `close` equals the token count and the next test gives
            // up.
            int depth = 0;
            for (; t < tokens.size(); ++t) {
                depth += IsSymbol(tokens[t], "(") ? 1 : IsSymbol(tokens[t], ")") ? -1 : 0;
                if (depth == 0)
                    break;
            }
            const std::size_t close = t;
            // The local array is declared with the type after As, so a ReDim that doesn't state
            // one can't be rewritten.
            if (close + 2 >= tokens.size() || !IsWord(tokens[close + 1], "As"))
                return edits;
            std::size_t typeEnd = close + 2;
            while (typeEnd + 2 < tokens.size() && IsSymbol(tokens[typeEnd + 1], ".") &&
                   tokens[typeEnd + 2].kind == TokenKind::Word)
                typeEnd += 2;
            // The type must end the line. A second array after a comma, or another statement after
            // a colon, would be lost, because the edit replaces everything up to the last token.
            if (tokens[close + 2].kind != TokenKind::Word || typeEnd + 1 != tokens.size())
                return edits;
            const auto text = [&](std::size_t from, std::size_t to) {
                return line.text.substr(tokens[from].position, tokens[to].end() - tokens[from].position);
            };
            const std::string member = text(memberStart, open - 1);
            // At most one ReDim is rewritten on a line, so the line number is enough to keep the
            // locals of a module apart.
            const std::string local = "ZzReDim" + std::to_string(line.index + 1);
            std::string rewritten = "Dim " + local + "() As " + text(close + 2, typeEnd) + ": ";
            // a member never sized whose elements are a Type is an object in the office, not an empty array: taken
            // as the local's elements it makes the ReDim Preserve fail with error 91, so it is taken only when an array
            if (preserve)
                rewritten += "Do While IsArray(" + member + "): " + local + " = " + member + ": Exit Do: Loop: ";
            rewritten += std::string("ReDim ") + (preserve ? "Preserve " : "") + local + text(open, close) + ": " +
                         member + " = " + local;
            edits.push_back({tokens[first].position, tokens.back().end() - tokens[first].position, rewritten});
            return edits;
        });
}

namespace {

// True when the statement's values must be constant: a Const statement or a procedure's declaration (its defaults).
bool takesOnlyConstants(const Statement& statement)
{
    std::size_t w = 0;
    while (w < statement.size() && IsAnyWord(statement[w], {"Public", "Private", "Global", "Friend", "Static"}))
        ++w;
    return w < statement.size() && IsAnyWord(statement[w], {"Const", "Sub", "Function", "Property"});
}

std::string numberText(double value)
{
    // to_chars writes a point whatever the locale, and the fixed format never gives an exponent.
    // The digits are the fewest that read back as the same double. The buffer is sized for values
    // of dates, a count of days with a fraction, and not for any double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

} // namespace

void WriteTimeLiteralsAsDateValues(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : LogicalStatements(lines)) {
        // The kind of the whole statement decides the form, because a Const or a parameter's
        // default can't hold a call such as CDate.
        const bool constant = takesOnlyConstants(statement);
        for (const Token& token : statement) {
            if (token.kind != TokenKind::Date)
                continue;
            const std::optional<DateLiteralValue> date = ValueOfDateLiteral(token.text);
            // in an expression the office gives every date literal as a Double
            if (!date || (constant && !date->hasTime))
                continue;
            // Noon on 1 January 1900 is 2.5 days after 30 December 1899: "x = #1/1/1900 12:00:00
            // PM#" becomes "x = CDate(2.5)", while a Const gets the bare 2.5. A literal without a
            // time is left alone in a Const or a declaration, but wrapped in CDate in an
            // expression.
            const std::string value = numberText(date->value);
            edits[token.line].push_back({token.position, token.length, constant ? value : "CDate(" + value + ")"});
        }
    }
    ApplyEdits(lines, std::move(edits), notes, "a date literal with a time written as its value");
}

void DeclareProjectEnumsAsLong(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                               const ProjectConstants& project)
{
    RewriteCodeLines(lines, notes, "an Enum of the project declared as Long", [&](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        // Every As on the line is looked at, so variables, parameters, Type members and results
        // are treated alike.
        for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
            if (!IsWord(tokens[t], "As") || tokens[t + 1].kind != TokenKind::Word)
                continue;
            // "As Shade" or "As Base.Shade"
            std::size_t type = t + 1;
            // The qualifier is skipped only when it is one of the project's modules. With any
            // other name in front, `type` stays on that name, which then has to be an Enum's
            // itself to match.
            if (type + 2 < tokens.size() && IsSymbol(tokens[type + 1], ".") &&
                std::any_of(project.modules.begin(), project.modules.end(),
                            [&](const std::string& m) { return IsWord(tokens[type], m.c_str()); }))
                type += 2;
            if (!std::any_of(project.names.begin(), project.names.end(),
                             [&](const std::string& e) { return IsWord(tokens[type], e.c_str()); }))
                continue;
            // The qualifier goes together with the name: "Dim s As Base.Shade" becomes "Dim s As
            // Long".
            edits.push_back({tokens[t + 1].position, tokens[type].end() - tokens[t + 1].position, "Long"});
        }
        return edits;
    });
}

void RenameNamesTheOfficeTakesForKeywords(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                          const ProjectConstants& project)
{
    RewriteCodeLines(lines, notes, "a name the office takes for a keyword renamed", [&](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            if (!IsWord(tokens[t], "Compare") && !IsWord(tokens[t], "Base"))
                continue;
            // a module's name qualifies its members ("Base.Limit"), and stays
            const bool module = t + 1 < tokens.size() && IsSymbol(tokens[t + 1], ".") &&
                                std::any_of(project.modules.begin(), project.modules.end(),
                                            [&](const std::string& m) { return IsWord(tokens[t], m.c_str()); });
            if (module)
                continue;
            // "Option Compare Text" and "Option Base 1" use the words as real keywords, and
            // "Compare:=" names a parameter of the procedure that is called. A prefix would break
            // either.
            const bool option = t > 0 && IsWord(tokens[t - 1], "Option");
            const bool namedArgument = t + 1 < tokens.size() && IsSymbol(tokens[t + 1], ":=");
            if (!IsMemberName(tokens, t) && !option && !namedArgument)
                edits.push_back({tokens[t].position, 0, TypeMemberPrefix});
        }
        return edits;
    });
}

void WriteTimeSerialAsItsValue(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::string source;
    for (const std::string& line : lines)
        source += line + "\n";
    // A module with its own TimeSerial means that one, so none of its calls are touched.
    if (DeclaresProcedure(source, "TimeSerial"))
        return;
    RewriteCodeLines(lines, notes, "TimeSerial written as the time it gives", [](const CodeLine& line) {
        const std::vector<Token>& tokens = line.tokens;
        std::vector<LineEdit> edits;
        for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
            if (IsMemberName(tokens, t) || !IsWord(tokens[t], "TimeSerial") || tokens[t].suffix ||
                !IsSymbol(tokens[t + 1], "("))
                continue;
            // the three arguments, split at the commas outside parentheses, up to the closing parenthesis
            std::vector<std::pair<std::size_t, std::size_t>> arguments;
            std::size_t from = t + 2;
            // Starts at 1 because the opening parenthesis is already behind. A comma splits
            // arguments only at depth 1, so the one in "TimeSerial(f(a, b), 0, 0)" within f stays
            // inside the first argument.
            int depth = 1;
            std::size_t k = t + 2;
            for (; k < tokens.size(); ++k) {
                depth += IsSymbol(tokens[k], "(") ? 1 : IsSymbol(tokens[k], ")") ? -1 : 0;
                if (depth == 0 || (depth == 1 && IsSymbol(tokens[k], ","))) {
                    arguments.emplace_back(from, k);
                    from = k + 1;
                }
                if (depth == 0)
                    break;
            }
            // Calls that don't close on this line, or that don't have exactly three filled
            // arguments, stay as they are.
            if (k == tokens.size() || arguments.size() != 3 ||
                std::any_of(arguments.begin(), arguments.end(), [](const auto& a) { return a.first == a.second; }))
                continue;
            const auto text = [&](const std::pair<std::size_t, std::size_t>& a) {
                return line.text.substr(tokens[a.first].position,
                                        tokens[a.second - 1].end() - tokens[a.first].position);
            };
            // TimeSerial(1, 30, 0) comes to (3600 + 1800 + 0) / 86400 = 0.0625, the part of a day
            // that 1:30 is. CDbl does two things: its parentheses hold an argument like "n + 1"
            // together, and it keeps the product out of Integer, where 10 * 3600 = 36000 would
            // exceed 32767.
            edits.push_back({tokens[t].position, tokens[k].end() - tokens[t].position,
                             "CDate((CDbl(" + text(arguments[0]) + ") * 3600 + CDbl(" + text(arguments[1]) +
                                 ") * 60 + CDbl(" + text(arguments[2]) + ")) / 86400)"});
            // Goes on after the closing parenthesis. The edit covers the arguments, so an edit for
            // a call nested in them would overlap it.
            t = k;
        }
        return edits;
    });
}

} // namespace zarododi::vba
