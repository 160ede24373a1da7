/*
 * Draws a choice chip whose checked state only mirrors a shared selection. A click writes the
 * chip's value to the selection, the selection's change signal reaches follow, and follow sets the
 * check mark. Chips on the same selection therefore need no knowledge of each other, and a change
 * made elsewhere shows up in the same way.
 */
#include "home/landing/LandingFacet.h"

#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSelection.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

namespace nvl {

namespace {

constexpr qreal sidePadding = 12;
constexpr qreal leastHeight = 30;
constexpr LandingColorPair selectedFill {0xE9E9E9, 0x343538};

QFont facetTitleFont(bool selected)
{
    return LandingFonts::font(12, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

LandingFacet::LandingFacet(QString title, QString value, LandingSelection &selection, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(std::move(value))
    , m_selection(selection)
{
    setText(std::move(title));
    setAccessibleName(text());
    // Without this setChecked would have no effect, and the chip could not show that it is chosen.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { m_selection.setValue(m_value); });
    connect(&m_selection, &LandingSelection::changed, this, &LandingFacet::follow);
    // The signal reports only later changes, so the present value is taken over by hand.
    follow(m_selection.value());
}

void LandingFacet::follow(const QString &selected)
{
    // setChecked emits toggled but not clicked, so following the selection does not write back to
    // it.
    setChecked(selected == m_value);
    // The semibold title is wider.
    updateGeometry();
    update();
}

void LandingFacet::nextCheckState()
{
    // The selection decides what is checked; a press only asks for this value.
}

QSize LandingFacet::sizeHint() const
{
    // Sized for the semibold title so that choosing a chip does not move its neighbours.
    const QFontMetricsF metrics(facetTitleFont(true));
    // A title 40.3 wide gives 64.3 with both paddings and is rounded up to 65, so the text is not
    // cut.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * sidePadding)),
        int(std::ceil(std::max(leastHeight, metrics.height())))};
}

void LandingFacet::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity is set before any drawing, so it dims capsule and title alike.
    if (isDown())
        painter.setOpacity(0.6);
    const QRectF shape(rect());
    QPainterPath capsule;
    // A radius of half the height makes both ends semicircles: 15 for a chip 30 high.
    capsule.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.fillPath(capsule, palette.c(selected ? selectedFill : LandingPalette::cardSurface));
    painter.setFont(facetTitleFont(selected));
    painter.setPen(palette.c(selected ? LandingPalette::pageInk : LandingPalette::mutedText));
    painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void LandingFacet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
