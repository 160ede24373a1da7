/*
 * Breaks a plain string into lines at a given width and paints them one by one. draw() and
 * heightForWidth() both go through lines(), which lays the text out again only when the width
 * differs from the last one, so the measured height and the painted lines agree. The QTextLayout
 * serves only to find the breaks: the text of each line is copied out as a string and painted with
 * drawText().
 */
#include "home/landing/LandingText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <utility>

namespace nvl {

namespace {

using LaidOutLine = LandingText::Line;

// The lines of `layout`'s text at `width`; the last kept line takes the rest of the
// text, elided, when the text needs more lines than `maxLines`. The layout keeps its
// shaping from one call to the next.
QList<LaidOutLine> layOut(
    QTextLayout &layout, const QFont &font, qreal width, qreal extraLineSpacing, int maxLines, qreal *height)
{
    QList<LaidOutLine> lines;
    *height = 0;
    const QString &text = layout.text();
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 3, the line made while two are kept is the last, as 2 + 1 equals 3. With
        // 0 there is no last line.
        const bool last = maxLines > 0 && lines.size() + 1 == maxLines;
        const int end = line.textStart() + line.textLength();
        QString shown = text.mid(line.textStart(), line.textLength());
        if (last && end < text.size()) {
            QString rest = text.mid(line.textStart());
            // The elided rest is drawn as a single line, so its line breaks become blanks.
            rest.replace(u'\n', u' ');
            shown = metrics.elidedText(rest, Qt::ElideRight, width);
        }
        // Line breaks inside the text end a line of their own.
        while (shown.endsWith(u'\n') || shown.endsWith(QChar::LineSeparator))
            shown.chop(1);
        lines.append({shown, y});
        // Each line adds the extra spacing, the last one too, so the height below takes one
        // spacing off again: two lines of 20 with 4 between them give 48 - 4 = 44.
        y += metrics.height() + extraLineSpacing;
        if (last)
            break;
    }
    layout.endLayout();
    *height = std::ceil(y - extraLineSpacing);
    return lines;
}

} // namespace

LandingText::LandingText(QString text, QFont font, qreal extraLineSpacing, int maxLines)
    : m_text(std::move(text))
    , m_font(std::move(font))
    , m_extraLineSpacing(extraLineSpacing)
    , m_maxLines(maxLines)
    , m_shaped(std::make_shared<QTextLayout>(m_text, m_font))
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_shaped->setTextOption(option);
}

const QList<LandingText::Line> &LandingText::lines(qreal width) const
{
    if (m_laidWidth != width) {
        m_lines = layOut(*m_shaped, m_font, width, m_extraLineSpacing, m_maxLines, &m_laidHeight);
        m_laidWidth = width;
    }
    return m_lines;
}

qreal LandingText::heightForWidth(qreal width) const
{
    lines(width);
    return m_laidHeight;
}

void LandingText::draw(QPainter &painter, const QPointF &topLeft, qreal width, const QColor &color) const
{
    const QList<LaidOutLine> &laid = lines(width);
    // drawText() places text by its baseline, so the ascent is added to each line's top.
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.setFont(m_font);
    painter.setPen(color);
    for (const LaidOutLine &line : laid)
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + line.y + metrics.ascent()), line.text);
    painter.restore();
}

} // namespace nvl
