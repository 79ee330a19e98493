// The code viewer's colours: keywords, comments and strings of VBA, each where VBA has it.

#include "ui/VbaHighlighter.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace zarododi::test {
namespace {

// The colour the highlighter gave the character at the position (black when it gave none).
QColor ColourAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const int offset = position - block.position();
    for (const auto& range : block.layout()->formats())
        if (offset >= range.start && offset < range.start + range.length)
            return range.format.foreground().color();
    return QColor(Qt::black);
}

TEST(VbaHighlighter, ColoursKeywordsCommentsAndStringsWhereVbaHasThem)
{
    const QColor keyword = ui::VbaHighlighter::keywordColour();
    const QColor comment = ui::VbaHighlighter::commentColour();
    const QColor string = ui::VbaHighlighter::stringColour();
    const QColor plain(Qt::black);
    struct Case
    {
        QString line;
        QString part; // the first occurrence of this text is examined
        QColor colour;
    };
    const Case cases[] = {
        {"Sub Stamp()", "Sub", keyword},
        {"Sub Stamp()", "Stamp", plain},
        {"    end sub", "end", keyword},
        {"x = Subtotal", "Subtotal", plain},
        {"' Sub in a comment", "Sub", comment},
        {"x = 1 ' If there", "If", comment},
        {"Rem Dim here", "Dim", comment},
        {"Remark = 1", "Remark", plain},
        {"s = \"Dim 'x\" & y", "Dim", string},
        {"s = \"Dim 'x\" & y", "y", plain},
        {"s = \"say \"\"If\"\"\" If", "If\"\"", string},
        {"s = \"open", "open", string},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " / " + c.part.toStdString());
        QTextDocument document;
        ui::VbaHighlighter highlighter(&document);
        document.setPlainText(c.line);
        highlighter.rehighlight();
        const int position = static_cast<int>(c.line.indexOf(c.part));
        ASSERT_GE(position, 0);
        EXPECT_EQ(ColourAt(document, position), c.colour);
    }
}

} // namespace
} // namespace zarododi::test
