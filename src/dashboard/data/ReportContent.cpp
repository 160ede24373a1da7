#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DashboardOrder.h"
#include "dashboard/data/DashboardTables.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/ReportGroups.h"

#include <QHash>
#include <algorithm>

// The report's content steps: the pages of a website's paths, their sections, and the rows
// of the language matrix.

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The language code of a path's first piece: one of languageOrder without its last code,
// "other".
std::optional<QString> pathLanguage(QStringView piece)
{
    const QStringList &order = DesktopDashboardSnapshot::languageOrder();
    for (qsizetype at = 0; at + 1 < order.size(); ++at) {
        if (order.at(at) == piece)
            return order.at(at);
    }
    return std::nullopt;
}

// Whether `path` is spelt exactly as the page of its language and key is: "/" or "/en/" for
// a home page, "/blog/" or "/en/blog/" for a section.
bool isCanonicalPath(QStringView path, const std::optional<QString> &language, QStringView key, bool cover)
{
    if (language) {
        if (!path.startsWith(u'/') || !path.mid(1).startsWith(*language))
            return false;
        path = path.mid(1 + language->size());
    }
    if (cover)
        return path == u"/";
    return path.size() == key.size() + 2 && path.front() == u'/' && path.back() == u'/'
        && path.mid(1, key.size()) == key;
}

// A cell of the language matrix: a website, its section (empty when the matrix is not
// broken down by section) and a language.
struct MatrixCell
{
    QString siteID;
    QString section;
    QString language;

    bool operator==(const MatrixCell &) const = default;
};

size_t qHash(const MatrixCell &cell, size_t seed = 0) noexcept
{
    return qHashMulti(seed, cell.siteID, cell.section, cell.language);
}

} // namespace

QList<DesktopDashboardReport::ContentPage> DesktopDashboardReport::contentPages(const Site &site)
{
    const QHash<QString, QString> sectionTitles = publicSections().value(site.id);
    const QString &noLanguage = DesktopDashboardSnapshot::languageOrder().constLast();
    const QList<Site::Page> rows = site.pages.value_or(QList<Site::Page>());
    // Keyed by path: within one website that is the page's identity.
    ReportGroups<ContentPage, QString> merged(rows.size());
    for (const Site::Page &row : rows) {
        // Only the first two pieces between slashes matter: a language, then a section key.
        QStringView pieces[2];
        qsizetype pieceCount = 0;
        for (const QStringView piece : qTokenize(QStringView(row.path), u'/', Qt::SkipEmptyParts)) {
            pieces[pieceCount++] = piece;
            if (pieceCount == 2)
                break;
        }
        const std::optional<QString> language = pieceCount > 0 ? pathLanguage(pieces[0]) : std::nullopt;
        const qsizetype keyAt = language ? 1 : 0;
        const QStringView key = keyAt < pieceCount ? pieces[keyAt] : QStringView(coverSection);
        const bool cover = key == coverSection;

        // Any other path, a longer one or one spelt differently included, goes to the bucket;
        // the row's own title is never shown.
        std::optional<ContentPage> page;
        if (isCanonicalPath(row.path, language, key, cover)) {
            if (cover) {
                page = ContentPage {
                    site.id, row.path, coverSection, coverTitle, language.value_or(noLanguage), row.views};
            } else if (const auto title = sectionTitles.constFind(key.toString()); title != sectionTitles.cend()) {
                page = ContentPage {site.id, row.path, title.key(), *title, language.value_or(noLanguage), row.views};
            }
        }
        if (page)
            merged.add(row.path, *page, row.views);
        else
            merged.add(bucketPath, {site.id, bucketPath, bucketSection, bucketTitle, noLanguage, row.views}, row.views);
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
    ReportGroups<ContentPage, QString> grouped(pages.size());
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
    ReportGroups<ContentPage, MatrixCell> grouped(pages.size());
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
