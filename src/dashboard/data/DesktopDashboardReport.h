#pragma once

#include "dashboard/data/DesktopDashboardCountRow.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nvl {

// The one value that the dashboard's pages, charts and map draw: the snapshot's numbers for
// one choice of website, content language, content website and section. It is built only by
// report() below, from a snapshot, and refers back to nothing: a new report never changes
// an old one.
//
// A count is an optional integer. An absent count was not reported, or a total over it was
// not formed (a part was absent, or the total would pass 2^53 - 1); it never counts as
// zero. Where a list is sorted by a count, an absent count ranks as -1, below every known
// count. Every row has an identity text that views use as the key of its element.
struct DesktopDashboardReport
{
    // One counted item (a source, country, device, language or event): the snapshot's own
    // record, which the report also uses for its merged rows. Its identity is its name, else
    // its label.
    using CountRow = DesktopDashboardCountRow;

    // One day of one website.
    struct TrendPoint
    {
        QString siteID;
        QString date; // YYYY-MM-DD, as the snapshot gives it
        QDateTime day; // 00:00:00 UTC of that day
        std::optional<qint64> sessions;
        std::optional<qint64> views;
        // The piece of line the point belongs to, counted from 0 within its website: a gap in
        // the days with sessions starts a new piece.
        int segment = 0;

        QString identity() const;
        bool operator==(const TrendPoint &) const = default;
    };

    // One public page of a website, or the website's bucket of every other path.
    struct ContentPage
    {
        QString siteID;
        QString path; // bucketPath for the bucket
        QString section; // "cover" for a home page, a key of the section table, "other" for the bucket
        QString title;
        QString language; // the code of the path's language segment, else "other"
        std::optional<qint64> views;

        // The site id immediately followed by the path: paths begin with "/", and the
        // bucket's is bucketPath.
        QString identity() const;
        bool operator==(const ContentPage &) const = default;
    };

    // The views of one section of one website.
    struct ContentSection
    {
        QString siteID;
        QString section;
        QString title;
        std::optional<qint64> views;

        QString identity() const;
        bool operator==(const ContentSection &) const = default;
    };

    // One cell of the language matrix, or one language's total ("all" as site and title).
    struct LanguageRow
    {
        QString siteID;
        std::optional<QString> section; // present when the matrix is broken down by section
        QString title; // the section's title, else the website's id
        QString language; // a code of DesktopDashboardSnapshot::languageOrder
        std::optional<qint64> value;

        // siteID/section/language, an absent section as the empty text: asset//en.
        QString identity() const;
        bool operator==(const LanguageRow &) const = default;
    };

    // One traffic source of one website.
    struct SourceFlow
    {
        QString siteID;
        QString source; // the source row's label
        std::optional<qint64> value;

        QString identity() const;
        bool operator==(const SourceFlow &) const = default;
    };

    // One visitor country of one website.
    struct CountryFlow
    {
        QString siteID;
        QString country; // the country row's label
        std::optional<qint64> value;

        QString identity() const;
        bool operator==(const CountryFlow &) const = default;
    };

    // One reading platform over all selected websites.
    struct Terminal
    {
        // The counts of a terminal row, as the charts take them.
        struct Metrics
        {
            std::optional<qint64> sessions;
            std::optional<qint64> views;

            bool operator==(const Metrics &) const = default;
        };

        QString id; // one of terminalOrder()
        // "ready", "awaiting_snapshot", "no_data", "pending_setup" or "undeveloped"
        QString status;
        // The totals over the websites on which the platform is ready; absent when it is ready
        // on none.
        std::optional<qint64> sessions;
        std::optional<qint64> views;
        int coverage = 0; // on how many selected websites the platform is ready
        int expected = 0; // how many websites are selected

        QString identity() const { return id; }
        Metrics metrics() const { return {sessions, views}; }
        bool operator==(const Terminal &) const = default;
    };

    // One calendar month of the monthly history over the selected websites.
    struct Month
    {
        QString month; // YYYY-MM
        DesktopDashboardSnapshot::Metrics metrics;
        int coverage = 0; // how many history records the month has among the selected websites
        int expected = 0; // how many websites are selected
        // The history's end day (YYYY-MM-DD) when this is its month and the day is not the
        // month's last.
        std::optional<QString> through;
        bool first = false; // the oldest month of the list
        bool quality = false; // some record of the month has a data-quality flag set

        QString identity() const { return month; }
        // Some selected website has no record for the month.
        bool partial() const { return coverage != expected; }
        bool operator==(const Month &) const = default;
    };

    // The selected websites, in DesktopDashboardSnapshot::siteOrder.
    QList<DesktopDashboardSnapshot::Site> sites;
    // Their totals, combined with Metrics::aggregate.
    DesktopDashboardSnapshot::Metrics metrics;
    // The daily series of every selected website, website after website.
    QList<TrendPoint> trend;
    // Views per section of the pages shown, largest first.
    QList<ContentSection> sections;
    // The content pages shown (by content website, section and language), largest first.
    QList<ContentPage> pages;
    QList<LanguageRow> languageRows;
    QList<LanguageRow> languageTotals;
    // The language codes, in languageOrder, of which a page of a selected website has a
    // known view count, whatever the content choices.
    QStringList availableLanguages;
    // The selected websites' rows merged by identity, largest first.
    QList<CountRow> sources;
    QList<CountRow> devices;
    QList<CountRow> events;
    QList<CountRow> countries;
    QList<SourceFlow> sourceFlows;
    QList<CountryFlow> countryFlows;
    // One row per platform of terminalOrder(), in that order.
    QList<Terminal> terminals;
    std::optional<qint64> webViews;
    // The views of the ready app platforms of all selected websites; the web never counts.
    std::optional<qint64> appViews;
    // The monthly history of the selected websites, newest month first.
    QList<Month> months;
    // The month of the history's end and the month before it, as YYYY-MM, or nothing.
    QStringList recentMonths;
    // The data-quality keys set on some selected website, in qualityFlagOrder().
    QStringList qualityFlags;

    bool operator==(const DesktopDashboardReport &) const = default;

    // The reading platforms: web, iphone, macos, android, windows.
    static const QStringList &terminalOrder();
    // The data-quality keys the report names: subjectToThresholding, dataLossFromOtherRow,
    // sampled, truncated.
    static const QStringList &qualityFlagOrder();
    // The path, and the section key and title, of a website's bucket of the paths that are
    // not public section pages.
    static const QString bucketPath;
    static const QString bucketSection;
    static const QString bucketTitle;
    // The section key and title of a home page.
    static const QString coverSection;
    static const QString coverTitle;

private:
    friend DesktopDashboardReport report(const DesktopDashboardSnapshot &, const QString &, const QString &,
        const std::optional<QString> &, const std::optional<QString> &);

    using Site = DesktopDashboardSnapshot::Site;
    using History = DesktopDashboardSnapshot::History;

    static DesktopDashboardReport build(const QList<Site> &sites, const std::optional<History> &history,
        const QString &language, const std::optional<QString> &contentSiteID, const std::optional<QString> &section);

    // The steps of build, in the order it takes them.
    static QList<TrendPoint> trendPoints(const Site &site);
    static QList<ContentPage> contentPages(const Site &site);
    static QList<ContentSection> contentSections(const QList<ContentPage> &pages);
    static QList<LanguageRow> languageMatrix(const QList<Site> &contentSites, const QList<ContentPage> &pages);
    static QList<LanguageRow> languageGroups(const QList<Site> &sites, const QString &siteID);
    // Which of a website's counted lists a step reads.
    using CountList = std::optional<QList<CountRow>> Site::*;
    static QList<CountRow> countRows(const QList<Site> &sites, CountList key);
    static QList<Terminal> terminalGroups(const QList<Site> &sites);
    static std::optional<qint64> appViewsOf(const QList<Site> &sites);
    static QList<Month> monthlyRows(const std::optional<History> &history, const QStringList &siteIDs);
    static QStringList calendarMonths(const std::optional<QString> &ending);
};

// A counted row's identity: its name, else its label. Rows of two websites with the same
// identity are one item to the report.
QString identity(const DesktopDashboardReport::CountRow &row);

// Whether a counted row is one of the events every visit makes (page_view, session_start,
// user_engagement), by its identity; the audience page folds these away.
bool isBasicEvent(const DesktopDashboardReport::CountRow &row);

// The report of `snapshot` for one choice. `siteID` "all" selects every website, any other
// text the website of exactly that id (none when there is no such website). `language`
// "all" or a code of languageOrder filters the content pages and their sections only. A
// present `contentSiteID` or `section` limits the content views to that website id or
// section key, compared exactly; only an absent one means no limit.
//
// The report has no failure: it is built for any records, validated or not. It reads no
// setting, clock, locale or time zone, keeps nothing between calls and may run on any
// thread.
DesktopDashboardReport report(const DesktopDashboardSnapshot &snapshot, const QString &siteID = QStringLiteral("all"),
    const QString &language = QStringLiteral("all"), const std::optional<QString> &contentSiteID = std::nullopt,
    const std::optional<QString> &section = std::nullopt);

} // namespace nvl
