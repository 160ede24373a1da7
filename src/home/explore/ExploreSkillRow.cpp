#include "home/explore/ExploreSkillRow.h"

#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal verticalPadding = 5;
constexpr qreal skillRowSpacing = 7;
constexpr qreal ruleTop = 9;
constexpr int excerptLines = 3;

// The tag goes through the application's translations with its own text as key; with
// no translation installed it shows as written.
QString tag()
{
    return QCoreApplication::translate("DesktopLandingView", "AI Skill");
}

QFont tagFont()
{
    return LandingFonts::font(11);
}

LandingText skillTitleText(const SkillSearchHit &hit)
{
    return LandingText(hit.title, LandingFonts::font(17, QFont::DemiBold));
}

LandingText excerptText(const SkillSearchHit &hit)
{
    return LandingText(hit.excerpt, LandingFonts::font(12.5), 0, excerptLines);
}

} // namespace

ExploreSkillRow::ExploreSkillRow(SkillSearchHit hit, QWidget *parent)
    : QAbstractButton(parent)
    , m_hit(std::move(hit))
{
    setObjectName(u"skill-body-search-result"_s);
    setAccessibleName(m_hit.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

int ExploreSkillRow::heightForWidth(int width) const
{
    const qreal height = verticalPadding + QFontMetricsF(tagFont()).height() + skillRowSpacing
        + skillTitleText(m_hit).heightForWidth(width) + skillRowSpacing + excerptText(m_hit).heightForWidth(width)
        + skillRowSpacing + ruleTop + 1 + verticalPadding;
    return int(std::ceil(height));
}

QSize ExploreSkillRow::sizeHint() const
{
    const int width = 640;
    return {width, heightForWidth(width)};
}

QSize ExploreSkillRow::minimumSizeHint() const
{
    const int width = 160;
    return {width, heightForWidth(width)};
}

void ExploreSkillRow::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    const qreal width = this->width();
    qreal y = verticalPadding;

    const QFontMetricsF tagMetrics(tagFont());
    painter.setFont(tagFont());
    painter.setPen(palette.c(LandingPalette::skillViolet));
    painter.drawText(QPointF(0, y + tagMetrics.ascent()), tagMetrics.elidedText(tag(), Qt::ElideRight, width));
    y += tagMetrics.height() + skillRowSpacing;

    const LandingText title = skillTitleText(m_hit);
    title.draw(painter, QPointF(0, y), width, palette.c(LandingPalette::pageInk));
    y += title.heightForWidth(width) + skillRowSpacing;

    const LandingText excerpt = excerptText(m_hit);
    excerpt.draw(painter, QPointF(0, y), width, palette.c(LandingPalette::mutedText));
    y += excerpt.heightForWidth(width) + skillRowSpacing + ruleTop;

    painter.fillRect(QRectF(0, y, width, 1), palette.c(LandingPalette::hairline));
}

void ExploreSkillRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
