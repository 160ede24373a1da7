#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace nvl {

// The dashboard's numbers and dates, through ICU in the locale of the dashboard language
// (built from its identifier text, "zh-Hans", not from QLocale, which reports "zh_CN").
// A missing value is the em dash "—".
namespace DashboardFormats {

// The integer with the locale's grouping ("12,345" in English).
QString number(std::optional<qint64> value, DesktopDashboardLanguage language);
// A fraction of 1 as a percentage with exactly one fraction digit ("45.7%").
QString percentage(std::optional<double> value, DesktopDashboardLanguage language);
// The value grouped, with at most two fraction digits ("1,234.57", "2"), then one space
// and `unit` when the unit is not empty; a missing value never carries the unit.
QString decimal(std::optional<double> value, const QString &unit, DesktopDashboardLanguage language);

// `moment` with the medium date and short time of the locale, in the Gregorian calendar
// (Linux has no user calendar to follow, and ICU's default for th is the Buddhist one), in
// the zone named `zone`, or in GMT when ICU knows no zone of that name.
QString dateTime(const QDateTime &moment, const QString &zone, DesktopDashboardLanguage language);

} // namespace DashboardFormats

} // namespace nvl
