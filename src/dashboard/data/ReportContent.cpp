#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DashboardOrder.h"
#include "dashboard/data/DashboardTables.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/ReportGroups.h"

#include <QHash>
#include <algorithm>
#include <tuple>

// The report's content steps: the pages of a website's paths, their sections, and the rows
// of the language matrix.

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The language codes a path may begin with: languageOrder without its last code, "other".
bool isPathLanguage(const QString &piece)
{
    const QStringList &order = DesktopDashboardSnapshot::languageOrder();
    return std::find(order.cbegin(), order.cend() - 1, piece) != order.cend() - 1;
}

} // namespace

QList<DesktopDashboardReport::ContentPage> DesktopDashboardReport::contentPages(const Site &site)
{
    const QHash<QString, QString> sectionTitles = publicSections().value(site.id);
    ReportGroups<ContentPage, QString> merged;
    for (const Site::Page &row : site.pages.value_or(QList<Site::Page>())) {
        const QStringList pieces = row.path.split(u'/', Qt::SkipEmptyParts);
        std::optional<QString> language;
        if (!pieces.isEmpty() && isPathLanguage(pieces.constFirst()))
            language = pieces.constFirst();
        const qsizetype keyAt = language ? 1 : 0;
        const QString key = keyAt < pieces.size() ? pieces.at(keyAt) : coverSection;
        std::optional<QString> title;
        if (key == coverSection)
            title = coverTitle;
        else if (const auto found = sectionTitles.constFind(key); found != sectionTitles.cend())
            title = *found;
        const QString canonical
            = (language ? u'/' + *language : QString()) + (key == coverSection ? u"/"_s : u'/' + key + u'/');
        // Any other path, a longer one or one spelt differently included, goes to the bucket:
        // the row's own title is never shown.
        ContentPage page = row.path == canonical && title
            ? ContentPage {site.id, row.path, key, *title, language.value_or(u"other"_s), row.views}
            : ContentPage {site.id, bucketPath, bucketSection, bucketTitle, u"other"_s, row.views};
        merged.add(page.identity(), page, row.views);
    }

    QList<ContentPage> pages;
    pages.reserve(merged.size());
    for (qsizetype group = 0; group < merged.size(); ++group) {
        ContentPage page = merged.first(group);
        page.views = merged.total(group);
        pages.append(page);
    }
    return pages;
}

QList<DesktopDashboardReport::ContentSection> DesktopDashboardReport::contentSections(const QList<ContentPage> &pages)
{
    ReportGroups<ContentPage, QString> grouped;
    for (const ContentPage &page : pages)
        grouped.add(page.siteID + u'/' + page.section, page, page.views);

    QList<ContentSection> sections;
    sections.reserve(grouped.size());
    for (qsizetype group = 0; group < grouped.size(); ++group) {
        const ContentPage &page = grouped.first(group);
        sections.append({page.siteID, page.section, page.title, grouped.total(group)});
    }
    sortByCount(
        sections, [](const ContentSection &section) { return section.views; },
        [](const ContentSection &section) { return section.identity(); });
    return sections;
}

QList<DesktopDashboardReport::LanguageRow> DesktopDashboardReport::languageMatrix(
    const QList<Site> &contentSites, const QList<ContentPage> &pages)
{
    // One content website is shown section by section; several, website by website.
    const bool bySection = contentSites.size() == 1;
    ReportGroups<ContentPage, std::tuple<QString, QString, QString>> grouped;
    for (const ContentPage &page : pages)
        grouped.add({page.siteID, bySection ? page.section : QString(), page.language}, page, page.views);

    QList<LanguageRow> rows;
    rows.reserve(grouped.size());
    for (qsizetype group = 0; group < grouped.size(); ++group) {
        const ContentPage &page = grouped.first(group);
        if (bySection)
            rows.append({page.siteID, page.section, page.title, page.language, grouped.total(group)});
        else
            rows.append({page.siteID, std::nullopt, page.siteID, page.language, grouped.total(group)});
    }

    const QStringList &order = DesktopDashboardSnapshot::languageOrder();
    const auto position = [&order](const QString &language) {
        const qsizetype at = order.indexOf(language);
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(rows.begin(), rows.end(), [&position](const LanguageRow &left, const LanguageRow &right) {
        if (const int bySite = compareCodePoints(left.siteID, right.siteID))
            return bySite < 0;
        if (const int bySection
            = compareCodePoints(left.section.value_or(QString()), right.section.value_or(QString())))
            return bySection < 0;
        return position(left.language) < position(right.language);
    });
    return rows;
}

QList<DesktopDashboardReport::LanguageRow> DesktopDashboardReport::languageGroups(
    const QList<Site> &sites, const QString &siteID)
{
    const QHash<QString, QString> &codes = languageCodes();
    QHash<QString, QList<std::optional<qint64>>> valuesByCode;
    for (const Site &site : sites) {
        for (const CountRow &row : site.languages.value_or(QList<CountRow>()))
            valuesByCode[codes.value(row.label, u"other"_s)].append(row.value);
    }

    QList<LanguageRow> rows;
    for (const QString &code : DesktopDashboardSnapshot::languageOrder()) {
        if (const auto found = valuesByCode.constFind(code); found != valuesByCode.cend())
            rows.append({siteID, std::nullopt, siteID, code, sum(*found)});
    }
    return rows;
}

} // namespace nvl
