/*
 * Keeps label heights per width between layout passes: heightForWidth() itself notices a changed
 * text or wrapping, while changeEvent() drops the heights when font, style or margins change.
 */
#include "dashboard/charts/DashboardMeasuredLabel.h"

#include <QEvent>

namespace nvl {

namespace {

// A layout asks for a few widths at most; a window being resized asks for many.
constexpr qsizetype keptWidths = 8;

} // namespace

DashboardMeasuredLabel::DashboardMeasuredLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

int DashboardMeasuredLabel::heightForWidth(int width) const
{
    // The limit is tested before the lookup, so once eight heights are stored the next call starts
    // over, even for a known width.
    if (m_measuredText != text() || m_measuredWrap != wordWrap() || m_heights.size() >= keptWidths) {
        m_heights.clear();
        m_measuredText = text();
        m_measuredWrap = wordWrap();
    }
    if (const auto found = m_heights.constFind(width); found != m_heights.cend())
        return *found;
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

void DashboardMeasuredLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_heights.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

} // namespace nvl
