#pragma once

#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace nvl {

// What the dashboard asks of ICU, which has what QLocale lacks. Locales are built from the
// language's identifier text ("zh-Hans"), not from its QLocale, which reports "zh_CN".
namespace DashboardICU {

// The name of a region code ("JP", "XK") in the language's locale; none when ICU knows no
// name for it (it then answers with the code itself).
std::optional<QString> regionName(const QString &code, DesktopDashboardLanguage language);
// A UTC instant written by an ICU skeleton ("MMdd", "MMMd") in the language's locale.
QString utcDate(qint64 msecsSinceEpoch, const char *skeleton, DesktopDashboardLanguage language);

// The dashboard's numbers, in the language's locale; a missing value is the em dash "—".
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

} // namespace DashboardICU

// The name a world map row is shown by: in Chinese the data's own name; otherwise the
// region's name in the dashboard language, else the pair of the catch-all rows "其他地区"
// and "未知"/"(not set)", else the data's name.
QString displayName(const DesktopDashboardMapReport::Row &row, DesktopDashboardLanguage language);

} // namespace nvl
