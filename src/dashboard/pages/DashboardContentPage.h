#pragma once

#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"
#include "dashboard/charts/TreemapLayout.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace nvl {

class DesktopDashboardContentView;

// The dashboard's content page: where the page views of the period went, by website and
// section (a treemap) and by content language (a matrix), with the filter bar that narrows
// the page to one content language or one section. It keeps nothing: it reads the screen's
// filters and writes them back, and the screen's router builds the report again.
namespace DashboardContentPage {

// The name of a content-language code: "All languages" for "all", the language's own name
// for the seven interface codes, "Other / unprefixed" for anything else.
QString languageName(const QString &code, DesktopDashboardLanguage language);

// The filter bar "dashboard-content-scope": the language menu and, while a section or a
// website is focused, the button back to all sections.
QWidget *filter(DesktopDashboardContentView &view, const DesktopDashboardReport &report, QWidget *parent);
// The two panels, side by side when `wide`, else one above the other.
QWidget *content(DesktopDashboardContentView &view, const DesktopDashboardReport &report, bool wide, QWidget *parent);

// What the panels draw, from the report.
// One tile per section that has a views figure (0 included), in report order.
QList<DesktopDashboardContentTile> tiles(const DesktopDashboardReport &report, DesktopDashboardLanguage language);
// One cell per language row, titled by its section, else by its website.
QList<DesktopDashboardLanguageCell> cells(const DesktopDashboardReport &report, DesktopDashboardLanguage language);
// Whether the platform-wide language totals are shown below the matrix: with one website,
// or a focus, and totals to show.
bool showsTotals(const DesktopDashboardReport &report, const std::optional<QString> &contentSite,
    const std::optional<QString> &contentSection);

} // namespace DashboardContentPage

} // namespace nvl
