/*
 * Resolves the conditional compilation directives of a VBA module, keeping the lines whose branch
 * is compiled and blanking the others without changing the line numbering. Project arguments are
 * evaluated first, then the source is walked once from top to bottom, with a stack of open #If
 * blocks deciding whether the current line counts. A directive's expression is split into tokens,
 * evaluated by recursive descent and reduced to a Value, with names looked up in a table that
 * #Const lines extend as they are met. The order of lines therefore matters, because a constant is
 * visible only to directives below its definition. Evaluation failures travel as ExpressionError
 * and leave as Error with the line or the project argument added.
 */
#include "automation/libreoffice/ConditionalCompilation.h"

#include "automation/VbaSourceText.h"
#include "core/Error.h"
#include "core/PathRules.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace zarododi::lo {

namespace {

// A value of a directive expression: Empty (an undefined name), a number (True is -1, False 0) or a string.
struct Value
{
    // The kind says which field counts: number for Number, text for Text, neither for Empty.
    // Operators choose their behaviour by kind, so "1" and 1 are not interchangeable before
    // toNumber.
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;

    static Value Number(double n) { return {Kind::Number, n, {}}; }
    static Value Text(std::string s) { return {Kind::Text, 0, std::move(s)}; }
    // With True as -1, all bits are set, so the bitwise operators also work as logical ones: ~(-1)
    // is 0, which is False.
    static Value Truth(bool b) { return Number(b ? -1 : 0); }
};

// Thrown while evaluating one line; the resolver adds the line number.
struct ExpressionError
{
    std::string reason;
};

// The cast comes first because std::isalpha is undefined for negative char values. Bytes from 0x80
// up are accepted so that names with non-ASCII letters pass; a digit or an underscore cannot start
// a name.
bool isIdentifierStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || u >= 0x80;
}

// Empty counts as 0, and the words True and False inside a string count as -1 and 0. Other text
// must be a number as a whole: " 12 " gives 12, while "12a" throws a type mismatch.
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
        // The first test catches text that does not start with a number, the second catches
        // leftovers after it. Trailing blanks are skipped before the end is checked.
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
    // The bound lies just under 2^63, about 9.22e18, so the cast below cannot overflow. It also
    // means the smallest 64-bit integer is never returned, so dividing the result by -1 cannot
    // overflow either.
    if (!std::isfinite(n) || std::fabs(n) > 9.2e18)
        throw ExpressionError{"overflow"};
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4; std::round would give 3 for
    // the first.
    const double rounded = std::nearbyint(n);
    return static_cast<std::int64_t>(rounded);
}

// Gives the form used in the notes; numbers also reach concatenation through it by way of asText.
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
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is shown as 0.3.
    out.precision(15);
    out << v.number;
    return out.str();
}

struct Token
{
    enum class Kind { End, Number, Text, Name, Operator };
    Kind kind = Kind::End;
    std::string text; // a name as written, an operator, or a string's value
    double number = 0;
};

// Splits a directive's expression into tokens; a comment ends it.
std::vector<Token> tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '\'') {
            break;
        } else if (c == '"') {
            std::string value;
            ++i;
            for (;;) {
                if (i >= text.size())
                    throw ExpressionError{"a string is not closed"};
                if (text[i] == '"') {
                    // Two quotes in a row stand for one quote inside the string, so "a""b" yields
                    // a"b. Only a single quote ends it.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            tokens.push_back({Token::Kind::Text, value, 0});
        } else if (c == '&' && i + 1 < text.size() &&
                   (text[i + 1] == 'H' || text[i + 1] == 'h' || text[i + 1] == 'O' || text[i + 1] == 'o')) {
            // An & followed by H or O begins a hexadecimal or octal literal; this test has to
            // precede the operator branch, which would take the & as concatenation.
            const bool hex = text[i + 1] == 'H' || text[i + 1] == 'h';
            std::size_t j = i + 2;
            std::uint64_t n = 0;
            while (j < text.size() &&
                   (hex ? std::isxdigit(static_cast<unsigned char>(text[j])) : (text[j] >= '0' && text[j] <= '7'))) {
                const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
                // Each digit shifts the sum by the base: &H1F is 1 * 16 + 15 = 31, and &O17 is 1 *
                // 8 + 7 = 15.
                n = n * (hex ? 16 : 8) + static_cast<std::uint64_t>(d >= 'a' ? d - 'a' + 10 : d - '0');
                ++j;
            }
            if (j == i + 2)
                throw ExpressionError{"a number is incomplete"};
            std::int64_t value = static_cast<std::int64_t>(n);
            // A literal of up to four digits is an Integer, up to eight a Long: the top bit makes it negative.
            const std::size_t digits = j - i - 2;
            bool isLong = false;
            if (j < text.size() && (text[j] == '&' || text[j] == '%')) {
                isLong = text[j] == '&';
                ++j;
            }
            // &HFFFF is 65535 - 65536 = -1, but &HFFFF& is marked as Long, skips this case and
            // stays 65535. With eight digits, &HFFFFFFFF becomes 4294967295 - 4294967296 = -1.
            if (hex && !isLong && digits <= 4 && value >= 0x8000)
                value -= 0x10000;
            else if (hex && digits <= 8 && value >= 0x80000000LL)
                value -= 0x100000000LL;
            // The text keeps the literal as written, suffix included, for the message about an
            // unexpected token; calculation uses the number alone.
            tokens.push_back({Token::Kind::Number, text.substr(i, j - i), static_cast<double>(value)});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            std::size_t j = i;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.'))
                ++j;
            if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < text.size() && (text[k] == '+' || text[k] == '-'))
                    ++k;
                // The exponent is taken only if a digit follows the e and its optional sign.
                // Otherwise j stays before the e, and the letter is read as the start of a name.
                if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
                    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                        ++k;
                    j = k;
                }
            }
            std::istringstream in(text.substr(i, j - i));
            double n = 0;
            in >> n;
            if (!in)
                throw ExpressionError{"\"" + text.substr(i, j - i) + "\" is not a number"};
            if (j < text.size() && std::string("%&!#@^").find(text[j]) != std::string::npos)
                ++j; // a type suffix
            tokens.push_back({Token::Kind::Number, text.substr(i, j - i), n});
            i = j;
        } else if (isIdentifierStart(c)) {
            std::size_t j = i;
            while (j < text.size() && IsIdentifierChar(text[j]))
                ++j;
            // The character is a suffix only when no identifier character follows it. In A&B the &
            // is therefore left for the operator branch, and the names A and B stay separate.
            if (j < text.size() && std::string("%&!#@$").find(text[j]) != std::string::npos &&
                (j + 1 >= text.size() || !IsIdentifierChar(text[j + 1])))
                ++j; // a type suffix on a name
            std::string name = text.substr(i, j - i);
            // Removes the suffix again, so that Foo$ is looked up under the same name as Foo.
            while (!name.empty() && !IsIdentifierChar(name.back()))
                name.pop_back();
            // Rem is compared as a whole name, so Remote is still an ordinary name. Like the
            // apostrophe, it ends the token loop, and the End token is still added.
            if (SameTextIgnoringCase(name, "Rem"))
                break;
            tokens.push_back({Token::Kind::Name, name, 0});
            i = j;
        } else if (c == '[') {
            const std::size_t close = text.find(']', i);
            if (close == std::string::npos)
                throw ExpressionError{"a bracketed name is not closed"};
            // The brackets are dropped and the text between them is taken unchanged as the name.
            tokens.push_back({Token::Kind::Name, text.substr(i + 1, close - i - 1), 0});
            i = close + 1;
        } else {
            // The two-character operators stand first because the search stops at the first match;
            // otherwise <= would be split into < and =.
            static const char* const operators[] = {"<=", ">=", "<>", "=<", "=>", "><", "=", "<", ">",
                                                    "+",  "-",  "*",  "/",  "\\", "^",  "&", "(", ")"};
            std::string found;
            for (const char* op : operators)
                if (text.compare(i, std::char_traits<char>::length(op), op) == 0) {
                    found = op;
                    break;
                }
            if (found.empty())
                throw ExpressionError{std::string("unexpected character '") + c + "'"};
            i += found.size();
            // VBA also takes the comparison operators with their characters swapped.
            if (found == "=<")
                found = "<=";
            else if (found == "=>")
                found = ">=";
            else if (found == "><")
                found = "<>";
            tokens.push_back({Token::Kind::Operator, found, 0});
        }
    }
    // A default token has kind End. Having it last means the list is never empty and the evaluator
    // can look at the current token without a bounds check.
    tokens.push_back({});
    return tokens;
}

// Looks a name up: the module's #Const values, then the project's arguments, then the compiler's own constants.
class Names
{
public:
    Names(std::vector<std::pair<std::string, Value>> project) : project_(std::move(project)) {}

    void define(const std::string& name, Value value)
    {
        // A repeated #Const replaces the earlier value, so a later directive sees the latest
        // definition and the list holds each name once.
        for (auto& entry : module_)
            if (SameTextIgnoringCase(entry.first, name)) {
                entry.second = std::move(value);
                return;
            }
        module_.emplace_back(name, std::move(value));
    }

    Value lookUp(const std::string& name) const
    {
        for (const auto& entry : module_)
            if (SameTextIgnoringCase(entry.first, name))
                return entry.second;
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
        // An undefined name is Empty rather than an error, so #If Foo Then is simply false when
        // nothing defines Foo.
        return {};
    }

private:
    std::vector<std::pair<std::string, Value>> module_;
    std::vector<std::pair<std::string, Value>> project_;
};

// Recursive descent over VBA's operator precedence, lowest first: Imp, Eqv, Xor, Or, And, Not, comparisons, &,
// + and -, Mod, \, * and /, unary minus, ^.
class Evaluator
{
public:
    Evaluator(const std::vector<Token>& tokens, const Names& names) : tokens_(tokens), names_(names) {}

    Value expression() { return binaryLevel(0); }

    const Token& peek() const { return tokens_[pos_]; }
    bool atKeyword(const char* keyword) const
    {
        return peek().kind == Token::Kind::Name && SameTextIgnoringCase(peek().text, keyword);
    }
    bool atOperator(const char* op) const { return peek().kind == Token::Kind::Operator && peek().text == op; }
    // Stays on the End token, so the position never leaves the list however often this is called.
    void advance()
    {
        if (peek().kind != Token::Kind::End)
            ++pos_;
    }

private:
    // The index is the precedence level, loosest first. binaryLevel starts at 0 and moves on to
    // Not after the last entry, so reordering this list changes how expressions group.
    static constexpr const char* logical[] = {"Imp", "Eqv", "Xor", "Or", "And"};

    // One level of parentheses or of a unary operator while it is evaluated; beyond a depth no module needs, the
    // expression is refused before the evaluation runs out of stack.
    struct Nesting
    {
        static constexpr int Limit = 200;
        int& depth;
        explicit Nesting(int& d) : depth(d)
        {
            // When this throws, the destructor does not run and the depth stays raised. That has
            // no effect, as the exception also abandons the evaluator that owns the counter.
            if (++depth > Limit)
                throw ExpressionError{"it is nested too deeply"};
        }
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    // Works on the bits of whole numbers, and both sides are evaluated even when the left one
    // settles the result. 2 And 1 gives 0 although both operands are nonzero, and True Imp False
    // is ~(-1) | 0 = 0.
    Value binaryLevel(std::size_t level)
    {
        if (level == std::size(logical))
            return notLevel();
        Value left = binaryLevel(level + 1);
        while (atKeyword(logical[level])) {
            advance();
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

    Value notLevel()
    {
        if (atKeyword("Not")) {
            advance();
            const Nesting nested(depth_);
            // Not flips bits rather than truth: Not True is 0, but Not 1 is -2, which still counts
            // as true. Calling itself allows Not Not x.
            return Value::Number(static_cast<double>(~toInteger(notLevel())));
        }
        return comparison();
    }

    Value comparison()
    {
        Value left = concatenation();
        for (;;) {
            std::string op;
            // The tokenizer delivers an operator as one whole token, so at most one candidate
            // matches and their order does not matter here.
            for (const char* candidate : {"=", "<>", "<", ">", "<=", ">="})
                if (atOperator(candidate))
                    op = candidate;
            if (op.empty())
                return left;
            advance();
            const Value right = concatenation();
            int order = 0;
            // Text against text or Empty is compared byte by byte, so case matters and Empty acts
            // as a string without characters. As soon as a number is involved, or both sides are
            // Empty, the values are compared as numbers, and text that is not numeric throws.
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
            // The result becomes the left operand of a following comparison: 3 > 2 > 1 is first
            // -1, then -1 > 1, which is false.
            left = Value::Truth(result);
        }
    }

    // Differs from describe in that text gets no quotes and Empty adds nothing. A truth value
    // appears as its number, so True & "x" gives "-1x".
    static std::string asText(const Value& v)
    {
        if (v.kind == Value::Kind::Text)
            return v.text;
        if (v.kind == Value::Kind::Empty)
            return {};
        return describe(v);
    }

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
            // Plus joins only when both sides are text: "1" + "2" is "12", whereas "1" + 2
            // converts both and gives 3. Minus always calculates.
            if (plus && left.kind == Value::Kind::Text && right.kind == Value::Kind::Text)
                left = Value::Text(left.text + right.text);
            else
                left = Value::Number(plus ? toNumber(left) + toNumber(right) : toNumber(left) - toNumber(right));
        }
        return left;
    }

    Value modulo()
    {
        Value left = integerDivision();
        while (atKeyword("Mod")) {
            advance();
            const std::int64_t b = toInteger(integerDivision());
            if (b == 0)
                throw ExpressionError{"division by zero"};
            // Both operands are rounded before the division, and the remainder takes the sign of
            // the left one: 7.6 Mod 3 is 8 % 3 = 2, and -7 Mod 3 is -1.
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
            // Only division needs the check; without it a floating-point division would yield
            // infinity or NaN instead of an error.
            if (!times && b == 0)
                throw ExpressionError{"division by zero"};
            left = Value::Number(times ? toNumber(left) * b : toNumber(left) / b);
        }
        return left;
    }

    // The sign is applied after power() has finished, so -2 ^ 2 is -(2 ^ 2) = -4. A unary plus
    // also converts its operand to a number.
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
            return Value::Number(toNumber(negation()));
        }
        return power();
    }

    Value power()
    {
        Value left = primary();
        while (atOperator("^")) {
            advance();
            // A signed exponent goes through negation(), which allows 2 ^ -1 = 0.5. An unsigned
            // one is read by primary() alone, so the loop groups from the left: 2 ^ 3 ^ 2 is 8 ^ 2
            // = 64.
            Value right = atOperator("-") || atOperator("+") ? negation() : primary();
            left = Value::Number(std::pow(toNumber(left), toNumber(right)));
        }
        return left;
    }

    Value primary()
    {
        const Token token = peek();
        switch (token.kind) {
        case Token::Kind::Number:
            advance();
            return Value::Number(token.number);
        case Token::Kind::Text:
            advance();
            return Value::Text(token.text);
        case Token::Kind::Name: {
            // A keyword in operand position means that something was left out, as in #If A And
            // Then. Without this check it would be looked up as an undefined name and count as
            // Empty.
            for (const char* reserved : {"Then", "Not", "And", "Or", "Xor", "Eqv", "Imp", "Mod"})
                if (SameTextIgnoringCase(token.text, reserved))
                    throw ExpressionError{"an operand is missing before '" + token.text + "'"};
            advance();
            // These words are settled before the lookup, so a #Const of the same name cannot
            // change them.
            if (SameTextIgnoringCase(token.text, "True"))
                return Value::Truth(true);
            if (SameTextIgnoringCase(token.text, "False"))
                return Value::Truth(false);
            if (SameTextIgnoringCase(token.text, "Empty"))
                return {};
            return names_.lookUp(token.text);
        }
        case Token::Kind::Operator:
            if (token.text == "(") {
                advance();
                const Nesting nested(depth_);
                // Parentheses restart at the loosest level, so any operator may appear inside
                // them.
                Value inner = expression();
                if (!atOperator(")"))
                    throw ExpressionError{"a ')' is missing"};
                advance();
                return inner;
            }
            throw ExpressionError{"an operand is missing before '" + token.text + "'"};
        case Token::Kind::End:
            break;
        }
        throw ExpressionError{"an operand is missing"};
    }

    int depth_ = 0;
    const std::vector<Token>& tokens_;
    const Names& names_;
    std::size_t pos_ = 0;
};

// Evaluates the whole token list as one expression; with `then`, the expression must be followed by Then.
Value evaluate(const std::string& text, const Names& names, bool then)
{
    const std::vector<Token> tokens = tokenize(text);
    Evaluator evaluator(tokens, names);
    Value value = evaluator.expression();
    if (then) {
        if (!evaluator.atKeyword("Then"))
            throw ExpressionError{"Then is missing"};
        evaluator.advance();
    }
    // The parser stops at the first token it cannot use, so leftovers must be refused here: A B
    // would otherwise count as A. A trailing comment is no leftover, since the tokenizer has
    // already dropped it.
    if (evaluator.peek().kind != Token::Kind::End)
        throw ExpressionError{"unexpected '" + evaluator.peek().text + "'"};
    return value;
}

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
    bool enclosingActive;
    bool branchTaken;
    bool active;
    bool seenElse;
};

} // namespace

ResolvedSource ResolveConditionalCompilation(const std::string& moduleSource,
                                             const CompilationArguments& projectArguments)
{
    std::vector<std::pair<std::string, Value>> project;
    {
        // Arguments are evaluated against an empty table, so one argument cannot refer to another;
        // such a name is Empty. The built-in constants are still found, so an argument with the
        // value VBA7 becomes -1.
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
    // Tells whether the preceding ordinary line continues on this one. If it does, this line
    // belongs to that statement and is not examined for a directive, whatever it begins with.
    bool previousContinues = false;

    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        // The innermost block is enough, because a frame can become active only if its enclosing
        // code is.
        const bool active = open.empty() || open.back().active;
        std::string line = lines[index];
        std::string rest;
        const Directive directive = previousContinues ? Directive::None : DirectiveOf(line, rest);
        if (directive == Directive::None) {
            previousContinues = ContinuesOnNextLine(line);
            // An inactive line still adds its line break, so positions in the result match those
            // in the module.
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
            // The last underscore is the continuation mark of the line joined most recently, and a
            // space takes its place. "#If A _" followed by "Or B Then" thus becomes one statement,
            // and rest is joined the same way for the evaluation.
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
                // The first equals sign separates name and value, later ones belong to the
                // expression: #Const A = B = 1 defines A as the result of B = 1.
                const std::size_t equals = rest.find('=');
                const std::string name = trim(equals == std::string::npos ? rest : rest.substr(0, equals));
                bool valid = !name.empty() && isIdentifierStart(name[0]);
                for (const char c : name)
                    valid = valid && IsIdentifierChar(c);
                if (!valid || equals == std::string::npos)
                    throw ExpressionError{"#Const needs a name, \"=\" and a value"};
                // The value is computed before the name is defined, so #Const A = A + 1 reads the
                // former A.
                const Value value = evaluate(rest.substr(equals + 1), names, false);
                names.define(name, value);
                note("defined as " + describe(value));
                break;
            }
            case Directive::If: {
                OpenIf frame{number, active, false, false, false};
                // In skipped code the condition is not evaluated at all, so an error in it, such
                // as a division by zero, stops nothing.
                if (active) {
                    frame.active = isTrue(evaluate(rest, names, true));
                    frame.branchTaken = frame.active;
                    note(frame.active ? "resolved as true" : "resolved as false");
                } else {
                    note("skipped, inside a branch that is not compiled");
                }
                // Skipped blocks are pushed too; otherwise their #End If would close an outer
                // block.
                open.push_back(frame);
                break;
            }
            case Directive::ElseIf: {
                if (open.empty() || open.back().seenElse)
                    throw ExpressionError{open.empty() ? "#ElseIf without #If" : "#ElseIf after #Else"};
                OpenIf& frame = open.back();
                // Once a branch was taken, later conditions are not evaluated. This tests
                // enclosingActive rather than active, because active describes the branch that
                // ends here.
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
                // This has to be computed before branchTaken is set on the next line, or #Else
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
                // Removing the frame brings back the state of the enclosing block for the next
                // line. No note is written for #End If.
                open.pop_back();
                break;
            case Directive::None:
                break;
            }
        } catch (const ExpressionError& e) {
            throw Error(lineError(number, shown + ": " + e.reason));
        }

        // One line break for the directive and one for each continuation line joined to it keep
        // the line count equal.
        for (std::size_t i = index; i <= last; ++i)
            resolved.text += "\n";
        index = last;
        // The directive has already consumed its continuation lines, so the next line starts a new
        // statement.
        previousContinues = false;
    }
    // With several blocks left open, the line reported is that of the innermost #If.
    if (!open.empty())
        throw Error(lineError(open.back().line, "#If without #End If"));
    return resolved;
}

} // namespace zarododi::lo
