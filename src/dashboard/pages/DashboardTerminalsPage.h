#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <QString>

class QWidget;

namespace nvl {

// How a terminal of the report is named and drawn: its display name and symbol, and its
// status line. Ids and statuses the tables do not name take the tables' last rows
// ("Windows" with "desktopcomputer"; "App not developed").
struct DashboardTerminalLook
{
    QString name;
    QString symbol;
};
DashboardTerminalLook dashboardTerminalLook(const QString &id, DesktopDashboardLanguage language);
QString dashboardTerminalStatus(const QString &status, DesktopDashboardLanguage language);

// The terminals page: one panel with the totals grid, one card per terminal of the report
// (named "dashboard-terminal-" + id) and the note. `site` is the screen's choice ("all" or
// a website id): it picks the subtitle and whether the cards show their coverage line.
QWidget *dashboardTerminalsPage(const DesktopDashboardReport &report, bool wide, const QString &site,
    DesktopDashboardLanguage language, QWidget *parent = nullptr);

} // namespace nvl
