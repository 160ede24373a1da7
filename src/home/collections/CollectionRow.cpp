#include "home/collections/CollectionRow.h"

#include "home/landing/LandingFonts.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/Copy.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal stackSpacing = 9;
constexpr qreal rowSpacing = 16;
constexpr qreal leastGap = 12;
constexpr qreal cardPadding = 22;
constexpr qreal cardRadius = 12;

QFont dateFont()
{
    return LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced);
}

// The height LandingText draws `text` in at `width`, measured without eliding the last
// line: only the number of lines matters, and a list measures every row at several widths.
qreal textHeight(const QString &text, const QFont &font, qreal width, int maxLines)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::ceil(lines * QFontMetricsF(font).height());
}

} // namespace

struct CollectionRow::Layout
{
    LandingText kicker;
    LandingText title;
    LandingText summary;
    qreal inset; // the padding on every side of a card, 0 for a row
    qreal top; // the padding above the texts
    qreal textWidth;
    qreal titleTop;
    qreal summaryTop;
    qreal height;
};

CollectionRow::CollectionRow(Entry entry, Form form, Language language, Colors colors, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
    , m_form(form)
    , m_language(language)
    , m_colors(std::move(colors))
{
    setObjectName(u"collection-entry-"_s + m_entry.key.id());
    setAccessibleName(m_entry.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

CollectionRow::Form CollectionRow::formOf(CollectionStyle style)
{
    switch (style) {
    case CollectionStyle::compact:
        return Form::compactRow;
    case CollectionStyle::cards:
    case CollectionStyle::grid:
        return Form::card;
    case CollectionStyle::list:
        break;
    }
    return Form::row;
}

QString CollectionRow::kicker() const
{
    return m_entry.category.isEmpty() ? Copy(m_language)[CopyKey(raw(m_entry.shelf))] : m_entry.category;
}

bool CollectionRow::showsSummary() const
{
    return m_form != Form::compactRow && !m_entry.summary.isEmpty();
}

int CollectionRow::titlePixelSize() const
{
    return m_form == Form::compactRow ? 16 : 20;
}

CollectionRow::Layout CollectionRow::layOut(qreal width) const
{
    Layout layout {LandingText(kicker(), LandingFonts::font(11, QFont::Medium), 0, 1),
        LandingText(m_entry.title, LandingFonts::font(titlePixelSize(), QFont::DemiBold), 0, 3),
        LandingText(showsSummary() ? m_entry.summary : QString(), LandingFonts::font(13), 0, 2), 0, 0, 0, 0, 0, 0};
    layout.inset = m_form == Form::card ? cardPadding : 0;
    layout.top = m_form == Form::card ? 0 : m_form == Form::compactRow ? 12 : 20;
    const QFontMetricsF date(dateFont());
    const qreal trailing
        = (m_entry.date.isEmpty() ? 0 : date.horizontalAdvance(m_entry.date) + rowSpacing) + std::ceil(date.ascent());
    layout.textWidth = std::max<qreal>(40, width - 2 * layout.inset - trailing - 2 * rowSpacing - leastGap);
    const qreal kickerHeight = textHeight(layout.kicker.text(), layout.kicker.font(), layout.textWidth, 1);
    layout.titleTop = layout.inset + layout.top + kickerHeight + stackSpacing;
    const qreal titleHeight = textHeight(layout.title.text(), layout.title.font(), layout.textWidth, 3);
    layout.summaryTop = layout.titleTop + titleHeight + stackSpacing;
    qreal bottom = layout.titleTop + titleHeight;
    if (showsSummary())
        bottom = layout.summaryTop + textHeight(layout.summary.text(), layout.summary.font(), layout.textWidth, 2);
    layout.height = bottom + layout.top + layout.inset + (hasDivider() ? 1 : 0);
    return layout;
}

int CollectionRow::heightForWidth(int width) const
{
    for (const auto &[measuredWidth, height] : m_measured) {
        if (measuredWidth == width)
            return height;
    }
    const int height = int(std::ceil(layOut(width).height));
    m_measured[m_nextMeasure] = {width, height};
    m_nextMeasure = (m_nextMeasure + 1) % m_measured.size();
    return height;
}

QSize CollectionRow::sizeHint() const
{
    const int width = 600;
    return {width, heightForWidth(width)};
}

QSize CollectionRow::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

void CollectionRow::paintEvent(QPaintEvent *)
{
    const qreal width = this->width();
    const Layout layout = layOut(width);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_form == Form::card) {
        QPainterPath surface;
        surface.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        QColor fill = m_colors.primary;
        fill.setAlphaF(0.035f);
        painter.fillPath(surface, fill);
    }
    if (isDown())
        painter.setOpacity(0.6);

    const qreal left = layout.inset;
    const qreal top = layout.inset + layout.top;
    layout.kicker.draw(painter, QPointF(left, top), layout.textWidth, m_colors.accent);
    layout.title.draw(painter, QPointF(left, layout.titleTop), layout.textWidth, m_colors.primary);
    if (showsSummary())
        layout.summary.draw(painter, QPointF(left, layout.summaryTop), layout.textWidth, m_colors.secondary);

    // The date and the arrow at the trailing edge, on the first line.
    const QFont font = dateFont();
    const QFontMetricsF date(font);
    const qreal arrowSide = std::ceil(date.ascent());
    const qreal right = width - layout.inset;
    drawLandingSymbol(painter, u"arrow.up.right"_s,
        QRectF(right - arrowSide, top + (date.height() - arrowSide) / 2, arrowSide, arrowSide), m_colors.tertiary);
    if (!m_entry.date.isEmpty()) {
        painter.setFont(font);
        painter.setPen(m_colors.secondary);
        const qreal dateWidth = date.horizontalAdvance(m_entry.date);
        painter.drawText(QPointF(right - arrowSide - rowSpacing - dateWidth, top + date.ascent()), m_entry.date);
    }
    if (hasDivider()) {
        painter.setOpacity(1);
        painter.fillRect(QRectF(0, height() - 1, width, 1), m_colors.divider);
    }
}

} // namespace nvl
