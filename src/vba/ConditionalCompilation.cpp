/*
 * Settles the #If, #ElseIf, #Else, #End If and #Const lines of a module before the code is used,
 * and gives back text with the same line numbering, in which directives and the branches not taken
 * are blank. The source is walked once from top to bottom with a stack of open #If frames, so a
 * #Const is seen only by the directives below it. Each condition goes as text through tokenize,
 * then through an Evaluator that computes the value while it parses and asks Names for
 * identifiers. Any failure on that way is an ExpressionError, which the two public functions turn
 * into an Error with its place or into an empty result.
 */
#include "vba/ConditionalCompilation.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>

namespace zarododi::vba {

namespace {

// A value of a directive expression: Empty (an undefined name), a number (True is -1, False 0) or a string.
struct Value
{
    enum class Kind { Empty, Number, Text };
    // Empty is the default, so a returned {} means an undefined name. Empty counts as 0 in
    // arithmetic and as "" beside a string.
    Kind kind = Kind::Empty;
    // Meaningful only when kind is Number, as text is only for Text; readers must switch on kind
    // first.
    double number = 0;
    std::string text;

    static Value Number(double n) { return {Kind::Number, n, {}}; }
    static Value Text(std::string s) { return {Kind::Text, 0, std::move(s)}; }
    static Value Truth(bool b) { return Number(b ? -1 : 0); }
};

// Thrown while evaluating one line; the resolver adds the line number.
struct ExpressionError
{
    std::string reason;
};

// Accepts letters and any byte from 0x80 up, so names with non-ASCII letters pass; digits and the
// underscore cannot start a name. The cast is needed because std::isalpha is undefined for a
// negative char.
bool isIdentifierStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || u >= 0x80;
}

// Empty gives 0, and a string is converted if it spells a number or True or False. Anything else
// throws, so "12 " gives 12 while "12 x" and "" are type mismatches.
double toNumber(const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Empty:
        return 0;
    case Value::Kind::Number:
        return v.number;
    case Value::Kind::Text: {
        if (SameTextIgnoringCase(v.text, "True"))
            return -1;
        if (SameTextIgnoringCase(v.text, "False"))
            return 0;
        std::istringstream in(v.text);
        double n = 0;
        in >> n;
        // Two checks: the extraction must have succeeded, and nothing but white space may be left
        // behind the number.
        if (!in || !(in >> std::ws).eof())
            throw ExpressionError{"type mismatch: \"" + v.text + "\" is not a number"};
        return n;
    }
    }
    return 0;
}

// Whole-number conversion as VBA does it: to the nearest integer, halves to the even one.
std::int64_t toInteger(const Value& v)
{
    const double n = toNumber(v);
    // The bound lies just below 2^63 (about 9.223e18), so the cast below stays defined. Infinity
    // and NaN, which the floating-point operators can produce, are refused here too.
    if (!std::isfinite(n) || std::fabs(n) > 9.2e18)
        throw ExpressionError{"overflow"};
    // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4. std::round would give 3 for the first.
    const double rounded = std::nearbyint(n);
    return static_cast<std::int64_t>(rounded);
}

// Serves the notes and also asText, so a change of the number format here changes what the &
// operator yields, not only messages.
std::string describe(const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Empty:
        return "Empty";
    case Value::Kind::Text:
        return "\"" + v.text + "\"";
    case Value::Kind::Number:
        break;
    }
    std::ostringstream out;
    out.precision(15);
    out << v.number;
    return out.str();
}

// Reduces the lexer's tokens to what the grammar needs. Keywords such as And, Mod and Then stay
// Names here; the Evaluator recognises them by their text.
struct ExpressionToken
{
    enum class Kind { End, Number, Text, Name, Operator };
    Kind kind = Kind::End;
    std::string text; // a name as written, an operator, or a string's value
    double number = 0;
};

// The value of a numeric literal: decimal, or &H/&O digits, where a literal of up to four digits is an Integer and
// one of up to eight a Long, so that the top bit makes it negative.
double numberValue(const std::string& literal)
{
    if (literal[0] == '&') {
        const bool hex = literal[1] == 'H' || literal[1] == 'h';
        std::size_t j = 2;
        std::uint64_t n = 0;
        while (j < literal.size() && IsIdentifierChar(literal[j])) {
            const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(literal[j])));
            n = n * (hex ? 16 : 8) + static_cast<std::uint64_t>(d >= 'a' ? d - 'a' + 10 : d - '0');
            ++j;
        }
        const std::size_t digits = j - 2;
        // Since & is no identifier character, the digit loop stops before it. A trailing & marks
        // the literal as a Long, which keeps a short one positive: &HFFFF is 65535 - 65536 = -1,
        // but &HFFFF& stays 65535.
        const bool isLong = j < literal.size() && literal[j] == '&';
        std::int64_t value = static_cast<std::int64_t>(n);
        if (hex && !isLong && digits <= 4 && value >= 0x8000)
            value -= 0x10000;
        else if (hex && digits <= 8 && value >= 0x80000000LL)
            value -= 0x100000000LL;
        return static_cast<double>(value);
    }
    std::string digits = literal;
    if (!digits.empty() && std::string("%&!#@^").find(digits.back()) != std::string::npos)
        digits.pop_back(); // a type suffix
    std::istringstream in(digits);
    double n = 0;
    in >> n;
    if (!in || !(in >> std::ws).eof())
        throw ExpressionError{"\"" + literal + "\" is not a number"};
    return n;
}

// The tokens of a directive's expression, from the lexer's; a comment ends it.
std::vector<ExpressionToken> tokenize(const std::string& text)
{
    static const char* const operators[] = {"<=", ">=", "<>", "=", "<", ">", "+", "-",
                                            "*",  "/",  "\\", "^", "&", "(", ")"};
    std::vector<ExpressionToken> tokens;
    for (const Token& token : LexLine(text)) {
        if (token.kind == TokenKind::Comment || IsWord(token, "Rem"))
            break;
        switch (token.kind) {
        case TokenKind::String:
            if (!token.closed)
                throw ExpressionError{"a string is not closed"};
            tokens.push_back({ExpressionToken::Kind::Text, token.text, 0});
            continue;
        case TokenKind::Bracketed:
            if (!token.closed)
                throw ExpressionError{"a bracketed name is not closed"};
            tokens.push_back({ExpressionToken::Kind::Name, token.text, 0});
            continue;
        case TokenKind::Number:
            tokens.push_back({ExpressionToken::Kind::Number, token.text, numberValue(token.text)});
            continue;
        case TokenKind::Word:
            // A word that does not start like a name falls through to the error below instead of
            // being looked up and silently counting as Empty.
            if (isIdentifierStart(token.text[0])) {
                tokens.push_back({ExpressionToken::Kind::Name, token.text, 0});
                continue;
            }
            break;
        case TokenKind::Symbol: {
            // VBA also takes the comparison operators with their characters swapped.
            const std::string op = token.text == "=<"   ? "<="
                                   : token.text == "=>" ? ">="
                                   : token.text == "><" ? "<>"
                                                        : token.text;
            // Symbols outside the list are refused here, so the parser meets only operators it can
            // name in its own messages.
            const bool known = std::any_of(std::begin(operators), std::end(operators),
                                           [&](const char* candidate) { return op == candidate; });
            if (known) {
                tokens.push_back({ExpressionToken::Kind::Operator, op, 0});
                continue;
            }
            break;
        }
        default:
            break;
        }
        throw ExpressionError{std::string("unexpected character '") + text[token.position] + "'"};
    }
    // The closing End token is what lets peek() read without a bounds check: advance() never moves
    // past it, and even an expression without tokens has one element.
    tokens.push_back({});
    return tokens;
}

// Looks a name up: the module's #Const values, then the project's arguments, then the compiler's own constants.
class Names
{
public:
    Names(std::vector<std::pair<std::string, Value>> project) : project_(std::move(project)) {}

    // Names that know only the values defined, and take any other name for an error.
    static Names Only(std::vector<std::pair<std::string, Value>> values)
    {
        // No project values are given, and strict_ makes lookUp throw before it gets to the
        // platform constants, so in this mode even Win64 is unknown unless the caller supplies it.
        Names names({});
        names.module_ = std::move(values);
        names.strict_ = true;
        return names;
    }

    // Replaces an existing value of the same name in any letter case, so module_ holds each name
    // once and a later #Const overrides an earlier one for the lines after it.
    void define(const std::string& name, Value value)
    {
        for (auto& entry : module_)
            if (SameTextIgnoringCase(entry.first, name)) {
                entry.second = std::move(value);
                return;
            }
        module_.emplace_back(name, std::move(value));
    }

    // The first match wins, which lets a #Const hide a project argument or a platform constant of
    // the same name. Outside strict mode an unknown name is no error but Empty, so "#If Unknown
    // Then" is false.
    Value lookUp(const std::string& name) const
    {
        for (const auto& entry : module_)
            if (SameTextIgnoringCase(entry.first, name))
                return entry.second;
        if (strict_)
            throw ExpressionError{"the value of " + name + " is not known"};
        for (const auto& entry : project_)
            if (SameTextIgnoringCase(entry.first, name))
                return entry.second;
        // 64-bit Excel on Windows.
        static const char* const trueConstants[] = {"VBA6", "VBA7", "Win32", "Win64"};
        static const char* const falseConstants[] = {"Mac", "Win16"};
        for (const char* constant : trueConstants)
            if (SameTextIgnoringCase(constant, name))
                return Value::Truth(true);
        for (const char* constant : falseConstants)
            if (SameTextIgnoringCase(constant, name))
                return Value::Truth(false);
        return {};
    }

private:
    std::vector<std::pair<std::string, Value>> module_;
    std::vector<std::pair<std::string, Value>> project_;
    // Set only by Only(); it turns an unknown name from Empty into an error.
    bool strict_ = false;
};

// Recursive descent over VBA's operator precedence, lowest first: Imp, Eqv, Xor, Or, And, Not, comparisons, &,
// + and -, Mod, \, * and /, unary minus, ^.
class Evaluator
{
public:
    // Keeps references to both arguments, so the token list and the names must outlive the
    // evaluator.
    Evaluator(const std::vector<ExpressionToken>& tokens, const Names& names) : tokens_(tokens), names_(names) {}

    // Entry point, also used again for each parenthesis. It stops at the first token that does not
    // continue the expression, so the caller must check what follows.
    Value expression() { return binaryLevel(0); }

    const ExpressionToken& peek() const { return tokens_[pos_]; }
    bool atKeyword(const char* keyword) const
    {
        return peek().kind == ExpressionToken::Kind::Name && SameTextIgnoringCase(peek().text, keyword);
    }
    bool atOperator(const char* op) const
    {
        return peek().kind == ExpressionToken::Kind::Operator && peek().text == op;
    }
    void advance()
    {
        if (peek().kind != ExpressionToken::Kind::End)
            ++pos_;
    }

private:
    // Ordered from loosest to tightest binding; the index is the level in binaryLevel, so the
    // order is the precedence.
    static constexpr const char* logical[] = {"Imp", "Eqv", "Xor", "Or", "And"};

    // One level of parentheses or of a unary operator while it is evaluated; beyond a depth no module needs, the
    // expression is refused before the evaluation runs out of stack.
    struct Nesting
    {
        // Parentheses, Not and unary signs share this count, because each of them recurses. The
        // 200th open level is still accepted and the 201st throws.
        static constexpr int Limit = 200;
        int& depth;
        explicit Nesting(int& d) : depth(d)
        {
            if (++depth > Limit)
                throw ExpressionError{"it is nested too deeply"};
        }
        // Leaving the scope gives the level back, so only nesting counts and not the total: a long
        // row of separate parentheses stays at depth 1. If the constructor throws, this does not
        // run, but the evaluator is then abandoned anyway.
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    // Reads operands one level tighter and folds them from left to right; past the last logical
    // operator it goes on to Not. The operators work on the bits of whole numbers, so "1 And 2" is
    // 0 and therefore false, while "True And 4" is -1 & 4 = 4 and true.
    Value binaryLevel(std::size_t level)
    {
        if (level == std::size(logical))
            return notLevel();
        Value left = binaryLevel(level + 1);
        while (atKeyword(logical[level])) {
            advance();
            // The right side is evaluated whatever the left one is. There is no short circuit:
            // "False And 1 / 0 = 1" fails with a division by zero.
            const Value right = binaryLevel(level + 1);
            const std::int64_t a = toInteger(left), b = toInteger(right);
            const std::string op = logical[level];
            std::int64_t r = 0;
            if (op == "And")
                r = a & b;
            else if (op == "Or")
                r = a | b;
            else if (op == "Xor")
                r = a ^ b;
            else if (op == "Eqv")
                r = ~(a ^ b);
            else
                r = ~a | b;
            left = Value::Number(static_cast<double>(r));
        }
        return left;
    }

    // Not binds looser than the comparisons, so "Not A = B" inverts the result of A = B. It flips
    // bits: Not True is ~(-1) = 0, but Not 1 is -2, which still counts as true.
    Value notLevel()
    {
        if (atKeyword("Not")) {
            advance();
            const Nesting nested(depth_);
            return Value::Number(static_cast<double>(~toInteger(notLevel())));
        }
        return comparison();
    }

    // Comparisons chain from left to right on their results: "3 > 2 > 1" becomes -1 > 1, which is
    // false.
    Value comparison()
    {
        Value left = concatenation();
        for (;;) {
            std::string op;
            for (const char* candidate : {"=", "<>", "<", ">", "<=", ">="})
                if (atOperator(candidate))
                    op = candidate;
            if (op.empty())
                return left;
            advance();
            const Value right = concatenation();
            int order = 0;
            // Two strings, or a string and Empty, are compared byte by byte, so "a" and "A"
            // differ. Every other pair is compared as numbers: "10" = 10 holds, "abc" = 10 is a
            // type mismatch, and Empty equals both 0 and "".
            if (left.kind == Value::Kind::Text && right.kind != Value::Kind::Number &&
                (right.kind == Value::Kind::Text || right.kind == Value::Kind::Empty)) {
                order = left.text.compare(right.text);
            } else if (right.kind == Value::Kind::Text && left.kind == Value::Kind::Empty) {
                order = std::string().compare(right.text);
            } else {
                const double a = toNumber(left), b = toNumber(right);
                order = a < b ? -1 : (a > b ? 1 : 0);
            }
            bool result = false;
            if (op == "=")
                result = order == 0;
            else if (op == "<>")
                result = order != 0;
            else if (op == "<")
                result = order < 0;
            else if (op == ">")
                result = order > 0;
            else if (op == "<=")
                result = order <= 0;
            else
                result = order >= 0;
            left = Value::Truth(result);
        }
    }

    static std::string asText(const Value& v)
    {
        if (v.kind == Value::Kind::Text)
            return v.text;
        if (v.kind == Value::Kind::Empty)
            return {};
        return describe(v);
    }

    // Binds looser than + and -, so "a" & 1 + 2 adds first and gives "a3". The result is a string
    // even when both sides are numbers: 1 & 2 is "12".
    Value concatenation()
    {
        Value left = additive();
        while (atOperator("&")) {
            advance();
            left = Value::Text(asText(left) + asText(additive()));
        }
        return left;
    }

    Value additive()
    {
        Value left = modulo();
        while (atOperator("+") || atOperator("-")) {
            const bool plus = atOperator("+");
            advance();
            const Value right = modulo();
            // Plus joins only when both sides are strings. With one number among them both are
            // converted: "1" + 2 is 3, and "a" + 2 is a type mismatch.
            if (plus && left.kind == Value::Kind::Text && right.kind == Value::Kind::Text)
                left = Value::Text(left.text + right.text);
            else
                left = Value::Number(plus ? toNumber(left) + toNumber(right) : toNumber(left) - toNumber(right));
        }
        return left;
    }

    // Both sides are rounded to whole numbers first, and the remainder takes the sign of the left
    // one: 7.5 Mod 3 is 8 % 3 = 2, and -7 Mod 3 is -1.
    Value modulo()
    {
        Value left = integerDivision();
        while (atKeyword("Mod")) {
            advance();
            const std::int64_t b = toInteger(integerDivision());
            // Tested after rounding, so a divisor of 0.4 counts as zero as well. The other
            // undefined case, the smallest 64-bit integer by -1, cannot occur because toInteger
            // refuses numbers of that size.
            if (b == 0)
                throw ExpressionError{"division by zero"};
            left = Value::Number(static_cast<double>(toInteger(left) % b));
        }
        return left;
    }

    Value integerDivision()
    {
        Value left = multiplicative();
        while (atOperator("\\")) {
            advance();
            const std::int64_t b = toInteger(multiplicative());
            if (b == 0)
                throw ExpressionError{"division by zero"};
            // VBA's backslash operator divides whole numbers, the result a whole number too.
            left = Value::Number(static_cast<double>(toInteger(left) / b)); // NOLINT(bugprone-integer-division)
        }
        return left;
    }

    Value multiplicative()
    {
        Value left = negation();
        while (atOperator("*") || atOperator("/")) {
            const bool times = atOperator("*");
            advance();
            const double b = toNumber(negation());
            // Checked here because floating-point division would give infinity or NaN without any
            // error. Unlike the backslash operator, / keeps the fraction: 7 / 2 is 3.5.
            if (!times && b == 0)
                throw ExpressionError{"division by zero"};
            left = Value::Number(times ? toNumber(left) * b : toNumber(left) / b);
        }
        return left;
    }

    // The sign applies to a whole power, so -2 ^ 2 is -(2 ^ 2) = -4. The recursion accepts
    // repeated signs such as - -1, and Nesting bounds it.
    Value negation()
    {
        if (atOperator("-")) {
            advance();
            const Nesting nested(depth_);
            return Value::Number(-toNumber(negation()));
        }
        if (atOperator("+")) {
            advance();
            const Nesting nested(depth_);
            // Unary plus changes no number but still converts: +"5" is the number 5, and +"x" is a
            // type mismatch.
            return Value::Number(toNumber(negation()));
        }
        return power();
    }

    // Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2 = 64.
    Value power()
    {
        Value left = primary();
        while (atOperator("^")) {
            advance();
            // A sign directly after ^ belongs to the exponent, so 2 ^ -1 is 0.5. primary() alone
            // would report a missing operand there.
            Value right = atOperator("-") || atOperator("+") ? negation() : primary();
            left = Value::Number(std::pow(toNumber(left), toNumber(right)));
        }
        return left;
    }

    Value primary()
    {
        const ExpressionToken token = peek();
        switch (token.kind) {
        case ExpressionToken::Kind::Number:
            advance();
            return Value::Number(token.number);
        case ExpressionToken::Kind::Text:
            advance();
            return Value::Text(token.text);
        case ExpressionToken::Kind::Name: {
            // Without this check an operator word in an operand's place would be looked up as an
            // undefined name and count as Empty, so "#If A And Then" would pass instead of being
            // reported.
            for (const char* reserved : {"Then", "Not", "And", "Or", "Xor", "Eqv", "Imp", "Mod"})
                if (SameTextIgnoringCase(token.text, reserved))
                    throw ExpressionError{"an operand is missing before '" + token.text + "'"};
            advance();
            if (SameTextIgnoringCase(token.text, "True"))
                return Value::Truth(true);
            if (SameTextIgnoringCase(token.text, "False"))
                return Value::Truth(false);
            if (SameTextIgnoringCase(token.text, "Empty"))
                return {};
            return names_.lookUp(token.text);
        }
        case ExpressionToken::Kind::Operator:
            if (token.text == "(") {
                advance();
                const Nesting nested(depth_);
                // Starts again at the lowest precedence, so any operator may stand inside the
                // parentheses.
                Value inner = expression();
                if (!atOperator(")"))
                    throw ExpressionError{"a ')' is missing"};
                advance();
                return inner;
            }
            throw ExpressionError{"an operand is missing before '" + token.text + "'"};
        case ExpressionToken::Kind::End:
            break;
        }
        throw ExpressionError{"an operand is missing"};
    }

    // Levels open at the moment, shared by all Nesting objects of this evaluator.
    int depth_ = 0;
    const std::vector<ExpressionToken>& tokens_;
    const Names& names_;
    std::size_t pos_ = 0;
};

// Evaluates the whole token list as one expression; with `then`, the expression must be followed by Then.
Value evaluate(const std::string& text, const Names& names, bool then)
{
    const std::vector<ExpressionToken> tokens = tokenize(text);
    Evaluator evaluator(tokens, names);
    Value value = evaluator.expression();
    if (then) {
        if (!evaluator.atKeyword("Then"))
            throw ExpressionError{"Then is missing"};
        evaluator.advance();
    }
    // The parser stops quietly at what it cannot use, so leftovers must be refused here: a surplus
    // ")", two operands in a row, or code after Then.
    if (evaluator.peek().kind != ExpressionToken::Kind::End)
        throw ExpressionError{"unexpected '" + evaluator.peek().text + "'"};
    return value;
}

// Any number other than 0 is true, not just -1, and Empty is false. A string that spells no number
// throws instead of counting as false.
bool isTrue(const Value& v)
{
    return toNumber(v) != 0;
}

std::string trim(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

std::string lineError(int line, const std::string& reason)
{
    return "Line " + std::to_string(line) + ": " + reason;
}

// One open #If: whether its enclosing code is compiled, whether a branch was taken, the current branch's state.
struct OpenIf
{
    int line;
    // Fixed when the #If is met; while it is false, no branch of this #If can become active.
    bool enclosingActive;
    // Stays true once a branch was chosen, so at most one branch of an #If is compiled.
    bool branchTaken;
    // Already includes the enclosing state, so the innermost frame alone tells whether a line is
    // kept.
    bool active;
    bool seenElse;
};

} // namespace

ResolvedSource ResolveConditionalCompilation(const std::string& moduleSource,
                                             const CompilationArguments& projectArguments)
{
    std::vector<std::pair<std::string, Value>> project;
    {
        // Each argument is evaluated without knowledge of the others, so their order does not
        // matter. A reference from one to another reads as Empty, while the platform constants are
        // available.
        const Names none({});
        for (const auto& [name, valueText] : projectArguments) {
            try {
                project.emplace_back(name, evaluate(valueText, none, false));
            } catch (const ExpressionError& e) {
                throw Error("The conditional compilation argument " + name + " = " + valueText +
                            " of the VBA project cannot be evaluated: " + e.reason);
            }
        }
    }
    Names names(std::move(project));

    const std::vector<std::string> lines = SplitLines(moduleSource);
    ResolvedSource resolved;
    std::vector<OpenIf> open;
    // Whether the line before ends in a continuation. Such a line's successor is part of a code
    // statement and must not be read as a directive, even if it looks like one.
    bool previousContinues = false;

    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        const bool active = open.empty() || open.back().active;
        const std::string& line = lines[index];
        std::string rest;
        const Directive directive = previousContinues ? Directive::None : DirectiveOf(line, rest);
        if (directive == Directive::None) {
            previousContinues = ContinuesOnNextLine(line);
            // A line that is not compiled still yields an empty one, which keeps the numbers of
            // the lines after it.
            resolved.text += (active ? line : std::string()) + "\n";
            continue;
        }

        // A directive may go on over continuation lines; they are neutralised with it.
        std::string statement = line;
        std::size_t last = index;
        while (ContinuesOnNextLine(lines[last]) && last + 1 < lines.size()) {
            ++last;
            const std::string& part = statement;
            const std::size_t underscore = part.find_last_of('_');
            // Cuts the continuation underscore and appends the next line, so that the expression
            // is evaluated and shown as one line. The same is done to rest, which holds only the
            // directive's argument.
            statement = part.substr(0, underscore) + " " + lines[last];
            rest = rest.substr(0, rest.find_last_of('_')) + " " + lines[last];
        }
        const std::string shown = trim(statement);
        auto note = [&](const std::string& what) { resolved.notes.push_back({number, shown + ": " + what}); };

        try {
            switch (directive) {
            case Directive::Const: {
                if (!active) {
                    note("skipped, inside a branch that is not compiled");
                    break;
                }
                // Only the first "=" separates name and value; later ones are comparisons. "#Const
                // A = B = 1" defines A as the truth of B = 1.
                const std::size_t equals = rest.find('=');
                const std::string name = trim(equals == std::string::npos ? rest : rest.substr(0, equals));
                bool valid = !name.empty() && isIdentifierStart(name[0]);
                for (const char c : name)
                    valid = valid && IsIdentifierChar(c);
                if (!valid || equals == std::string::npos)
                    throw ExpressionError{"#Const needs a name, \"=\" and a value"};
                const Value value = evaluate(rest.substr(equals + 1), names, false);
                // Defined after the evaluation, so "#Const A = A + 1" reads the earlier value of
                // A.
                names.define(name, value);
                note("defined as " + describe(value));
                break;
            }
            case Directive::If: {
                OpenIf frame{number, active, false, false, false};
                // Within code that is not compiled the condition is not evaluated, so an error in
                // it goes unreported.
                if (active) {
                    frame.active = isTrue(evaluate(rest, names, true));
                    frame.branchTaken = frame.active;
                    note(frame.active ? "resolved as true" : "resolved as false");
                } else {
                    note("skipped, inside a branch that is not compiled");
                }
                // Pushed even when the enclosing code is skipped; otherwise the inner #Else and
                // #End If would be matched with the outer #If.
                open.push_back(frame);
                break;
            }
            case Directive::ElseIf: {
                if (open.empty() || open.back().seenElse)
                    throw ExpressionError{open.empty() ? "#ElseIf without #If" : "#ElseIf after #Else"};
                OpenIf& frame = open.back();
                // Conditions after the chosen branch are not evaluated. For "#If 0", "#ElseIf 1",
                // "#Else" the frame goes from not taken to taken and active at #ElseIf, and #Else
                // then finds the branch taken and stays inactive.
                if (frame.enclosingActive && !frame.branchTaken) {
                    frame.active = isTrue(evaluate(rest, names, true));
                    frame.branchTaken = frame.active;
                    note(frame.active ? "resolved as true" : "resolved as false");
                } else {
                    frame.active = false;
                    note(frame.enclosingActive ? "not compiled, an earlier branch was"
                                               : "skipped, inside a branch that is not compiled");
                }
                break;
            }
            case Directive::Else: {
                if (open.empty() || open.back().seenElse)
                    throw ExpressionError{open.empty() ? "#Else without #If" : "a second #Else"};
                if (CodeFollows(rest, 0))
                    throw ExpressionError{"unexpected text after #Else"};
                OpenIf& frame = open.back();
                frame.seenElse = true;
                // Must be computed before branchTaken is set on the next line, or the #Else branch
                // could never be active.
                frame.active = frame.enclosingActive && !frame.branchTaken;
                frame.branchTaken = true;
                note(frame.active ? "resolved as true"
                                  : (frame.enclosingActive ? "not compiled, an earlier branch was"
                                                           : "skipped, inside a branch that is "
                                                             "not compiled"));
                break;
            }
            case Directive::EndIf:
                if (open.empty())
                    throw ExpressionError{"#End If without #If"};
                if (CodeFollows(rest, 0))
                    throw ExpressionError{"unexpected text after #End If"};
                // Uncovers the enclosing frame, whose state applies again from the next line on.
                open.pop_back();
                break;
            case Directive::None:
                break;
            }
        } catch (const ExpressionError& e) {
            throw Error(lineError(number, shown + ": " + e.reason));
        }

        for (std::size_t i = index; i <= last; ++i)
            resolved.text += "\n";
        index = last;
        previousContinues = false;
    }
    // The last frame is the innermost #If still open, so that is the one whose line is reported.
    if (!open.empty())
        throw Error(lineError(open.back().line, "#If without #End If"));
    return resolved;
}

// Gives a result only when the expression yields a number; a string or Empty gives nullopt, even a
// string of digits. Fractions are rounded, so 7 / 2 gives 4, and True gives -1.
std::optional<long long> EvaluateWholeNumber(const std::string& expression,
                                             const std::vector<std::pair<std::string, long long>>& known)
{
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& [name, value] : known)
        values.emplace_back(name, Value::Number(static_cast<double>(value)));
    try {
        const Value value = evaluate(expression, Names::Only(std::move(values)), false);
        if (value.kind != Value::Kind::Number)
            return std::nullopt;
        // Kept inside the try, because a number too large for the conversion throws as well and
        // must end as nullopt.
        return toInteger(value);
    } catch (const ExpressionError&) {
        return std::nullopt;
    }
}

} // namespace zarododi::vba
