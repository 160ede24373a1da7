#include "home/discover/DiscoverShelfTile.h"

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

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal tilePadding = 17;
constexpr qreal tileSpacing = 12;
constexpr qreal textSpacing = 6;
constexpr qreal leastGap = 8;
constexpr qreal tileLeastHeight = 82;
constexpr qreal tileCornerRadius = 11;

qreal symbolSide()
{
    return std::ceil(QFontMetricsF(LandingFonts::font(19)).height());
}

qreal arrowSide()
{
    return std::ceil(QFontMetricsF(LandingFonts::font(10)).ascent());
}

} // namespace

DiscoverShelfTile::DiscoverShelfTile(
    const ReaderModel &model, Shelf shelf, std::function<void(Shelf)> open, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_shelf(shelf)
{
    setObjectName(raw(shelf));
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this, open = std::move(open)] {
        if (open)
            open(m_shelf);
    });
}

QString DiscoverShelfTile::title() const
{
    return LandingCopy::shelfTitle(m_shelf, m_model.language());
}

QString DiscoverShelfTile::subtitle() const
{
    return LandingCopy::text(m_shelf == Shelf::journal ? u"theory"_s : u"evidence"_s, m_model.language());
}

qreal DiscoverShelfTile::textWidth(qreal width) const
{
    return std::max<qreal>(0, width - 2 * tilePadding - symbolSide() - 2 * tileSpacing - leastGap - arrowSide());
}

qreal DiscoverShelfTile::textHeight(qreal width) const
{
    const qreal inner = textWidth(width);
    return LandingText(title(), LandingFonts::font(16, QFont::DemiBold)).heightForWidth(inner) + textSpacing
        + LandingText(subtitle(), LandingFonts::font(12)).heightForWidth(inner);
}

int DiscoverShelfTile::heightForWidth(int width) const
{
    return int(std::ceil(std::max(tileLeastHeight, textHeight(width) + 2 * tilePadding)));
}

QSize DiscoverShelfTile::sizeHint() const
{
    const int width = 300;
    return {width, heightForWidth(width)};
}

QSize DiscoverShelfTile::minimumSizeHint() const
{
    return {180, heightForWidth(180)};
}

void DiscoverShelfTile::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);

    drawLandingSurface(painter, QRectF(rect()), tileCornerRadius, palette);

    const qreal side = symbolSide();
    drawLandingSymbol(painter, nvl::symbol(m_shelf), QRectF(tilePadding, tilePadding, side, side),
        palette.c(LandingPalette::linkBlue));
    const qreal inner = textWidth(width());
    const qreal textLeft = tilePadding + side + tileSpacing;
    const LandingText titleText(title(), LandingFonts::font(16, QFont::DemiBold));
    titleText.draw(painter, QPointF(textLeft, tilePadding), inner, palette.c(LandingPalette::pageInk));
    LandingText(subtitle(), LandingFonts::font(12))
        .draw(painter, QPointF(textLeft, tilePadding + titleText.heightForWidth(inner) + textSpacing), inner,
            palette.c(LandingPalette::mutedText));
    const qreal arrow = arrowSide();
    drawLandingSymbol(painter, u"arrow.up.right"_s, QRectF(width() - tilePadding - arrow, tilePadding, arrow, arrow),
        palette.c(LandingPalette::pageInk));
}

void DiscoverShelfTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
