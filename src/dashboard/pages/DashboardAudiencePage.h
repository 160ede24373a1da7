#pragma once

#include "dashboard/charts/SourceFlowModel.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace nvl {

class DesktopDashboardContentView;

// The audience page: where the visitors came from (the source flow), which devices they read
// on (a card per website) and what they did (the event counts, with or without the events
// every visit makes). The flow's pick goes to the screen's highlightedSource and the events
// button to its expandedEvents; the device and event panels always show the whole scope of
// the chosen websites.
QWidget *buildDashboardAudiencePage(
    DesktopDashboardContentView &view, const DesktopDashboardReport &report, bool wide, QWidget *parent = nullptr);
// Whether `page`, made by buildDashboardAudiencePage, shows `highlightedSource` picked in
// its flow and its events as `expandedEvents` says: a page kept while another one showed
// may have missed a change made meanwhile.
bool dashboardAudiencePageShows(
    const QWidget &page, const std::optional<QString> &highlightedSource, bool expandedEvents);

// The page's rules, apart from its widgets.
namespace DashboardAudience {

// The flow's input: one link per source row that has a value, in report order.
QList<DesktopDashboardSourceLink> links(const QList<DesktopDashboardReport::SourceFlow> &flows);

// A device row's display name: the four known categories by their lower-cased label, in
// the language; any other label as it stands.
QString deviceName(const QString &label, DesktopDashboardLanguage language);

// The device bar's segments as shares of 1, in row order; none (no bar at all) unless every
// row has a value and their exact total is above 0 (a total beyond 64 bits gives none).
std::optional<QList<double>> deviceShares(const QList<DesktopDashboardReport::CountRow> &rows);
// The opacity of segment i: 1, 0.78, 0.56, 0.34, then 0.22.
double segmentOpacity(qsizetype index);

// The events listed: without the basic ones while collapsed, unless nothing else is left.
QList<DesktopDashboardReport::CountRow> shownEvents(
    const QList<DesktopDashboardReport::CountRow> &events, bool expanded);
// The same, as their positions in `events`: ten thousand rows are not copied.
QList<qsizetype> shownEventPositions(const QList<DesktopDashboardReport::CountRow> &events, bool expanded);
// Whether the events button is shown: some event is a basic one.
bool hasBasicEvent(const QList<DesktopDashboardReport::CountRow> &events);
// An event's display name: the snapshot's (Chinese) label in Chinese and its translations,
// the English label of its name in English (the name itself when none is known); a row
// without a name keeps its label in every language.
QString eventName(const DesktopDashboardReport::CountRow &row, DesktopDashboardLanguage language);

} // namespace DashboardAudience

} // namespace nvl
