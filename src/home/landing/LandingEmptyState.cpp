/*
 * Shows a symbol and two centred lines of text stacked downwards from a fixed top padding. The
 * texts are looked up in the model's current language whenever they are asked for, and colours are
 * taken from the palette at each paint. sizeHint and paintEvent add up the same paddings, gaps and
 * font heights separately, so a change to the stack has to be made in both.
 */
#include "home/landing/LandingEmptyState.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSymbol.h"
#include "model/ReaderModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal verticalPadding = 50;
constexpr qreal spacing = 10;
constexpr qreal symbolSide = 26;

QFont titleFont()
{
    return LandingFonts::font(16, QFont::DemiBold);
}

QFont hintFont()
{
    return LandingFonts::font(12);
}

} // namespace

LandingEmptyState::LandingEmptyState(const ReaderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"landing-empty-state"_s);
    setAccessibleName(title());
    setAccessibleDescription(hint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString LandingEmptyState::title() const
{
    return LandingCopy::text(u"noResults"_s, m_model.language());
}

QString LandingEmptyState::hint() const
{
    return LandingCopy::text(u"trySearch"_s, m_model.language());
}

QSize LandingEmptyState::sizeHint() const
{
    // The fixed parts come to 146; with line heights of 20 and 15, for example, the panel is 181
    // high.
    const qreal height = 2 * verticalPadding + symbolSide + spacing + QFontMetricsF(titleFont()).height() + spacing
        + QFontMetricsF(hintFont()).height();
    const qreal width = std::max(QFontMetricsF(titleFont()).horizontalAdvance(title()),
        QFontMetricsF(hintFont()).horizontalAdvance(hint()));
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize LandingEmptyState::minimumSizeHint() const
{
    // The width may shrink to nothing because the texts are elided when painted, but the height
    // may not, as the stack does not compress.
    return {0, sizeHint().height()};
}

void LandingEmptyState::paintEvent(QPaintEvent *)
{
    const QColor muted = LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::mutedText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();
    qreal y = verticalPadding;
    // In a panel 300 wide the symbol starts at x = 137, which leaves 137 on either side.
    drawLandingSymbol(painter, u"magnifyingglass"_s, QRectF((width - symbolSide) / 2, y, symbolSide, symbolSide), muted);
    y += symbolSide + spacing;
    painter.setPen(muted);
    // Title first, then hint, each measured with its own font so that y moves on by the height of
    // the line just drawn.
    for (const auto &[text, font] : {std::pair {title(), titleFont()}, std::pair {hint(), hintFont()}}) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.drawText(QRectF(0, y, width, metrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
            metrics.elidedText(text, Qt::ElideRight, width));
        y += metrics.height() + spacing;
    }
}

void LandingEmptyState::changeEvent(QEvent *event)
{
    // No colour is stored, so a repaint is enough to pick up the new palette.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace nvl
