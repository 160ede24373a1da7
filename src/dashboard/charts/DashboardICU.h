#pragma once

#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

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

} // namespace DashboardICU

// The name a world map row is shown by: in Chinese the data's own name; otherwise the
// region's name in the dashboard language, else the pair of the catch-all rows "其他地区"
// and "未知"/"(not set)", else the data's name.
QString displayName(const DesktopDashboardMapReport::Row &row, DesktopDashboardLanguage language);

} // namespace nvl
