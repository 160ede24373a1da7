#include "home/collections/CollectionContinueCard.h"

#include "home/collections/CollectionEntries.h"
#include "home/collections/CollectionText.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal padding = 24;
constexpr qreal spacing = 15;
constexpr qreal radius = 14;
constexpr qreal progressBarHeight = 4;

} // namespace

struct CollectionContinueCard::Layout
{
    LandingText caption;
    LandingText title;
    LandingText line;
    qreal textWidth;
    qreal titleTop;
    qreal barTop;
    qreal lineTop;
    qreal height;
};

CollectionContinueCard::CollectionContinueCard(
    Entry entry, double progress, Language language, QColor accent, QColor primary, QColor secondary, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
    , m_progress(progress)
    , m_language(language)
    , m_accent(std::move(accent))
    , m_primary(std::move(primary))
    , m_secondary(std::move(secondary))
{
    setObjectName(u"collection-continue"_s);
    setAccessibleName(CollectionText::text(CollectionText::Key::continueCaption, m_language) + u": "_s + m_entry.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

QString CollectionContinueCard::progressLine() const
{
    return QString::number(CollectionEntries::percent(m_progress)) + u"%  ·  "_s + m_entry.category;
}

double CollectionContinueCard::barFraction() const
{
    // Written this way round so that NaN draws an empty bar.
    if (!(m_progress > 0))
        return 0;
    return std::min(m_progress, 1.0);
}

CollectionContinueCard::Layout CollectionContinueCard::layOut(qreal width) const
{
    const QFont captionFont = LandingFonts::font(11, QFont::DemiBold);
    Layout layout {
        LandingText(CollectionText::text(CollectionText::Key::continueCaption, m_language), captionFont, 0, 1),
        LandingText(m_entry.title, LandingFonts::font(24, QFont::DemiBold)),
        LandingText(progressLine(), LandingFonts::font(11), 0, 1), 0, 0, 0, 0, 0};
    const qreal iconSide = std::ceil(QFontMetricsF(captionFont).height());
    layout.textWidth = std::max<qreal>(40, width - 2 * padding);
    layout.titleTop = padding + layout.caption.heightForWidth(layout.textWidth - iconSide - 6) + spacing;
    layout.barTop = layout.titleTop + layout.title.heightForWidth(layout.textWidth) + spacing;
    layout.lineTop = layout.barTop + progressBarHeight + spacing;
    layout.height = layout.lineTop + layout.line.heightForWidth(layout.textWidth) + padding;
    return layout;
}

int CollectionContinueCard::heightForWidth(int width) const
{
    return int(std::ceil(layOut(width).height));
}

QSize CollectionContinueCard::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QSize CollectionContinueCard::minimumSizeHint() const
{
    return {200, heightForWidth(200)};
}

void CollectionContinueCard::paintEvent(QPaintEvent *)
{
    const Layout layout = layOut(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), radius, radius);
    QColor fill = m_accent;
    fill.setAlphaF(0.07f);
    painter.fillPath(surface, fill);
    if (isDown())
        painter.setOpacity(0.6);

    const qreal iconSide = std::ceil(QFontMetricsF(layout.caption.font()).height());
    drawLandingSymbol(painter, u"arrow.uturn.forward"_s, QRectF(padding, padding, iconSide, iconSide), m_accent);
    layout.caption.draw(painter, QPointF(padding + iconSide + 6, padding), layout.textWidth - iconSide - 6, m_accent);
    layout.title.draw(painter, QPointF(padding, layout.titleTop), layout.textWidth, m_primary);

    QColor track = m_accent;
    track.setAlphaF(0.18f);
    const QRectF bar(padding, layout.barTop, layout.textWidth, progressBarHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(bar, progressBarHeight / 2, progressBarHeight / 2);
    painter.fillPath(trackPath, track);
    const double fraction = barFraction();
    if (fraction > 0) {
        QPainterPath filled;
        filled.addRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * fraction, progressBarHeight)),
            progressBarHeight / 2, progressBarHeight / 2);
        painter.fillPath(filled, m_accent);
    }
    layout.line.draw(painter, QPointF(padding, layout.lineTop), layout.textWidth, m_secondary);
}

} // namespace nvl
