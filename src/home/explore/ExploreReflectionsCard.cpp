#include "home/explore/ExploreReflectionsCard.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingEmblem.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal padding = 25;
constexpr qreal spacing = 24;
constexpr qreal textSpacing = 12;
constexpr qreal cornerRadius = 12;
constexpr qreal borderOpacity = 0.25;

// The leaf is drawn at the size of a light 22-point glyph, the arrow at the body size.
qreal leafSide()
{
    return std::ceil(QFontMetricsF(LandingFonts::font(22, QFont::Light)).ascent());
}

qreal arrowSide()
{
    return std::ceil(QFontMetricsF(LandingFonts::font(13)).ascent());
}

LandingText titleText(Language language)
{
    return LandingText(LandingCopy::text(u"meditation"_s, language), LandingFonts::font(25, QFont::DemiBold));
}

LandingText introText(Language language)
{
    return LandingText(LandingCopy::text(u"meditationIntro"_s, language), LandingFonts::font(14));
}

} // namespace

ExploreReflectionsCard::ExploreReflectionsCard(const ReaderModel &model, Clock &clock, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
{
    setObjectName(u"explore-reflections"_s);
    setAccessibleName(LandingCopy::text(u"meditation"_s, model.language()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    m_emblem = new LandingEmblem(u"meditation"_s, inkColor(), clock, this);
    m_emblem->setObjectName(u"explore-reflections-emblem"_s);
    m_emblem->setFixedSize(emblemSize);
    // The emblem is part of the card's face: clicks on it press the card.
    m_emblem->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ExploreReflectionsCard::inkColor() const
{
    return LandingPalette(Appearance::schemeOf(palette())).c(ink);
}

qreal ExploreReflectionsCard::textWidth(qreal width) const
{
    return std::max<qreal>(0, width - 2 * padding - emblemSize.width() - arrowSide() - 2 * spacing);
}

qreal ExploreReflectionsCard::textHeight(qreal width) const
{
    const qreal inner = textWidth(width);
    const Language language = m_model.language();
    return leafSide() + textSpacing + titleText(language).heightForWidth(inner) + textSpacing
        + introText(language).heightForWidth(inner);
}

int ExploreReflectionsCard::heightForWidth(int width) const
{
    return int(std::ceil(std::max<qreal>(textHeight(width), emblemSize.height()) + 2 * padding));
}

QSize ExploreReflectionsCard::sizeHint() const
{
    const int width = 720;
    return {width, heightForWidth(width)};
}

QSize ExploreReflectionsCard::minimumSizeHint() const
{
    const int width = int(2 * padding + 2 * spacing + emblemSize.width() + arrowSide() + 120);
    return {width, heightForWidth(width)};
}

void ExploreReflectionsCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_emblem->move(int(width() - padding - arrowSide() - spacing - emblemSize.width()),
        (height() - emblemSize.height()) / 2);
}

void ExploreReflectionsCard::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    const QColor color = palette.c(ink);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, palette.c(surface));
    QColor border = color;
    border.setAlphaF(borderOpacity);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.strokePath(outline, QPen(border, 1));

    const Language language = m_model.language();
    const qreal inner = textWidth(width());
    qreal y = (height() - textHeight(width())) / 2;
    drawLandingSymbol(painter, u"leaf"_s, QRectF(padding, y, leafSide(), leafSide()), color);
    y += leafSide() + textSpacing;
    const LandingText title = titleText(language);
    title.draw(painter, QPointF(padding, y), inner, color);
    y += title.heightForWidth(inner) + textSpacing;
    introText(language).draw(painter, QPointF(padding, y), inner, color);

    const qreal arrow = arrowSide();
    drawLandingSymbol(
        painter, u"arrow.right"_s, QRectF(width() - padding - arrow, (height() - arrow) / 2, arrow, arrow), color);
}

void ExploreReflectionsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        m_emblem->setColor(inkColor());
        update();
    }
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
