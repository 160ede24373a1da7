#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace nvl {

// The dashboard's five pages, in the order of the page rail.
enum class DashboardPage { overview, content, audience, terminals, world };
// The four detail sheets.
enum class DashboardDetail { methodology, monthly, comparison, sections };

inline constexpr std::array<DashboardPage, 5> allDashboardPages {DashboardPage::overview, DashboardPage::content,
    DashboardPage::audience, DashboardPage::terminals, DashboardPage::world};
inline constexpr std::array<DashboardDetail, 4> allDashboardDetails {
    DashboardDetail::methodology, DashboardDetail::monthly, DashboardDetail::comparison, DashboardDetail::sections};

// "overview", "content", ...; the case's name.
QString raw(DashboardPage page);
QString raw(DashboardDetail detail);
// Exactly one of the raw values, letter case included; nothing for any other text.
std::optional<DashboardPage> dashboardPageFromRaw(QStringView raw);
std::optional<DashboardDetail> dashboardDetailFromRaw(QStringView raw);

// The page's title on its rail button, and its symbol name.
QString title(DashboardPage page, DesktopDashboardLanguage language);
QString symbol(DashboardPage page);
// The sheet's title.
QString title(DashboardDetail detail, DesktopDashboardLanguage language);

} // namespace nvl
