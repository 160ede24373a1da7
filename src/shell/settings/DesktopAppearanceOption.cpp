#include "shell/settings/DesktopAppearanceOption.h"

#include "platform/ui/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

DesktopAppearanceOption::DesktopAppearanceOption(const QString &value, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    setObjectName(u"desktop-settings-appearance-"_s + value);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setTitle(title);
}

void DesktopAppearanceOption::setTitle(const QString &title)
{
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void DesktopAppearanceOption::setSelected(bool selected)
{
    setChecked(selected);
    updateGeometry();
    update();
}

void DesktopAppearanceOption::setColors(const DesktopSettingsColors &colors)
{
    m_colors = colors;
    update();
}

QFont DesktopAppearanceOption::titleFont() const
{
    return DesktopSettingsFonts::font(12, selected() ? QFont::DemiBold : QFont::Normal);
}

// The title's box: below the miniature, left of the check mark, wrapped to its width.
QRectF DesktopAppearanceOption::titleRect(int width) const
{
    const qreal textWidth = qMax<qreal>(1, width - 2 * padding - 6 - symbolSize);
    const QFontMetricsF metrics(titleFont());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap, text());
    const qreal top = padding + previewHeight + spacing;
    return QRectF(padding, top, textWidth, qMax<qreal>(titleRowMinimum, bounds.height()));
}

int DesktopAppearanceOption::heightForWidth(int width) const
{
    return int(std::ceil(titleRect(width).bottom())) + padding;
}

QSize DesktopAppearanceOption::sizeHint() const
{
    return {180, heightForWidth(180)};
}

QSize DesktopAppearanceOption::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

bool DesktopAppearanceOption::hitButton(const QPoint &position) const
{
    return roundedPath(QRectF(rect()), radius).contains(QPointF(position));
}

void DesktopAppearanceOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool isSelected = selected();

    // Surface and border, the border inside the shape.
    const qreal line = isSelected ? 1.4 : 0.75;
    const QRectF outer = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const QPainterPath surface = roundedPath(outer, radius);
    painter.fillPath(surface, m_colors.paper);
    painter.setPen(QPen(isSelected ? m_colors.accent : DesktopSettingsColors::faded(m_colors.primary, 0.12), line));
    painter.drawPath(surface);

    // The miniature takes the full inner width.
    const QRectF preview(padding, padding, width() - 2 * padding, previewHeight);
    paintMiniature(painter, preview, m_value);

    // Title row: the title, wrapped, and the check mark at the right, both from the top.
    const QRectF title = titleRect(width());
    painter.setFont(titleFont());
    painter.setPen(m_colors.primary);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    const QString symbol = isSelected ? u"checkmark.circle.fill"_s : u"circle"_s;
    const QColor symbolColor = isSelected ? m_colors.accent : m_colors.secondary;
    const QFontMetricsF metrics(titleFont());
    const QPointF symbolAt(width() - padding - symbolSize, title.top() + (metrics.height() - symbolSize) / 2);
    painter.drawPixmap(symbolAt,
        SymbolIcons::pixmap(symbol, symbolColor, {symbolSize, symbolSize}, painter.device()->devicePixelRatioF()));

    if (hasFocus()) {
        painter.setPen(QPen(DesktopSettingsColors::faded(m_colors.accent, 0.5), 2));
        painter.drawPath(roundedPath(QRectF(rect()).adjusted(2, 2, -2, -2), radius - 2));
    }
}

void DesktopAppearanceOption::paintMiniature(QPainter &painter, const QRectF &area, const QString &value)
{
    const bool dark = value == u"dark"_s;
    const bool system = value == u"system"_s;
    const QColor background = dark ? grey(0.13) : grey(0.95);
    const QColor ink = dark ? grey(0.75) : grey(0.32);
    const qreal w = area.width();
    const qreal h = area.height();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    const QPainterPath frame = roundedPath(QRectF(0, 0, w, h), 6);
    if (system) {
        // The dark part: from 64 % of the width at the top to 34 % at the bottom. Each part
        // is filled on its own so that no light edge shows around the dark corners; the
        // light part reaches a pixel under the dark one so that the slant has no seam.
        const auto slanted = [w, h](qreal shift) {
            QPainterPath half;
            half.moveTo(0.64 * w + shift, 0);
            half.lineTo(w + 1, 0);
            half.lineTo(w + 1, h);
            half.lineTo(0.34 * w + shift, h);
            half.closeSubpath();
            return half;
        };
        painter.fillPath(frame.subtracted(slanted(1)), background);
        painter.fillPath(frame.intersected(slanted(0)), grey(0.15));
    } else {
        painter.fillPath(frame, background);
    }

    const auto bar
        = [&painter](const QRectF &rect, const QColor &colour) { painter.fillPath(roundedPath(rect, 1), colour); };
    // Padding 12; the sidebar bar as high as the stack.
    const qreal inner = 12;
    bar(QRectF(inner, inner, 20, h - 2 * inner), DesktopSettingsColors::faded(ink, 0.12));
    // The column starts after the bar and the spacing of 10, 4 below the top padding.
    const qreal x = inner + 20 + 10;
    qreal y = inner + 4;
    bar(QRectF(x, y, 0.31 * w, 4), ink);
    y += 4 + 4 + 6;
    const QColor lineColour = system ? grey(0.55) : DesktopSettingsColors::faded(ink, 0.35);
    for (int index = 0; index < 3; ++index) {
        bar(QRectF(x, y, (index == 2 ? 0.32 : 0.52) * w, 2), lineColour);
        y += 2 + 6;
    }
    painter.restore();
}

} // namespace nvl
