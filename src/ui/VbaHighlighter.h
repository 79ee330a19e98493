#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace zarododi::ui {

// VBA's colours in a text document: keywords blue, comments green, string literals dark red.
class VbaHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit VbaHighlighter(QTextDocument* document);

    // The formats, for a viewer that wants to name them.
    static QColor keywordColour() { return QColor(0, 0, 160); }
    static QColor commentColour() { return QColor(0, 128, 0); }
    static QColor stringColour() { return QColor(160, 0, 0); }

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat keywordFormat_, commentFormat_, stringFormat_;
};

} // namespace zarododi::ui
