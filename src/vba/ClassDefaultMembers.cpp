/*
 * Rewrites a module so that default members and keyed properties of the project's classes are
 * called by name. ClassFactsOf() gathers what a class offers; CallClassMembersByName() then feeds
 * the module's statements in order to ModuleRewrite, which follows the declared names and types
 * and turns keyed Property Let and Set procedures into Subs, assignments to them into calls, and
 * reads into explicit member calls. The changes are collected against the unedited text and
 * applied at the end. The facts have to be taken from the source before its rewrite, which
 * replaces the Property headings they are found by.
 */
#include "vba/ClassDefaultMembers.h"

#include "core/PathRules.h"
#include "vba/DeclaredNames.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <map>
#include <optional>

namespace zarododi::vba {

namespace {

// Names are compared without regard to case, as VBA does.
bool listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return AsciiLowerCase(n) == AsciiLowerCase(name); });
}

// The token that closes the parenthesis at `open`, or `end` when none before it.
std::size_t closing(const Statement& tokens, std::size_t open, std::size_t end)
{
    // The scan must start on the opening parenthesis itself, which brings the depth to 1; in
    // "(a(b)c)" the inner pair returns it to 1 and the last parenthesis ends the scan.
    int depth = 0;
    for (std::size_t t = open; t < end; ++t) {
        if (IsSymbol(tokens[t], "("))
            ++depth;
        else if (IsSymbol(tokens[t], ")") && --depth == 0)
            return t;
    }
    return end;
}

// The index after the modifiers that may open a procedure's declaration.
std::size_t pastModifiers(const Statement& tokens)
{
    std::size_t t = 0;
    while (t < tokens.size() && IsAnyWord(tokens[t], {"Public", "Private", "Friend", "Static"}))
        ++t;
    return t;
}

// A Property Let or Set declaration with two or more parameters: the index of its name; nullopt otherwise.
std::optional<std::size_t> keyedPropertyName(const Statement& tokens, bool& isSet)
{
    const std::size_t t = pastModifiers(tokens);
    if (t + 3 >= tokens.size() || !IsWord(tokens[t], "Property") || !IsAnyWord(tokens[t + 1], {"Let", "Set"}) ||
        tokens[t + 2].kind != TokenKind::Word || !IsSymbol(tokens[t + 3], "("))
        return std::nullopt;
    // A Property Let or Set takes the assigned value as its last parameter, so two parameters mean
    // at least one key: "Let Item(Key, Value)" qualifies and "Let Name(Value)" does not.
    const std::size_t close = closing(tokens, t + 3, tokens.size());
    int depth = 0;
    bool several = false;
    // Only commas at depth 1 separate parameters; those inside an inner pair of parentheses are
    // not counted.
    for (std::size_t k = t + 3; k < close; ++k) {
        if (IsSymbol(tokens[k], "("))
            ++depth;
        else if (IsSymbol(tokens[k], ")"))
            --depth;
        else if (IsSymbol(tokens[k], ",") && depth == 1)
            several = true;
    }
    if (!several)
        return std::nullopt;
    // Written on success alone, so callers may use isSet just when an index is returned.
    isSet = IsWord(tokens[t + 1], "Set");
    return t + 2;
}

// A change of a line: `length` bytes from `position` replaced by `text`.
struct Edit
{
    std::size_t line;
    // A byte offset in the line as it was before any edit; a length of 0 makes the edit an
    // insertion.
    std::size_t position;
    std::size_t length;
    std::string text;
};

void applyEdits(std::vector<std::string>& lines, std::vector<Edit> edits)
{
    // Within a line the rightmost edit comes first, so a change of length does not shift the
    // positions of those still to be applied.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.line != b.line ? a.line < b.line : a.position > b.position;
    });
    for (const Edit& edit : edits)
        lines[edit.line].replace(edit.position, edit.length, edit.text);
}

// The statements of a statement that stand on their own: after Then and after Else of a single-line If; the whole
// statement otherwise. Each as [begin, end) of its tokens.
std::vector<std::pair<std::size_t, std::size_t>> statementParts(const Statement& tokens)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    if (tokens.empty() || !IsWord(tokens[0], "If"))
        return {{0, tokens.size()}};
    // The token count stands for "no part begun", which keeps the condition between If and Then
    // out. "If a Then b = 1 Else c = 2" gives [3, 6) and [7, 10); a block If, with nothing after
    // Then, gives no part.
    std::size_t start = tokens.size();
    for (std::size_t t = 1; t < tokens.size(); ++t)
        if (IsAnyWord(tokens[t], {"Then", "Else"})) {
            if (start < t)
                parts.emplace_back(start, t);
            start = t + 1;
        }
    if (start < tokens.size())
        parts.emplace_back(start, tokens.size());
    return parts;
}

// Takes the statements of one module in source order and records the edits they need. Order
// matters because the declared names and converting_ carry over from one statement to the next. It
// keeps references to the lines and classes, so both must outlive it, and the lines must stay
// unedited until the last statement has been taken.
class ModuleRewrite
{
public:
    ModuleRewrite(const std::vector<std::string>& lines, const std::vector<ProjectClass>& classes,
                  const std::string& module)
        : lines_(lines), classes_(classes), own_(classNamed(module)),
          anyDefault_(std::any_of(classes.begin(), classes.end(),
                                  [](const ProjectClass& c) { return !c.defaultMember.empty(); }))
    {
    }

    void statement(const Statement& tokens)
    {
        // Inside a property turned into a Sub, "Exit Property" and "End Property" have to change
        // too. All tokens are searched because the exit may follow Then, and this comes before the
        // end of the procedure resets converting_.
        if (converting_)
            for (std::size_t t = 0; t + 1 < tokens.size(); ++t)
                if (IsAnyWord(tokens[t], {"Exit", "End"}) && IsWord(tokens[t + 1], "Property"))
                    edit(tokens[t + 1], tokens[t + 1].length, "Sub");
        const bool heading = DeclaresProcedure(tokens);
        // A statement handled as a declaration gets no further rewriting, so the parentheses of
        // "Dim d(3)" are not taken for a read.
        if (FollowDeclarations(names_, tokens)) {
            if (heading)
                keyedPropertyAsSub(tokens);
            else if (EndsProcedure(tokens))
                converting_ = false;
            return;
        }
        // Marks the names that head an assignment, so that reads() passes over them; names inside
        // the keys and the value are still rewritten as reads.
        std::vector<bool> taken(tokens.size(), false);
        for (const auto& [begin, end] : statementParts(tokens))
            assignment(tokens, begin, end, taken);
        reads(tokens, taken);
    }

    std::vector<Edit> edits;
    // May hold a line several times; the caller sorts it and drops the repeats before writing
    // notes.
    std::vector<std::size_t> changedLines;

private:
    // The length may reach past the token, up to the end of a later one on the same line; an edit
    // cannot cross a line break.
    void edit(const Token& token, std::size_t length, const std::string& text)
    {
        edits.push_back({token.line, token.position, length, text});
        changedLines.push_back(token.line);
    }

    void keyedPropertyAsSub(const Statement& tokens)
    {
        bool isSet = false;
        // own_ is null in a module that is not one of the classes, and its properties then stay as
        // they are.
        const std::optional<std::size_t> name = own_ ? keyedPropertyName(tokens, isSet) : std::nullopt;
        converting_ = name && listed(isSet ? own_->keyedSets : own_->keyedLets, tokens[*name].text);
        if (!converting_)
            return;
        // keyedPropertyName() gives the index of the name, and the word Property stands two tokens
        // before it.
        const Token& property = tokens[*name - 2];
        const Token& word = tokens[*name];
        if (property.line != word.line)
            return;
        // "Public Property Let Item(Key, Value)" becomes "Public Sub Let_Item(Key, Value)";
        // modifiers and parameters are untouched.
        edit(property, word.end() - property.position, std::string("Sub ") + (isSet ? "Set_" : "Let_") + word.text);
    }

    const ProjectClass* classOf(const Token& token) const
    {
        if (token.kind != TokenKind::Word)
            return nullptr;
        // Me has no declared type to look up; its class is the module's own, or null outside a
        // class.
        if (IsWord(token, "Me"))
            return own_;
        return classNamed(names_.typeOf(token.text));
    }

    // The name as spelled in the source, for use inside a replacement text.
    std::string written(const Token& token) const { return lines_[token.line].substr(token.position, token.length); }

    bool lateBound(const Token& token) const
    {
        return anyDefault_ && token.kind == TokenKind::Word && names_.lateBound(token.text);
    }

    // True when the parentheses at `open` hold one argument.
    static bool oneArgument(const Statement& tokens, std::size_t open, std::size_t close)
    {
        // "()" holds no argument, while "(f(a, b))" holds one, because its comma lies at depth 2.
        if (close == open + 1)
            return false;
        int depth = 0;
        for (std::size_t t = open; t < close; ++t) {
            if (IsSymbol(tokens[t], "("))
                ++depth;
            else if (IsSymbol(tokens[t], ")"))
                --depth;
            else if (IsSymbol(tokens[t], ",") && depth == 1)
                return false;
        }
        return true;
    }

    // [Set] NAME[.MEMBER](KEY) = VALUE in tokens [begin, end), handed to the object's Let_MEMBER or Set_MEMBER, and
    // [Set] NAME(A)(KEY) = VALUE, handed to the item NAME(A). The head of any other assignment is left as written.
    void assignment(const Statement& tokens, std::size_t begin, std::size_t end, std::vector<bool>& taken)
    {
        std::size_t i = begin;
        const bool isSet = i < end && IsWord(tokens[i], "Set");
        if (isSet)
            ++i;
        if (i >= end || tokens[i].kind != TokenKind::Word)
            return;
        std::size_t open = i + 1;
        std::string member;
        const bool named = open + 1 < end && IsSymbol(tokens[open], ".") && tokens[open + 1].kind == TokenKind::Word;
        if (named) {
            member = tokens[open + 1].text;
            open += 2;
        }
        if (open >= end || !IsSymbol(tokens[open], "("))
            return;
        std::size_t close = closing(tokens, open, end);
        std::size_t last = close;
        std::size_t levels = 1;
        // Counts the pairs of parentheses in a row: "D(a)(b) = 1" gives 2 levels and leaves last
        // on the parenthesis after b. An unclosed one yields end, which the next test turns away.
        while (last + 1 < end && IsSymbol(tokens[last + 1], "(")) {
            last = closing(tokens, last + 1, end);
            ++levels;
        }
        if (last + 1 >= end || !IsSymbol(tokens[last + 1], "="))
            return;
        // an assignment: its head is no read
        taken[i] = true;
        const ProjectClass* target = classOf(tokens[i]);
        // the office takes F.Member inside the function F for a call of F: the result is reached through With
        const bool result = !target && named && classNamed(names_.resultType(tokens[i].text));
        if (result) {
            // The replacement opens a With block and closes it on the same line, so it must be the
            // whole statement and not a branch of an If. A value using ".Name" would refer to the
            // new block instead of the surrounding one.
            if (begin != 0 || end != tokens.size() || withMembersIn(tokens, last + 2, end))
                return;
            target = classNamed(names_.resultType(tokens[i].text));
        }
        const bool late = !target && !named && lateBound(tokens[i]);
        // Needs a value after the equals sign and at least one key; a late-bound name is
        // considered just without a member after it.
        if ((!target && !late) || last + 2 >= end || IsSymbol(tokens[open + 1], ")"))
            return;
        const Token& first = tokens[begin];
        const Token& final = tokens[end - 1];
        if (levels == 2 && !named) {
            // NAME(A)(KEY) = VALUE: "Call NAME.Item(A).Let_Item(KEY, VALUE)", "Call ZzItemOf(NAME, A).Let_Item(...)"
            const std::size_t inner = close + 1;
            // The replacements below span from one token to another, so both must stand on one
            // line; a statement continued between them is left as written. The reader for
            // late-bound names takes one key.
            if ((late && !oneArgument(tokens, open, close)) || (target && target->defaultMember.empty()) ||
                first.line != tokens[open].line || tokens[close].line != tokens[inner].line ||
                tokens[last].line != tokens[last + 1].line)
                return;
            if (late) {
                edit(first, tokens[open].end() - first.position,
                     "Call " + std::string(ItemOfItemReader) + "(" + written(tokens[i]) + ", ");
            } else {
                edit(first, tokens[i].end() - first.position,
                     "Call " + written(tokens[i]) + "." + target->defaultMember);
            }
            // "D(a)(k) = v" with the default member Item becomes "Call D.Item(a).Let_Item(k, v)":
            // the second parenthesis opens the call and the closing one with the equals sign
            // becomes the comma.
            edit(tokens[inner], tokens[inner].length, ".Let_Item(");
            edit(tokens[last], tokens[last + 1].end() - tokens[last].position, ",");
            // Inserted after the last token of the part, so in a single-line If the call is closed
            // before Else.
            edits.push_back({final.line, final.end(), 0, ")"});
            return;
        }
        // A late-bound name with one pair of parentheses may be an array, so its assignment stays
        // as it is.
        if (late || levels != 1)
            return;
        if (!named)
            member = target->defaultMember;
        // Let_ and Set_ procedures exist for the listed keyed properties alone; a call for another
        // member would have no target.
        if (member.empty() || !listed(isSet ? target->keyedSets : target->keyedLets, member) ||
            first.line != tokens[open].line || tokens[close].line != tokens[close + 1].line)
            return;
        const std::string call = std::string(isSet ? "Set_" : "Let_") + member + "(";
        // The edit starts at the first token of the part and so swallows Set: "Set D(k) = o"
        // becomes "Call D.Set_Item(k, o)". For a function's result, "F.Item(k) = v" becomes "With
        // F: Call .Let_Item(k, v): End With".
        edit(first, tokens[open].end() - first.position,
             result ? "With " + written(tokens[i]) + ": Call ." + call : "Call " + written(tokens[i]) + "." + call);
        edit(tokens[close], tokens[close + 1].end() - tokens[close].position, ",");
        edits.push_back({final.line, final.end(), 0, result ? "): End With" : ")"});
    }

    // True when tokens [from, to) name a member of a With block's object (".Name" not after an expression).
    static bool withMembersIn(const Statement& tokens, std::size_t from, std::size_t to)
    {
        // In "x + .Count" the dot follows an operator and belongs to a With block; in "x.Count"
        // and "f(1).Count" it follows a name or a closing parenthesis and does not.
        for (std::size_t t = from; t < to; ++t)
            if (IsSymbol(tokens[t], ".") &&
                (t == from || (tokens[t - 1].kind == TokenKind::Symbol && !IsSymbol(tokens[t - 1], ")"))))
                return true;
        return false;
    }

    // NAME(KEY) read through the class's default member; NAME(A)(B) and NAME.MEMBER(A)(B) through ZzItemOf, and
    // LATE(A) of a name that may hold any object through ZzItemOf too (the item of an object, the element of an
    // array).
    void reads(const Statement& tokens, const std::vector<bool>& taken)
    {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // A name after a dot is a member of something else, and one after ReDim or Preserve is
            // an array being sized, so neither is looked up.
            if (taken[i] ||
                (i > 0 && (IsSymbol(tokens[i - 1], ".") || IsAnyWord(tokens[i - 1], {"ReDim", "Preserve"}))))
                continue;
            const ProjectClass* holder = classOf(tokens[i]);
            const bool late = !holder && lateBound(tokens[i]);
            if (!holder && !late)
                continue;
            std::size_t open = i + 1;
            bool named = false;
            if (open + 1 < tokens.size() && IsSymbol(tokens[open], ".") && tokens[open + 1].kind == TokenKind::Word) {
                open += 2;
                named = true;
            }
            if (open >= tokens.size() || !IsSymbol(tokens[open], "(") || (late && named) ||
                (holder && !named && holder->defaultMember.empty()))
                continue;
            std::size_t close = closing(tokens, open, tokens.size());
            if (close >= tokens.size() || (late && !oneArgument(tokens, open, close)))
                continue;
            // The opening parentheses that will turn into commas of reader calls. For a late-bound
            // name the first pair already needs the reader; for a class the first pair belongs to
            // the named member.
            std::vector<std::size_t> further;
            if (late)
                further.push_back(open);
            while (close + 1 < tokens.size() && IsSymbol(tokens[close + 1], "(")) {
                const std::size_t next = closing(tokens, close + 1, tokens.size());
                if (next >= tokens.size() || !oneArgument(tokens, close + 1, next))
                    break;
                further.push_back(close + 1);
                close = next;
            }
            // "D.Item(a)" already names its member and needs no change.
            if (named && further.empty())
                continue;
            if (holder && !named)
                edits.push_back({tokens[i].line, tokens[i].end(), 0, "." + holder->defaultMember});
            std::string calls;
            // One reader call is opened for each parenthesis replaced, and the existing closing
            // ones end the calls. "D(a)(b)" becomes "ZzItemOf(D.Item(a), b)", and a late-bound
            // "L(a)(b)" becomes "ZzItemOf(ZzItemOf(L, a), b)".
            for (std::size_t n = 0; n < further.size(); ++n)
                calls += std::string(ItemOfItemReader) + "(";
            if (!calls.empty())
                edits.push_back({tokens[i].line, tokens[i].position, 0, calls});
            for (const std::size_t f : further)
                edit(tokens[f], tokens[f].length, ", ");
            changedLines.push_back(tokens[i].line);
        }
    }

    const ProjectClass* classNamed(const std::string& name) const
    {
        // An empty name, as for a variable without a known type, matches no class; the pointer
        // returned leads into the caller's list.
        for (const ProjectClass& c : classes_)
            if (!name.empty() && AsciiLowerCase(c.name) == AsciiLowerCase(name))
                return &c;
        return nullptr;
    }

    const std::vector<std::string>& lines_;
    // Must stay declared before own_, whose initialiser searches it.
    const std::vector<ProjectClass>& classes_;
    DeclaredNames names_;
    const ProjectClass* own_;
    bool anyDefault_; // a class of the project has a default member: a late-bound name may hold one of its objects
    // True from the heading of a property being turned into a Sub to the end of that procedure.
    bool converting_ = false;
};

} // namespace

std::string DefaultMemberOf(const std::string& source)
{
    // "Attribute Item.VB_UserMemId = 0" is six tokens and gives "Item"; the value 0 marks the
    // default member. The first match wins, and a class without one gives an empty name, which the
    // rewrite takes as having no default member.
    for (const Statement& tokens : LogicalStatements(SplitLines(source)))
        if (tokens.size() == 6 && IsWord(tokens[0], "Attribute") && IsSymbol(tokens[2], ".") &&
            IsWord(tokens[3], "VB_UserMemId") && IsSymbol(tokens[4], "=") && tokens[5].text == "0")
            return tokens[1].text;
    return {};
}

ProjectClass ClassFactsOf(const std::string& name, const std::string& source)
{
    ProjectClass facts;
    facts.name = name;
    facts.defaultMember = DefaultMemberOf(source);
    // Let and Set are kept apart because a class may offer a keyed property in one form alone, and
    // the rewrite calls just the form it finds here.
    for (const Statement& tokens : LogicalStatements(SplitLines(source))) {
        bool isSet = false;
        if (const std::optional<std::size_t> property = keyedPropertyName(tokens, isSet))
            (isSet ? facts.keyedSets : facts.keyedLets).push_back(tokens[*property].text);
    }
    return facts;
}

void CallClassMembersByName(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                            const std::vector<ProjectClass>& classes, const std::string& module)
{
    if (classes.empty())
        return;
    ModuleRewrite rewrite(lines, classes, module);
    for (const Statement& statement : LogicalStatements(lines))
        rewrite.statement(statement);
    // An edited line can be recorded more than once; sorted and without repeats it gets one note.
    std::sort(rewrite.changedLines.begin(), rewrite.changedLines.end());
    rewrite.changedLines.erase(std::unique(rewrite.changedLines.begin(), rewrite.changedLines.end()),
                               rewrite.changedLines.end());
    // Applied after the last statement, since the token positions and the lines the rewrite reads
    // are those of the unedited text. The edits add and remove no lines, so the indexes also serve
    // the notes, which count from 1.
    applyEdits(lines, rewrite.edits);
    for (const std::size_t line : rewrite.changedLines)
        notes.push_back({static_cast<int>(line) + 1, "a class's keyed or default member called by its name"});
}

} // namespace zarododi::vba
