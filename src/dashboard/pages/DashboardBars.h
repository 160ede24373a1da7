#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace nvl {

// One row of a bar list: its label and its count, none when the report has no number.
struct DashboardBarRow
{
    QString label;
    std::optional<qint64> value;

    bool operator==(const DashboardBarRow &) const = default;
};

// The labelled bar list of the content and audience pages: per row the label and the
// number over a 5-high track, filled in mint in proportion to the largest value.
class DashboardBars final : public QWidget
{
    Q_OBJECT

public:
    DashboardBars(QList<DashboardBarRow> rows, DesktopDashboardLanguage language, QWidget *parent = nullptr);

    const QList<DashboardBarRow> &rows() const { return m_rows; }
    // The largest present value; 1 when there is none or it is below 2.
    qint64 scale() const { return m_scale; }
    // The tracks, one per row, in order.
    QList<QWidget *> tracks() const { return m_tracks; }

    // The part of a track of `width` that `value` fills: value × width ÷ scale, kept
    // within the track (a negative count fills nothing).
    static double fillWidth(std::optional<qint64> value, qint64 scale, double width);
    static qint64 scaleOf(const QList<DashboardBarRow> &rows);

private:
    QList<DashboardBarRow> m_rows;
    qint64 m_scale = 1;
    QList<QWidget *> m_tracks;
};

} // namespace nvl
