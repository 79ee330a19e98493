#include "ui/VbaHighlighter.h"

#include "vba/VbaLexer.h"

#include <QSet>
#include <QStringList>

#include <string>
#include <vector>

namespace zarododi::ui {

namespace {

constexpr const char* Keywords =
    "And|As|Boolean|ByRef|ByVal|Call|Case|Const|Date|Dim|Do|Double|Each|Else|ElseIf|End|Enum|Error|Exit|Explicit|"
    "False|For|Friend|Function|GoTo|If|In|Integer|Is|Let|Long|Loop|Me|Mod|New|Next|Not|Nothing|Object|On|Option|Or|"
    "Optional|ParamArray|Preserve|Private|Property|Public|ReDim|Resume|Select|Set|Single|Static|Step|String|Sub|"
    "Then|To|True|Type|Until|Variant|Wend|While|With|Xor";

// The block state of a line whose comment goes on in the next line (" _" at its end).
constexpr int CommentGoesOn = 1;

const QSet<QString>& keywordSet()
{
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        for (const QString& keyword : QString(Keywords).split('|'))
            set.insert(keyword.toLower());
        return set;
    }();
    return keywords;
}

// Where each byte of the UTF-8 text starts in the UTF-16 text, and one entry for its end.
std::vector<int> utf16Positions(const std::string& utf8)
{
    std::vector<int> positions(utf8.size() + 1, 0);
    int at = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        positions[i] = at;
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80) // a character's first byte
            at += c >= 0xF0 ? 2 : 1;
    }
    positions[utf8.size()] = at;
    // continuation bytes lie inside their character: give them the position after it
    for (std::size_t i = utf8.size(); i-- > 0;)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            positions[i] = positions[i + 1];
    return positions;
}

} // namespace

VbaHighlighter::VbaHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    keywordFormat_.setForeground(keywordColour());
    commentFormat_.setForeground(commentColour());
    stringFormat_.setForeground(stringColour());
}

// One line, as the VBA lexer reads it: string literals, comments (an apostrophe, a Rem statement, or a line that
// a comment's " _" continues) and keywords among the names.
void VbaHighlighter::highlightBlock(const QString& text)
{
    const std::string line = text.toStdString();
    const std::vector<int> at = utf16Positions(line);
    const std::vector<Token> tokens = LexLine(line, previousBlockState() == CommentGoesOn);
    bool commentGoesOn = false;
    for (const Token& token : tokens) {
        const int start = at[token.position];
        const int length = at[token.end()] - start;
        if (token.kind == TokenKind::String) {
            setFormat(start, length, stringFormat_);
        } else if (token.kind == TokenKind::Comment) {
            setFormat(start, length, commentFormat_);
            commentGoesOn = ContinuesOnNextLine(line);
        } else if (token.kind == TokenKind::Word &&
                   keywordSet().contains(QString::fromStdString(token.text).toLower())) {
            setFormat(start, length, keywordFormat_);
        }
    }
    setCurrentBlockState(commentGoesOn ? CommentGoesOn : 0);
}

} // namespace zarododi::ui
