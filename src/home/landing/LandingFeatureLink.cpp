#include "home/landing/LandingFeatureLink.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSurface.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal linkPadding = 18;
constexpr qreal spacing = 13;
constexpr qreal symbolFrame = 25;
constexpr qreal textSpacing = 7;
constexpr qreal linkLeastHeight = 90;
constexpr qreal linkCornerRadius = 10;

qreal chevronSide()
{
    return std::ceil(QFontMetricsF(LandingFonts::font(10)).ascent());
}

} // namespace

LandingFeatureLink::LandingFeatureLink(const ReaderModel &model, QString key, QString symbol, LandingColorPair color,
    std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_key(std::move(key))
    , m_symbol(std::move(symbol))
    , m_color(color)
{
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QString LandingFeatureLink::title() const
{
    return LandingCopy::text(m_key, m_model.language());
}

QString LandingFeatureLink::description() const
{
    return LandingCopy::text(m_key + u"Description"_s, m_model.language());
}

qreal LandingFeatureLink::textWidth(qreal width) const
{
    return std::max<qreal>(0, width - 2 * linkPadding - symbolFrame - 2 * spacing - chevronSide());
}

int LandingFeatureLink::heightForWidth(int width) const
{
    const qreal inner = textWidth(width);
    const qreal text = LandingText(title(), LandingFonts::font(16, QFont::DemiBold)).heightForWidth(inner) + textSpacing
        + LandingText(description(), LandingFonts::font(12)).heightForWidth(inner);
    return int(std::ceil(std::max(linkLeastHeight, text + 2 * linkPadding)));
}

QSize LandingFeatureLink::sizeHint() const
{
    const int width = 320;
    return {width, heightForWidth(width)};
}

QSize LandingFeatureLink::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

void LandingFeatureLink::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);

    drawLandingSurface(painter, QRectF(rect()), linkCornerRadius, palette);

    // Everything hangs from the top: a long description grows the tile downwards.
    const LandingText titleText(title(), LandingFonts::font(16, QFont::DemiBold));
    const LandingText descriptionText(description(), LandingFonts::font(12));
    const qreal inner = textWidth(width());
    const qreal textLeft = linkPadding + symbolFrame + spacing;
    const qreal symbolSide = std::ceil(QFontMetricsF(LandingFonts::font(20)).ascent());
    drawLandingSymbol(painter, m_symbol,
        QRectF(linkPadding + (symbolFrame - symbolSide) / 2, linkPadding, symbolSide, symbolSide), palette.c(m_color));
    titleText.draw(painter, QPointF(textLeft, linkPadding), inner, palette.c(LandingPalette::pageInk));
    descriptionText.draw(painter, QPointF(textLeft, linkPadding + titleText.heightForWidth(inner) + textSpacing), inner,
        palette.c(LandingPalette::mutedText));
    const qreal chevron = chevronSide();
    drawLandingSymbol(painter, u"chevron.right"_s,
        QRectF(width() - linkPadding - chevron, linkPadding, chevron, chevron), palette.c(m_color));
}

void LandingFeatureLink::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
