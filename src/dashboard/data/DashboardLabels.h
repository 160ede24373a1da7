#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QColor>
#include <QString>
#include <QStringView>

namespace nvl {

// The accent colour of a website: DesktopDashboardTheme::siteColor.
QColor dashboardSiteColor(QStringView siteId);

// The display name of a website, the same in every language: "PELLAR Asset" for
// exactly "asset", "ZURAROVEDAZ" for exactly "union", "Orlen K.M." for anything else.
QString dashboardSiteName(QStringView siteId, DesktopDashboardLanguage language);

// The title of a website section, given its key and the title the report carries:
// 1. in Chinese, a title that differs from the key is shown as it is;
// 2. "about" titled "关于我" is "About me" in its pair;
// 3. a key of the dashboard's section table shows the table's pair;
// 4. in Chinese, or when the title is the key itself, the title;
// 5. otherwise the key with "-" as a space, each word capitalised in the language's
//    locale ("site-map" → "Site Map").
QString dashboardSectionName(const QString &key, const QString &fallback, DesktopDashboardLanguage language);

} // namespace nvl
