/*
 * Lays out labelled counts, each above a thin bar whose length shows its size against the largest
 * count. The constructor settles one scale from all the rows before it builds any of them, then
 * hands it to every track, so the bars can be compared with each other. A track keeps the value
 * and the scale but no pixel length, which fillWidth works out afresh at each paint. The rows are
 * read once, at construction, so new figures need a new widget.
 */
#include "dashboard/pages/DashboardBars.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DashboardBlocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The track and its fill, both capsules; the fill is worked out from the width at paint
// time, so that it follows the row's width.
class DashboardBarTrack final : public QWidget
{
public:
    DashboardBarTrack(std::optional<qint64> value, qint64 scale, QWidget *parent)
        : QWidget(parent)
        , m_value(value)
        , m_scale(scale)
    {
        setObjectName(u"dashboard-bar-track"_s);
        setFixedHeight(5);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const double radius = track.height() / 2;
        painter.setBrush(DesktopDashboardTheme::raised);
        painter.drawRoundedRect(track, radius, radius);
        // With a value of 30, a scale of 120 and a track 200 wide the fill is 50. A missing value,
        // zero or a negative one gives 0 and leaves the bare track.
        const double fill = DashboardBars::fillWidth(m_value, m_scale, track.width());
        if (fill <= 0)
            return;
        painter.setBrush(dashboardSiteColor(u"personal"));
        // The horizontal radius is held to half the fill: a fill 2 wide gets 1 instead of 2.5, so
        // a tiny value keeps rounded ends within its own width.
        painter.drawRoundedRect(QRectF(0, 0, fill, track.height()), std::min(radius, fill / 2), radius);
    }

private:
    std::optional<qint64> m_value;
    qint64 m_scale;
};

} // namespace

// The scale is taken from m_rows because the parameter has been moved from by then. This relies on
// m_rows being declared before m_scale in the class, since members are initialised in declaration
// order.
DashboardBars::DashboardBars(QList<DashboardBarRow> rows, DesktopDashboardLanguage language, QWidget *parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
    , m_scale(scaleOf(m_rows))
{
    setObjectName(u"dashboard-bars"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QFont font = dashboardFont(14, QFont::Normal);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const DashboardBarRow &row = m_rows[i];
        const QString number = DashboardICU::number(row.value, language);
        auto *item = new QWidget(this);
        // Named by position, so two rows with the same label still have different names.
        item->setObjectName(u"dashboard-bar-"_s + QString::number(i));
        // Read as one: the label with its number.
        item->setAccessibleName(row.label + u", "_s + number);
        auto *itemLayout = new QVBoxLayout(item);
        itemLayout->setContentsMargins(0, 0, 0, 0);
        itemLayout->setSpacing(5);
        auto *line = new QHBoxLayout;
        QLabel *label = dashboardLabel(row.label, font, DesktopDashboardTheme::ink, item);
        label->setObjectName(u"dashboard-bar-label"_s);
        label->setWordWrap(true);
        line->addWidget(label, 1);
        // Noto Sans draws its digits at one width already: the numbers line up.
        QLabel *figure = dashboardLabel(number, font, DesktopDashboardTheme::ink, item);
        figure->setObjectName(u"dashboard-bar-value"_s);
        line->addWidget(figure, 0, Qt::AlignRight | Qt::AlignVCenter);
        itemLayout->addLayout(line);
        auto *track = new DashboardBarTrack(row.value, m_scale, item);
        itemLayout->addWidget(track);
        m_tracks.append(track);
        layout->addWidget(item);
    }
}

qint64 DashboardBars::scaleOf(const QList<DashboardBarRow> &rows)
{
    std::optional<qint64> largest;
    for (const DashboardBarRow &row : rows) {
        if (row.value && (!largest || *row.value > *largest))
            largest = row.value;
    }
    // The floor of 1 keeps the divisor positive when the list is empty or its values are all
    // missing, zero or negative. A largest value of 1 still fills its whole track.
    return largest && *largest >= 2 ? *largest : 1;
}

double DashboardBars::fillWidth(std::optional<qint64> value, qint64 scale, double width)
{
    if (!value || scale <= 0)
        return 0;
    // The product is taken in double, so a large count cannot overflow 64 bits. `width` must not
    // be negative, as clamp needs its lower bound to be no greater than its upper one.
    return std::clamp(double(*value) * width / double(scale), 0.0, width);
}

} // namespace nvl
