#include "ui/VbaHighlighter.h"

namespace zarododi::ui {

namespace {

constexpr const char* Keywords =
    "And|As|Boolean|ByRef|ByVal|Call|Case|Const|Date|Dim|Do|Double|Each|Else|ElseIf|End|Enum|Error|Exit|Explicit|"
    "False|For|Friend|Function|GoTo|If|In|Integer|Is|Let|Long|Loop|Me|Mod|New|Next|Not|Nothing|Object|On|Option|Or|"
    "Optional|ParamArray|Preserve|Private|Property|Public|ReDim|Resume|Select|Set|Single|Static|Step|String|Sub|"
    "Then|To|True|Type|Until|Variant|Wend|While|With|Xor";

} // namespace

VbaHighlighter::VbaHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document),
      keywords_(QString("\\b(%1)\\b").arg(Keywords), QRegularExpression::CaseInsensitiveOption)
{
    keywordFormat_.setForeground(keywordColour());
    commentFormat_.setForeground(commentColour());
    stringFormat_.setForeground(stringColour());
}

// One line: strings run between double quotes ("" inside one is a quote); a comment starts at an apostrophe
// outside a string, or at Rem as a line's first word, and runs to the end of the line.
void VbaHighlighter::highlightBlock(const QString& text)
{
    qsizetype codeEnd = text.size();
    bool inString = false;
    qsizetype stringStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (!inString) {
                inString = true;
                stringStart = i;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                ++i;
            } else {
                inString = false;
                setFormat(int(stringStart), int(i - stringStart + 1), stringFormat_);
            }
        } else if (text[i] == '\'' && !inString) {
            codeEnd = i;
            break;
        }
    }
    if (inString)
        setFormat(int(stringStart), int(text.size() - stringStart), stringFormat_);
    const QString trimmed = text.trimmed();
    if (trimmed.compare("Rem", Qt::CaseInsensitive) == 0 || trimmed.startsWith("Rem ", Qt::CaseInsensitive))
        codeEnd = text.indexOf(QRegularExpression("\\S"));

    for (auto match = keywords_.globalMatch(text.left(codeEnd)); match.hasNext();) {
        const auto found = match.next();
        if (format(int(found.capturedStart())) != stringFormat_)
            setFormat(int(found.capturedStart()), int(found.capturedLength()), keywordFormat_);
    }
    if (codeEnd < text.size())
        setFormat(int(codeEnd), int(text.size() - codeEnd), commentFormat_);
}

} // namespace zarododi::ui
