#include "vba/SourceAdaptation.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/ArrayAllocationTest.h"
#include "vba/ClassDefaultMembers.h"
#include "vba/ClassEnumMembers.h"
#include "vba/ClassEvents.h"
#include "vba/DefaultsTheOfficeLacks.h"
#include "vba/ErrorLineNumbers.h"
#include "vba/ExponentSign.h"
#include "vba/ForEachMembers.h"
#include "vba/FunctionResultMembers.h"
#include "vba/LanguageRewrites.h"
#include "vba/LogicalOperatorPrecedence.h"
#include "vba/NamedArguments.h"
#include "vba/ParameterDefaults.h"
#include "vba/ProjectTypes.h"
#include "vba/StatementRewrites.h"
#include "vba/StaticArrays.h"
#include "vba/TerminateTiming.h"
#include "vba/TypeLSet.h"
#include "vba/TypeResults.h"
#include "vba/VbaSourceText.h"
#include "vba/WithObjectsOnce.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace zarododi::vba {

namespace {

// Drops the colon that starts the statements of a single-line If ("If x Then: y" becomes "If x Then  y"). VBA
// takes that colon as an empty statement before the others, all of them under the condition, as they are without
// it. Returns whether the line changed.
bool dropColonAfterThen(std::string& line)
{
    const std::vector<Token> tokens = LexLine(line);
    bool changed = false;
    bool statementStart = true;
    bool inCondition = false;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (token.kind == TokenKind::Comment)
            break;
        if (token.kind == TokenKind::Separator) {
            statementStart = true;
            inCondition = false;
        } else if (statementStart && IsWord(token, "If")) {
            inCondition = true;
            statementStart = false;
        } else if (inCondition && IsWord(token, "Then")) {
            inCondition = false;
            statementStart = true;
            if (t + 1 < tokens.size() && tokens[t + 1].kind == TokenKind::Separator &&
                CodeFollows(line, tokens[t + 1].end())) {
                line[tokens[t + 1].position] = ' ';
                changed = true;
                ++t;
            }
        } else {
            statementStart = IsWord(token, "Else");
        }
    }
    return changed;
}

bool isWord(const CodeWord& word, const char* text)
{
    return SameTextIgnoringCase(word.text, text);
}

// The position of "Static" in a procedure's first line ("Public Static Function F()"), or npos.
std::size_t staticOfProcedure(const std::string& line)
{
    const auto words = CodeWords(line);
    std::size_t i = 0;
    if (i < words.size() && (isWord(words[i], "Public") || isWord(words[i], "Private") || isWord(words[i], "Friend")))
        ++i;
    if (i + 1 < words.size() && isWord(words[i], "Static") &&
        (isWord(words[i + 1], "Sub") || isWord(words[i + 1], "Function") || isWord(words[i + 1], "Property")))
        return words[i].position;
    return std::string::npos;
}

// A Static procedure keeps all its local variables between calls. The office's parser takes "Static Sub" but
// keeps nothing, and rejects "Public Static Sub" and the like; the same program is the procedure without Static
// whose Dim statements are Static statements. That holds when every local variable is declared (Option Explicit)
// and each Dim starts its line; the office cannot ReDim a Static array, so a procedure with ReDim cannot be
// rewritten. Such procedures raise Error rather than run otherwise than in Excel.
void adaptStaticProcedures(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    bool optionExplicit = false;
    for (const std::string& line : lines)
        optionExplicit = optionExplicit || LineStartsWithKeyword(line, "Option Explicit");
    for (std::size_t first = 0; first < lines.size(); ++first) {
        const std::size_t keyword = staticOfProcedure(lines[first]);
        if (keyword == std::string::npos)
            continue;
        // where it ends, as for any procedure, also after a procedure that an End of the wrong kind leaves open
        const std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
        const std::size_t last = first + FindProcedures(rest).front().lastLine;
        const int number = static_cast<int>(first) + 1;
        auto refuse = [&](const std::string& reason) {
            throw Error("Line " + std::to_string(number) +
                        ": the local variables of this Static procedure cannot be kept between calls as Excel "
                        "keeps them, because " +
                        reason);
        };
        std::vector<std::size_t> dims;
        std::vector<std::string> redims;
        for (std::size_t i = first; i <= last; ++i) {
            const auto words = CodeWords(lines[i]);
            for (std::size_t w = 0; w < words.size(); ++w) {
                if (isWord(words[w], "ReDim"))
                    redims.push_back(w + 1 < words.size() && isWord(words[w + 1], "Preserve") && w + 2 < words.size()
                                         ? words[w + 2].text
                                     : w + 1 < words.size() ? words[w + 1].text
                                                            : std::string());
                if (isWord(words[w], "Dim")) {
                    if (w != 0 || i == first)
                        refuse("a Dim statement does not start its line");
                    dims.push_back(i);
                }
            }
        }
        // a ReDim of an array its Dim declares resizes a Static array (which the module then declares); one that
        // declares its array itself would not keep it
        for (const std::string& redimmed : redims) {
            const bool declared = std::any_of(dims.begin(), dims.end(), [&](std::size_t i) {
                const auto words = CodeWords(lines[i]);
                return std::any_of(words.begin() + 1, words.end(),
                                   [&](const CodeWord& w) { return isWord(w, redimmed.c_str()); });
            });
            if (!declared)
                refuse("it uses ReDim of an array that no Dim statement of it declares");
        }
        if (!optionExplicit && !dims.empty())
            refuse("the module has no Option Explicit");
        if (!optionExplicit) {
            // without declared variables it may still use undeclared ones, which would not be kept
            bool body = false;
            for (std::size_t i = first + 1; i < last; ++i)
                body = body || !CodeWords(lines[i]).empty();
            if (body)
                refuse("the module has no Option Explicit");
        }
        lines[first].erase(keyword, std::string("Static ").size());
        for (const std::size_t i : dims) {
            const std::size_t dim = CodeWords(lines[i]).front().position;
            lines[i].replace(dim, 3, "Static");
        }
        notes.push_back({number, "a Static procedure: its Dim statements made Static"});
        first = last;
    }
}

// The name a line number becomes as a label; the office's parser takes only names as labels.
constexpr const char* LineLabelPrefix = "ZzLine";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The position of a line number that labels the line ("10 x = 1", "20: y = 2"), else npos; length gets its digits.
std::size_t lineNumberLabel(const std::string& line, std::size_t& length)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    std::size_t end = i;
    while (end < line.size() && isDigit(line[end]))
        ++end;
    if (end == i || (end < line.size() && !IsBlank(line[end]) && line[end] != ':'))
        return std::string::npos;
    length = end - i;
    return i;
}

// True when the words of a numbered line (its number first) go on with a block the office takes no label inside of:
// Else, ElseIf, Case, End If, End Select, End With, Loop, Wend.
bool goesOnWithBlock(const std::vector<CodeWord>& words)
{
    if (words.size() < 2)
        return false;
    const std::string& keyword = words[1].text;
    for (const char* word : {"Else", "ElseIf", "Case", "Loop", "Wend"})
        if (SameTextIgnoringCase(keyword, word))
            return true;
    return SameTextIgnoringCase(keyword, "End") && words.size() > 2 &&
           (SameTextIgnoringCase(words[2].text, "If") || SameTextIgnoringCase(words[2].text, "Select") ||
            SameTextIgnoringCase(words[2].text, "With"));
}

// Line numbers label lines in VBA; the office's parser rejects them. The same program has a name for each
// (ZzLine10) and jumps to that name. Erl, which tells the line number last passed, is kept before
// (KeepErrorLineNumbers).
void adaptLineNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::vector<std::size_t> labelled;
    bool continued = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t length = 0;
        if (!continued && lineNumberLabel(lines[i], length) != std::string::npos)
            labelled.push_back(i);
        continued = ContinuesOnNextLine(lines[i]);
    }
    if (labelled.empty())
        return;
    // the line numbers a jump may name: those after GoTo, GoSub, Resume, Then, Else or a list's comma
    std::set<std::string> targets;
    for (const Statement& statement : LogicalStatements(lines))
        for (std::size_t t = 1; t < statement.size(); ++t)
            if (statement[t].kind == TokenKind::Number &&
                (IsSymbol(statement[t - 1], ",") || IsWord(statement[t - 1], "GoTo") ||
                 IsWord(statement[t - 1], "GoSub") || IsWord(statement[t - 1], "Resume") ||
                 IsWord(statement[t - 1], "Then") || IsWord(statement[t - 1], "Else")))
                targets.insert(statement[t].text);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        // Insertions, right to left so that the positions stay valid.
        std::vector<std::pair<std::size_t, std::string>> inserts;
        const auto words = CodeWords(line);
        for (const auto& [position, word] : words) {
            const bool jump = SameTextIgnoringCase(word, "GoTo") || SameTextIgnoringCase(word, "GoSub") ||
                              SameTextIgnoringCase(word, "Resume");
            const bool implicitJump = SameTextIgnoringCase(word, "Then") || SameTextIgnoringCase(word, "Else");
            if (!jump && !implicitJump)
                continue;
            std::size_t at = position + word.size();
            // "On x GoTo 10, 20" names several lines.
            for (;;) {
                while (at < line.size() && IsBlank(line[at]))
                    ++at;
                std::size_t end = at;
                while (end < line.size() && isDigit(line[end]))
                    ++end;
                if (end == at || (end < line.size() && IsIdentifierChar(line[end])))
                    break;
                // GoTo 0 and Resume 0 are no jumps to a line
                if (line.find_first_not_of('0', at) >= end)
                    break;
                inserts.emplace_back(at, implicitJump ? std::string("GoTo ") + LineLabelPrefix : LineLabelPrefix);
                at = end;
                while (at < line.size() && IsBlank(line[at]))
                    ++at;
                if (!jump || at >= line.size() || line[at] != ',')
                    break;
                ++at;
            }
        }
        std::size_t length = 0;
        bool isLabelled = std::find(labelled.begin(), labelled.end(), i) != labelled.end();
        if (isLabelled && goesOnWithBlock(words) && targets.count(words[0].text) == 0) {
            // the office takes no label before Else, Case, End If, Loop...: the number no jump names goes
            const std::size_t at = lineNumberLabel(line, length);
            const std::size_t after =
                at + length < line.size() && line[at + length] == ':' ? at + length + 1 : at + length;
            line.replace(at, after - at, std::string(after - at, ' '));
            notes.push_back({static_cast<int>(i) + 1, "a line number before a statement of a block dropped"});
            isLabelled = false;
        }
        if (isLabelled) {
            const std::size_t at = lineNumberLabel(line, length);
            const std::size_t after = at + length;
            if (after >= line.size() || line[after] != ':')
                inserts.emplace_back(after, ":");
            inserts.emplace_back(at, LineLabelPrefix);
        }
        if (inserts.empty())
            continue;
        std::stable_sort(inserts.begin(), inserts.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [at, text] : inserts)
            line.insert(at, text);
        notes.push_back({static_cast<int>(i) + 1, isLabelled ? "a line number made a label"
                                                             : "a jump to a line number made a jump to its label"});
    }
}

// The name a bracketed Enum member ([_First]) gets; the office's parser takes no bracketed names.
constexpr const char* EnumMemberPrefix = "ZzEnum";

// The name inside the brackets that start the line's code ("    [_Last] = 5"), when it is made of identifier
// characters; else empty.
std::string bracketedMember(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '[')
        return {};
    const std::size_t close = line.find(']', i);
    if (close == std::string::npos || close == i + 1)
        return {};
    std::string name = line.substr(i + 1, close - i - 1);
    for (const char c : name)
        if (!IsIdentifierChar(c))
            return {};
    return name;
}

// Enum members with bracketed names ("[_First]", hidden from IntelliSense) are common in VBA; the office's parser
// rejects the brackets, and takes them for Evaluate's brackets in other modules. The same program names them
// ZzEnum_First, in their Enum and wherever a module writes them in brackets (outside strings and comments). Brackets
// that name anything else (Evaluate's [A1]) stay.
void adaptBracketedEnumMembers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                               const ProjectConstants& project)
{
    // the members other modules declare in brackets, whose names no letter starts
    std::vector<std::string> members;
    for (const auto& [member, value] : project.members)
        if (!member.empty() && !std::isalpha(static_cast<unsigned char>(member[0])))
            members.push_back(member);
    bool inEnum = false;
    for (const std::string& line : lines) {
        const auto words = CodeWords(line);
        std::size_t w = 0;
        if (w < words.size() && (isWord(words[w], "Public") || isWord(words[w], "Private")))
            ++w;
        if (w < words.size() && isWord(words[w], "Enum"))
            inEnum = true;
        else if (words.size() >= 2 && isWord(words[0], "End") && isWord(words[1], "Enum"))
            inEnum = false;
        else if (inEnum && !bracketedMember(line).empty())
            members.push_back(bracketedMember(line));
    }
    if (members.empty())
        return;
    for (std::size_t number = 0; number < lines.size(); ++number) {
        std::string& line = lines[number];
        const std::vector<Token> tokens = LexLine(line);
        bool changed = false;
        // right to left, so that the positions of the tokens before stay valid
        for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
            if (token->kind != TokenKind::Bracketed || !token->closed)
                continue;
            const bool member = std::any_of(members.begin(), members.end(),
                                            [&](const std::string& m) { return SameTextIgnoringCase(m, token->text); });
            if (member) {
                line.replace(token->position, token->length, EnumMemberPrefix + token->text);
                changed = true;
            }
        }
        if (changed)
            notes.push_back({static_cast<int>(number) + 1, "a bracketed Enum member name written without brackets"});
    }
}

// Where the default at `value` follows "As String =", the position of the blank before "=", else npos. A String
// parameter left out of a call is "" without any default, and that is the only form LibreOffice 25.2 takes: it
// reads an empty default ("" or vbNullString) as none and fails the call with a type mismatch.
std::size_t stringParameterDefault(const std::string& line, std::size_t value)
{
    std::size_t i = value;
    auto skipBlanksBack = [&] {
        while (i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t'))
            --i;
    };
    skipBlanksBack();
    if (i == 0 || line[i - 1] != '=')
        return std::string::npos;
    --i;
    skipBlanksBack();
    const std::size_t end = i;
    const std::string asString = "as string";
    if (end < asString.size())
        return std::string::npos;
    std::string tail = line.substr(end - asString.size(), asString.size());
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail != asString)
        return std::string::npos;
    return end;
}

// "Optional s As String = vbNullString" and "Optional s As String = """: the office fails such a call with a type
// mismatch when the argument is left out. In a procedure's declaration vbNullString can only be a parameter's
// default, and as a string value it is "" (only a pointer to it, which the office does not give, would tell them
// apart), so the same program writes "", or nothing where the parameter is a String.
void adaptNullStringDefaults(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    bool inDeclaration = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        inDeclaration = inDeclaration || ProcedureDeclaredBy(line).has_value();
        if (inDeclaration) {
            const std::vector<Token> tokens = LexLine(line);
            bool changed = false;
            for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
                const bool nullString = IsWord(*token, "vbNullString");
                const bool empty = token->kind == TokenKind::String && token->closed && token->text.empty();
                if (!nullString && !empty)
                    continue;
                const std::size_t defaultStart = stringParameterDefault(line, token->position);
                if (defaultStart != std::string::npos)
                    line.erase(defaultStart, token->end() - defaultStart);
                else if (nullString)
                    line.replace(token->position, token->length, "\"\"");
                changed = changed || nullString || defaultStart != std::string::npos;
            }
            if (changed)
                notes.push_back({static_cast<int>(i) + 1, "a String parameter's empty default written as none"});
        }
        inDeclaration = inDeclaration && ContinuesOnNextLine(line);
    }
}

} // namespace

std::string RestoreImportCommentedLines(const std::string& officeSource)
{
    const std::string mark = ImportCommentMark;
    std::string restored;
    for (const std::string& line : SplitLines(officeSource))
        restored += (line.rfind(mark, 0) == 0 ? line.substr(mark.size()) : line) + "\n";
    return restored;
}

AdaptedSource AdaptToOfficeParser(const std::string& source, const ProjectConstants& project, const std::string& module)
{
    AdaptedSource adapted;
    std::vector<std::string> lines = SplitLines(source);
    bool continued = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines of a statement continued over several lines are left as they are.
        const bool partOfContinuation = continued || ContinuesOnNextLine(lines[i]);
        continued = ContinuesOnNextLine(lines[i]);
        if (!partOfContinuation && dropColonAfterThen(lines[i]))
            adapted.notes.push_back({static_cast<int>(i) + 1, "the colon after Then of a single-line If dropped"});
    }
    RefuseLateTerminates(lines, module, project.visibleTerminates);
    MoveDefaultsEqualsToTheirValues(lines, adapted.notes);
    ConnectClassEvents(lines, adapted.notes, module, project.events);
    DropVbaQualifiers(lines, adapted.notes);
    CopyTypesOfOtherModules(lines, adapted.notes, project);
    ParenthesizeLogicalOperators(lines, adapted.notes);
    AssignMembersForTypeLSet(lines, adapted.notes);
    WriteNamedArgumentsInPlace(lines, adapted.notes, project);
    BindPowersBeforeSigns(lines, adapted.notes);
    EvaluateDebugPrintArguments(lines, adapted.notes);
    CallWithParenthesesWhereNewStartsTheArguments(lines, adapted.notes);
    CallWithParenthesesBeforeElse(lines, adapted.notes);
    WriteEnumValuesAsNumbers(lines, adapted.notes, project);
    DeclareProjectEnumsAsLong(lines, adapted.notes, project);
    WriteVbaConstantsTheOfficeLacks(lines, adapted.notes);
    WriteDefaultsTheOfficeLacks(lines, adapted.notes);
    WriteTimeLiteralsAsDateValues(lines, adapted.notes);
    WriteTimeSerialAsItsValue(lines, adapted.notes);
    RenameTypeMembersNamedLikeKeywords(lines, adapted.notes);
    RenameNamesTheOfficeTakesForKeywords(lines, adapted.notes, project);
    ReDimMembersThroughLocalArrays(lines, adapted.notes);
    DeclareArrayResultsAsVariant(lines, adapted.notes);
    CommentOutProcedureAttributes(lines, adapted.notes);
    adaptStaticProcedures(lines, adapted.notes);
    KeepTypeResultsInALocal(lines, adapted.notes, project);
    KeepErrorLineNumbers(lines, adapted.notes);
    DeclareStaticArraysInTheModule(lines, adapted.notes, project);
    TestArraysForElements(lines, adapted.notes);
    adaptLineNumbers(lines, adapted.notes);
    adaptBracketedEnumMembers(lines, adapted.notes, project);
    adaptNullStringDefaults(lines, adapted.notes);
    WriteClassEnumMembersAsNumbers(lines, adapted.notes, project.classes, module);
    CallClassMembersByName(lines, adapted.notes, project.classes, module);
    CallMembersOfFunctionResultsThroughWith(lines, adapted.notes);
    ReachForEachMembersThroughAFunction(lines, adapted.notes);
    EvaluateWithObjectsOnce(lines, adapted.notes);
    for (const std::string& line : lines)
        adapted.text += line + "\n";
    return adapted;
}

} // namespace zarododi::vba
