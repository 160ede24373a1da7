/*
 * Paints three slider rows as a fixed-size decoration. setColors() stores the colours and asks for
 * a repaint; paintEvent() passes them to the static paint(), which works on any painter and
 * restores its state afterwards.
 */
#include "shell/settings/DesktopSettingsMotif.h"

#include <QPainter>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

DesktopSettingsMotif::DesktopSettingsMotif(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"desktop-settings-motif"_s);
    // The drawing's coordinates are not scaled, so the widget must keep the frame's size.
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void DesktopSettingsMotif::setColors(const DesktopSettingsColors &colors)
{
    m_colors = colors;
    update();
}

void DesktopSettingsMotif::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_colors);
}

void DesktopSettingsMotif::paint(QPainter &painter, const DesktopSettingsColors &colors)
{
    struct Row
    {
        qreal y;
        qreal knob;
    };
    static constexpr std::array<Row, 3> rows {Row {18, 65}, Row {38, 35}, Row {58, 76}};
    const QColor track = DesktopSettingsColors::faded(colors.accent, 0.25);
    const QColor mark = DesktopSettingsColors::faded(colors.accent, 0.7);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Row &row : rows) {
        painter.setPen(QPen(track, 0.8));
        painter.drawLine(QPointF(7, row.y), QPointF(96, row.y));
        painter.setPen(QPen(mark, 1));
        // The opaque fill hides the track behind the knob, so the line has to be drawn first. The
        // knob at 65 covers 59 to 71.
        painter.setBrush(colors.windowBackground);
        painter.drawEllipse(QPointF(row.knob, row.y), 6, 6);
        // Without a pen the dot keeps its 1.5 radius.
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(QPointF(row.knob, row.y), 1.5, 1.5);
    }
    painter.restore();
}

} // namespace nvl
