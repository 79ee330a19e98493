/*
 * Finds calls that name their arguments and replaces the names by position.
 * WriteNamedArgumentsInPlace lists the module's procedures, Callees resolves a name in a statement
 * to one of them or of the project's, and CallRewriter locates the argument list, matches it to
 * the parameters and records edits. Token positions and copied argument text both refer to the
 * unedited lines, so the edits are collected for the whole module and applied only at the end. A
 * call that fails a check on the way stays as written.
 */
#include "vba/NamedArguments.h"

#include "core/PathRules.h"
#include "vba/LineRewriting.h"
#include "vba/ProcedureParameters.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>

namespace zarododi::vba {

namespace {

bool isMemberAccess(const Token& token)
{
    return IsSymbol(token, ".") || IsSymbol(token, "!");
}

// The procedures a module's calls may reach: its own, then the project's.
class Callees
{
public:
    Callees(const std::vector<ProcedureParameters>& own, const ProjectConstants& project) : own_(own), project_(project)
    {
    }

    // The procedure the call starting at `t` names ("F", "Module1.F", "Me.F"), and in `after` the token after the name.
    const ProcedureParameters* at(const Statement& statement, std::size_t t, std::size_t& after) const
    {
        // A word after "." or "!" is not the start of a call; "Module1.F" is matched from Module1,
        // and F is passed over when its own turn comes.
        if (statement[t].kind != TokenKind::Word || (t > 0 && isMemberAccess(statement[t - 1])))
            return nullptr;
        const bool qualified =
            t + 2 < statement.size() && IsSymbol(statement[t + 1], ".") && statement[t + 2].kind == TokenKind::Word;
        if (qualified) {
            after = t + 3;
            if (IsWord(statement[t], "Me"))
                return ownNamed(statement[t + 2].text);
            // A name with a qualifier other than Me is looked up only in the project's list, so a
            // variable's method such as "ws.Find" finds nothing unless a module bears the
            // variable's name.
            const auto found = std::find_if(project_.procedures.begin(), project_.procedures.end(), [&](const auto& p) {
                return !p.isPrivate && SameTextIgnoringCase(p.module, statement[t].text) &&
                       SameTextIgnoringCase(p.name, statement[t + 2].text);
            });
            return found == project_.procedures.end() ? nullptr : &*found;
        }
        after = t + 1;
        // The module's own procedures come first, Private ones included, and hide those of the
        // same name elsewhere in the project.
        if (const ProcedureParameters* procedure = ownNamed(statement[t].text))
            return procedure;
        // a name several modules declare needs its module in front (Excel does not compile it without)
        const ProcedureParameters* found = nullptr;
        for (const ProcedureParameters& procedure : project_.procedures)
            if (!procedure.isPrivate && SameTextIgnoringCase(procedure.name, statement[t].text)) {
                if (found)
                    return nullptr;
                found = &procedure;
            }
        return found;
    }

    // Wider than at(): Private procedures of other modules and names declared more than once count
    // too, so in doubt a name is taken for a call and its argument is not moved.
    bool isProcedure(const std::string& name) const
    {
        return ownNamed(name) || std::any_of(project_.procedures.begin(), project_.procedures.end(),
                                             [&](const auto& p) { return SameTextIgnoringCase(p.name, name); });
    }

private:
    const ProcedureParameters* ownNamed(const std::string& name) const
    {
        const auto found =
            std::find_if(own_.begin(), own_.end(), [&](const auto& p) { return SameTextIgnoringCase(p.name, name); });
        return found == own_.end() ? nullptr : &*found;
    }

    // Both are references, so the list and the project must outlive this object.
    const std::vector<ProcedureParameters>& own_;
    const ProjectConstants& project_;
};

// An argument of a call: its tokens [first, last) in the statement, and for a named one the parameter it names.
struct Argument
{
    // For a named argument the range starts at the name, with ":=" next, so its value begins at
    // first + 2. An empty place has first equal to last.
    std::size_t first = 0;
    std::size_t last = 0;
    std::optional<std::size_t> parameter;
};

// True when the argument's value evaluates the same wherever it stands: a literal or a name that calls nothing.
bool evaluatesAlike(const Statement& statement, const Argument& argument, const Callees& callees)
{
    // "start:=-1" and "start:=n" pass. "start:=n + 1" and "start:=x.y" do not, since a name is
    // accepted only as the last token.
    for (std::size_t t = argument.first + 2; t < argument.last; ++t) {
        const Token& token = statement[t];
        const bool literal =
            token.kind == TokenKind::Number || token.kind == TokenKind::String || token.kind == TokenKind::Date;
        const bool sign = t == argument.first + 2 && (IsSymbol(token, "-") || IsSymbol(token, "+"));
        const bool name = token.kind == TokenKind::Word && !callees.isProcedure(token.text) && t + 1 == argument.last;
        if (!literal && !sign && !name)
            return false;
    }
    // A name with nothing after its ":=" has no value to move.
    return argument.last > argument.first + 2;
}

class CallRewriter
{
public:
    CallRewriter(const std::vector<std::string>& lines, const Callees& callees) : lines_(lines), callees_(callees) {}

    void rewrite(const Statement& statement)
    {
        // where a call statement may start: the statement's start and after Then or Else of a single-line If
        std::vector<bool> clauseStart(statement.size() + 1, false);
        clauseStart[0] = true;
        int depth = 0;
        for (std::size_t t = 0; t < statement.size(); ++t) {
            depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
            if (depth == 0 && (IsWord(statement[t], "Then") || IsWord(statement[t], "Else")))
                clauseStart[t + 1] = true;
        }
        // The walk goes on inside a call's arguments, so a call nested in another's argument is
        // examined in its turn.
        for (std::size_t t = 0; t < statement.size(); ++t) {
            std::size_t after = 0;
            const ProcedureParameters* callee = callees_.at(statement, t, after);
            if (!callee || callee->paramArray)
                continue;
            // With parentheses the call may stand anywhere in the statement. The parameter list of
            // a procedure's declaration comes through here as well, but it holds no "name:=" and
            // is left alone.
            if (after < statement.size() && IsSymbol(statement[after], "(")) {
                if (const std::optional<std::size_t> close = closing(statement, after))
                    rewriteArguments(statement, after + 1, *close, *callee);
                continue;
            }
            // Without parentheses a name takes arguments only where a statement can begin;
            // elsewhere it is just a value in an expression.
            if (!clauseStart[t])
                continue;
            std::size_t end = after;
            // The arguments run to the end of the statement or to an Else outside parentheses, as
            // in "If x Then SortArray a, asc:=False Else Beep".
            for (int level = 0; end < statement.size(); ++end) {
                level += IsSymbol(statement[end], "(") ? 1 : IsSymbol(statement[end], ")") ? -1 : 0;
                if (level == 0 && IsWord(statement[end], "Else"))
                    break;
            }
            rewriteArguments(statement, after, end, *callee);
        }
    }

    std::map<std::size_t, std::vector<LineEdit>>& edits() { return edits_; }

private:
    static std::optional<std::size_t> closing(const Statement& statement, std::size_t open)
    {
        int depth = 0;
        for (std::size_t t = open; t < statement.size(); ++t) {
            depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
            // The first token is the "(" itself, so the depth returns to 0 exactly at its partner;
            // an unclosed one gives nothing.
            if (depth == 0)
                return t;
        }
        return std::nullopt;
    }

    // The arguments in tokens [first, last), split at the commas outside parentheses; nothing when a name matches
    // no parameter or a positional argument follows a named one.
    static std::optional<std::vector<Argument>> argumentsOf(const Statement& statement, std::size_t first,
                                                            std::size_t last, const ProcedureParameters& callee)
    {
        std::vector<Argument> arguments;
        std::size_t from = first;
        int depth = 0;
        // The extra round at t == last closes the final argument, which has no comma after it.
        for (std::size_t t = first; t <= last; ++t) {
            if (t < last) {
                depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
                if (depth != 0 || !IsSymbol(statement[t], ","))
                    continue;
            }
            Argument argument{from, t, std::nullopt};
            // The length test comes first, so that the two tokens read here belong to this
            // argument.
            if (t >= from + 2 && statement[from].kind == TokenKind::Word && IsSymbol(statement[from + 1], ":=")) {
                const auto named =
                    std::find_if(callee.parameters.begin(), callee.parameters.end(),
                                 [&](const std::string& p) { return SameTextIgnoringCase(p, statement[from].text); });
                if (named == callee.parameters.end())
                    return std::nullopt;
                argument.parameter = static_cast<std::size_t>(named - callee.parameters.begin());
            } else if (!arguments.empty() && arguments.back().parameter) {
                return std::nullopt;
            }
            arguments.push_back(argument);
            from = t + 1;
        }
        return arguments;
    }

    void rewriteArguments(const Statement& statement, std::size_t first, std::size_t last,
                          const ProcedureParameters& callee)
    {
        // The edits of one call wait here until all its arguments are accepted, so an early return
        // leaves no half-written call. Such a return may leave entries behind, hence the clearing
        // at the start.
        pending_.clear();
        if (first >= last)
            return;
        const std::optional<std::vector<Argument>> arguments = argumentsOf(statement, first, last, callee);
        if (!arguments)
            return;
        const auto firstNamed = std::find_if(arguments->begin(), arguments->end(),
                                             [](const Argument& a) { return a.parameter.has_value(); });
        if (firstNamed == arguments->end())
            return;
        const std::size_t positional = static_cast<std::size_t>(firstNamed - arguments->begin());
        bool inOrder = true;
        std::vector<bool> given(callee.parameters.size(), false);
        // Positional arguments fill the first parameters. The second bound covers a call with more
        // of them than the procedure has parameters.
        for (std::size_t p = 0; p < positional && p < given.size(); ++p)
            given[p] = true;
        for (auto named = firstNamed; named != arguments->end(); ++named) {
            if (given[*named->parameter])
                return; // a parameter given twice: Excel does not compile it
            given[*named->parameter] = true;
            // Since filled parameters are refused above, a named one can't lie before the
            // positional ones, and comparing neighbours is enough to establish the order.
            inOrder = inOrder && (named == firstNamed || *named->parameter > *std::prev(named)->parameter);
        }
        if (inOrder) {
            // each "name:=" gives way to the places of the parameters left out before it
            std::size_t next = positional;
            for (auto named = firstNamed; named != arguments->end(); ++named) {
                const Token& name = statement[named->first];
                const Token& assign = statement[named->first + 1];
                // One edit can't span two lines, so a name parted from its ":=" leaves the call
                // unchanged.
                if (name.line != assign.line)
                    return;
                std::string places;
                for (std::size_t p = next; p < *named->parameter; ++p)
                    places += ", ";
                std::size_t end = assign.end();
                // The blanks after ":=" go with it, so "asc:= False" leaves no extra blank before
                // the value.
                while (end < lines_[assign.line].size() && IsBlank(lines_[assign.line][end]))
                    ++end;
                pending_.push_back({name.line, {name.position, end - name.position, places}});
                next = *named->parameter + 1;
            }
        } else {
            // written out of order: rebuilt in order on its line when each value evaluates alike anywhere
            const std::size_t line = statement[first].line;
            // The rebuilt list replaces a single stretch of text, so it must lie on one line. Only
            // the named values are tested, because the positional ones keep their order.
            if (statement[last - 1].line != line || !std::all_of(firstNamed, arguments->end(), [&](const Argument& a) {
                    return evaluatesAlike(statement, a, callees_);
                }))
                return;
            const auto text = [&](std::size_t from, std::size_t to) {
                return lines_[line].substr(statement[from].position,
                                           statement[to - 1].end() - statement[from].position);
            };
            std::size_t places = positional;
            // The list ends at the highest parameter given, so parameters left out after it get no
            // comma.
            for (auto named = firstNamed; named != arguments->end(); ++named)
                places = std::max(places, *named->parameter + 1);
            std::vector<std::string> values(places);
            for (std::size_t a = 0; a < arguments->size(); ++a) {
                const Argument& argument = (*arguments)[a];
                if (argument.parameter)
                    values[*argument.parameter] = text(argument.first + 2, argument.last);
                else if (argument.last > argument.first)
                    values[a] = text(argument.first, argument.last);
            }
            std::string written;
            // With parameters a, b, c, d the call "F 1, d:=4, b:=2" fills the values "1", "2", ""
            // and "4" and is written "1, 2,, 4".
            for (std::size_t p = 0; p < values.size(); ++p)
                written += (p == 0 ? "" : values[p].empty() ? "," : ", ") + values[p];
            pending_.push_back(
                {line, {statement[first].position, statement[last - 1].end() - statement[first].position, written}});
        }
        // The call is accepted as a whole, so its edits join those of other calls on the same
        // lines.
        for (const auto& [line, edit] : pending_)
            edits_[line].push_back(edit);
        pending_.clear();
    }

    // The lines must stay unedited while statements are rewritten, since token positions index
    // into them.
    const std::vector<std::string>& lines_;
    const Callees& callees_;
    std::vector<std::pair<std::size_t, LineEdit>> pending_;
    std::map<std::size_t, std::vector<LineEdit>> edits_;
};

} // namespace

void WriteNamedArgumentsInPlace(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                const ProjectConstants& project)
{
    const std::vector<ProcedureParameters> own = ProceduresDeclaredIn(lines);
    const Callees callees(own, project);
    // The rewriter reads the same lines that are edited below, so every statement must be handled
    // before ApplyEdits runs.
    CallRewriter rewriter(lines, callees);
    for (const Statement& statement : LogicalStatements(lines))
        rewriter.rewrite(statement);
    ApplyEdits(lines, std::move(rewriter.edits()), notes, "a call's named arguments written in their places");
}

} // namespace zarododi::vba
