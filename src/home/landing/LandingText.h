#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <memory>

class QPainter;
class QPointF;
class QTextLayout;

namespace nvl {

// A block of plain text as the landing page's painted tiles set it: wrapped to a
// width, with extra space between lines, cut to a number of lines with an ellipsis.
// The text is never read as markup, whatever it holds. The text is shaped once, on
// first use, and the shaping is shared by the copies of a block: laying it out at
// another width only breaks the lines again, which matters for the scripts whose
// shaping is costly (Chinese, Japanese, Thai) as a layout asks for several widths.
class LandingText
{
public:
    // `maxLines` 0 lets the text take as many lines as it needs.
    LandingText(QString text, QFont font, qreal extraLineSpacing = 0, int maxLines = 0);

    // The height the text takes at `width`; 0 for an empty text.
    qreal heightForWidth(qreal width) const;
    // Draws the text with its first line's top at `topLeft`.
    void draw(QPainter &painter, const QPointF &topLeft, qreal width, const QColor &color) const;

    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }

    // One line as drawn, its top below the first line's.
    struct Line
    {
        QString text;
        qreal y;
    };

private:
    // The lines at `width`, laid out once for the last width asked: a view asks for the
    // height of a text and then draws it at the same width.
    const QList<Line> &lines(qreal width) const;

    QString m_text;
    QFont m_font;
    qreal m_extraLineSpacing;
    int m_maxLines;
    // The text to shape, shaped on first use and shared by the copies.
    std::shared_ptr<QTextLayout> m_shaped;
    mutable qreal m_laidWidth = -1;
    mutable qreal m_laidHeight = 0;
    mutable QList<Line> m_lines;
};

// The date an entry shows: the first 10 characters of its date text (the calendar date
// of an ISO date-time), or the whole text when it is shorter.
inline QString calendarDate(const QString &date)
{
    return date.left(10);
}

} // namespace nvl
