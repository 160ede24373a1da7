#include "home/discover/DiscoverSkillPortal.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingEmblem.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSurface.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal portalPadding = 25;
constexpr qreal portalSpacing = 24;
constexpr qreal portalTextSpacing = 9;
constexpr qreal linkTop = 7;
constexpr qreal portalLeastHeight = 156;
constexpr qreal portalCornerRadius = 13;

const QString portalArrowSuffix = u"  \u2197"_s;

LandingText heading()
{
    return LandingText(u"AI Skill"_s, LandingFonts::font(25, QFont::Bold, LandingFonts::Design::standard, -0.6));
}

QFont linkFont()
{
    return LandingFonts::font(12, QFont::DemiBold);
}

} // namespace

DiscoverSkillPortal::DiscoverSkillPortal(const ReaderModel &model, Clock &clock, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
{
    setObjectName(u"desktop-discover-ai"_s);
    setAccessibleName(u"AI Skill"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    m_emblem = new LandingEmblem(u"ai"_s, violet(), clock, this);
    m_emblem->setObjectName(u"discover-skill-emblem"_s);
    m_emblem->setFixedSize(emblemSize);
    // The emblem is part of the button's face: clicks on it press the button.
    m_emblem->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor DiscoverSkillPortal::violet() const
{
    return LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::skillViolet);
}

qreal DiscoverSkillPortal::textWidth(qreal width) const
{
    return std::max<qreal>(0, width - 2 * portalPadding - portalSpacing - emblemSize.width());
}

qreal DiscoverSkillPortal::textHeight(qreal width) const
{
    const qreal inner = textWidth(width);
    return heading().heightForWidth(inner) + portalTextSpacing
        + LandingText(LandingCopy::text(u"reusable"_s, m_model.language()), LandingFonts::font(14))
              .heightForWidth(inner)
        + portalTextSpacing + linkTop + QFontMetricsF(linkFont()).height();
}

int DiscoverSkillPortal::heightForWidth(int width) const
{
    return int(std::ceil(
        std::max({portalLeastHeight, textHeight(width) + 2 * portalPadding, emblemSize.height() + 2 * portalPadding})));
}

QSize DiscoverSkillPortal::sizeHint() const
{
    const int width = 720;
    return {width, heightForWidth(width)};
}

QSize DiscoverSkillPortal::minimumSizeHint() const
{
    const int width = int(2 * portalPadding + portalSpacing + emblemSize.width() + 120);
    return {width, heightForWidth(width)};
}

void DiscoverSkillPortal::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_emblem->move(int(width() - portalPadding - emblemSize.width()), (height() - emblemSize.height()) / 2);
}

void DiscoverSkillPortal::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);

    drawLandingSurface(painter, QRectF(rect()), portalCornerRadius, palette);

    const qreal inner = textWidth(width());
    qreal y = (height() - textHeight(width())) / 2;
    const LandingText title = heading();
    title.draw(painter, QPointF(portalPadding, y), inner, palette.c(LandingPalette::pageInk));
    y += title.heightForWidth(inner) + portalTextSpacing;
    const LandingText reusable(LandingCopy::text(u"reusable"_s, m_model.language()), LandingFonts::font(14));
    reusable.draw(painter, QPointF(portalPadding, y), inner, palette.c(LandingPalette::mutedText));
    y += reusable.heightForWidth(inner) + portalTextSpacing + linkTop;
    const QFontMetricsF linkMetrics(linkFont());
    painter.setFont(linkFont());
    painter.setPen(palette.c(LandingPalette::skillViolet));
    painter.drawText(QPointF(portalPadding, y + linkMetrics.ascent()),
        linkMetrics.elidedText(
            LandingCopy::text(u"browseSkills"_s, m_model.language()) + portalArrowSuffix, Qt::ElideRight, inner));
}

void DiscoverSkillPortal::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        m_emblem->setColor(violet());
        update();
    }
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
