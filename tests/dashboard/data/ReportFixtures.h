/*
 * Gives the report's tests their input and their failure output. The PrintTo overloads write a row
 * as one braced line; GoogleTest finds them through the namespace of the printed type, so they
 * have to stay beside the report's types and not move into testing_report. The builders work in
 * layers: site() sets the common fields, a test adds rows made by page() and count(), and
 * snapshotOf() gathers the sites into a snapshot.
 */
#pragma once

// Small hand-made snapshots for the report's tests, and readable failure messages for the
// report's rows. The records are built directly, without decode(), as the report must
// also take records that never passed validation.

#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "support/QtPrinting.h"

#include <QList>
#include <QString>
#include <optional>
#include <ostream>
#include <string>

// A value the snapshot leaves out, in the tables of cases.
inline constexpr std::nullopt_t absent = std::nullopt;

namespace nvl {

// Zero prints as "0" and an empty count as "absent", so a failure message keeps the two apart.
inline std::string countText(const std::optional<qint64> &count)
{
    return count ? std::to_string(*count) : std::string("absent");
}

inline void PrintTo(const DesktopDashboardReport::ContentPage &page, std::ostream *out)
{
    *out << "{" << page.siteID.toStdString() << " " << page.path.toStdString() << " " << page.section.toStdString()
         << " " << page.title.toStdString() << " " << page.language.toStdString() << " " << countText(page.views)
         << "}";
}

inline void PrintTo(const DesktopDashboardReport::ContentSection &section, std::ostream *out)
{
    *out << "{" << section.identity().toStdString() << " " << section.title.toStdString() << " "
         << countText(section.views) << "}";
}

inline void PrintTo(const DesktopDashboardReport::LanguageRow &row, std::ostream *out)
{
    *out << "{" << row.identity().toStdString() << " " << row.title.toStdString() << " " << countText(row.value) << "}";
}

// An empty optional prints "(no name)", while a name that is present but blank prints nothing, so
// the two can be told apart.
inline void PrintTo(const DesktopDashboardReport::CountRow &row, std::ostream *out)
{
    *out << "{" << (row.name ? row.name->toStdString() : std::string("(no name)")) << " " << row.label.toStdString()
         << " " << countText(row.value) << "}";
}

// Sessions carry the prefix s and views the prefix v: 12 sessions with no views read "s12
// vabsent".
inline void PrintTo(const DesktopDashboardReport::TrendPoint &point, std::ostream *out)
{
    *out << "{" << point.identity().toStdString() << " s" << countText(point.sessions) << " v" << countText(point.views)
         << " segment " << point.segment << "}";
}

inline void PrintTo(const DesktopDashboardReport::SourceFlow &flow, std::ostream *out)
{
    *out << "{" << flow.identity().toStdString() << " " << countText(flow.value) << "}";
}

inline void PrintTo(const DesktopDashboardReport::Terminal &terminal, std::ostream *out)
{
    *out << "{" << terminal.id.toStdString() << " " << terminal.status.toStdString() << " s"
         << countText(terminal.sessions) << " v" << countText(terminal.views) << " " << terminal.coverage << "/"
         << terminal.expected << "}";
}

// The words "first" and "quality" appear only when set, and a missing through prints "-". With 30
// views, coverage 5 of 28 and first set, the part after the month reads "v30 5/28 through -
// first".
inline void PrintTo(const DesktopDashboardReport::Month &month, std::ostream *out)
{
    *out << "{" << month.month.toStdString() << " v" << countText(month.metrics.views) << " " << month.coverage << "/"
         << month.expected << " through " << (month.through ? month.through->toStdString() : std::string("-"))
         << (month.first ? " first" : "") << (month.quality ? " quality" : "") << "}";
}

namespace testing_report {

using Snapshot = DesktopDashboardSnapshot;
using Site = DesktopDashboardSnapshot::Site;
using History = DesktopDashboardSnapshot::History;
using CountRow = DesktopDashboardReport::CountRow;
using Record = DesktopDashboardSnapshot::History::Platform::Record;

inline QMap<QString, bool> noQualityFlags()
{
    return {{QStringLiteral("subjectToThresholding"), false}, {QStringLiteral("dataLossFromOtherRow"), false},
        {QStringLiteral("sampled"), false}, {QStringLiteral("truncated"), false}};
}

// A website with nothing but its id and the fields every website has.
inline Site site(const QString &id)
{
    Site site;
    site.id = id;
    site.status = QStringLiteral("connected");
    site.timeZone = QStringLiteral("Asia/Shanghai");
    site.dataQuality = noQualityFlags();
    return site;
}

inline Site::Page page(const QString &path, std::optional<qint64> views)
{
    // The members are filled by position. Path and title are both strings, so swapping their order
    // in the struct would still compile.
    return {path, QStringLiteral("a title the report never shows"), views};
}

inline CountRow count(std::optional<QString> name, const QString &label, std::optional<qint64> value)
{
    return {std::move(name), label, value};
}

// The three websites in the document order "personal", "asset", "union", with the given
// changes made to each.
template<typename Change> Snapshot snapshotOf(Change change)
{
    // The change is called once per site, after the defaults are set. It can therefore override
    // them, or look at the id to alter a single site.
    Snapshot snapshot;
    snapshot.schemaVersion = 1;
    snapshot.timeZone = QStringLiteral("Asia/Shanghai");
    for (const char16_t *id : {u"personal", u"asset", u"union"}) {
        Site one = site(QString::fromUtf16(id));
        // This has to run before append, which stores a copy that later edits to the local would
        // not reach.
        change(one);
        snapshot.sites.append(one);
    }
    return snapshot;
}

inline Snapshot snapshotOf(const QList<Site> &sites)
{
    // Takes the sites exactly as given and leaves the snapshot's time zone unset. A braced list
    // cannot deduce the template's parameter, and for a QList the non-template overload wins, so
    // both arrive here.
    Snapshot snapshot;
    snapshot.schemaVersion = 1;
    snapshot.sites = sites;
    return snapshot;
}

} // namespace testing_report

} // namespace nvl
