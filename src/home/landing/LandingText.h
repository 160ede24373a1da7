#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QPointF;

namespace nvl {

// A block of plain text as the landing page's painted tiles set it: wrapped to a
// width, with extra space between lines, cut to a number of lines with an ellipsis.
// The text is never read as markup, whatever it holds.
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

private:
    QString m_text;
    QFont m_font;
    qreal m_extraLineSpacing;
    int m_maxLines;
};

// The date an entry shows: the first 10 characters of its date text (the calendar date
// of an ISO date-time), or the whole text when it is shorter.
inline QString calendarDate(const QString &date)
{
    return date.left(10);
}

} // namespace nvl
