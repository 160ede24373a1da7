/*
 * Draws a tinted, bordered push button and works out its size from its title and font. The tint is
 * fixed at construction and colours fill, border, focus ring and text, which differ only in
 * opacity and line width. sizeHint() and paintEvent() share the same horizontal padding, so the
 * width asked for is the width the title is fitted to.
 */
#include "dashboard/charts/DashboardBorderedButton.h"

#include "dashboard/kit/DashboardTextFit.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace nvl {

namespace {

constexpr int horizontalPadding = 14;

QFont buttonFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

DashboardBorderedButton::DashboardBorderedButton(const QString &title, QColor tint, QWidget *parent)
    : QAbstractButton(parent)
    , m_tint(tint)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(buttonFont(font()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize DashboardBorderedButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up with a point to spare: shaped scripts (Thai) measure a little short.
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text()))) + 2;
    // A title measuring 80.3 gives 81 + 2 + 28 = 111 wide.
    return {textWidth + 2 * horizontalPadding, std::max(minimumHeight, int(std::ceil(metrics.height())) + 16)};
}

void DashboardBorderedButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The size hint is measured from the font, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

void DashboardBorderedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one-pixel border falls wholly inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_tint;
    fill.setAlphaF(isDown() ? 0.26f : 0.14f);
    QColor border = m_tint;
    border.setAlphaF(0.55f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 9, 9);
    if (hasFocus()) {
        painter.setPen(QPen(m_tint, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring covers 1 to 3 pixels from the edge, directly inside the border.
        painter.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), 7.5, 7.5);
    }
    painter.setPen(m_tint);
    painter.drawText(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter | Qt::TextSingleLine,
        DashboardTextFit::elided(text(), font(), width() - 2 * horizontalPadding));
}

} // namespace nvl
