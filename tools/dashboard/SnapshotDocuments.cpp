/*
 * Builds JSON snapshots of site statistics as input for checks: a small hand-written document,
 * large ones drawn from a seed, and a table of edited variants, those meant to fail carrying the
 * rule they should break. The large ones pass a single random generator through the site and
 * history builders, so the order of the draws decides the resulting bytes. The variants start from
 * the hand-written object, which path-based edits rebuild before it is serialised. The positions
 * of sites, rows and months in that object are therefore shared knowledge between it and the
 * table.
 */
#include "dashboard/SnapshotDocuments.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <random>

using namespace Qt::StringLiterals;

namespace nvl::snapshots {

namespace {

// One switch drives two of the flags together; the other two stay false. All four keys are present
// either way, which matters because the variant that drops "sampled" is expected to break S5.
QJsonObject quality(bool flagged = false)
{
    return {{u"subjectToThresholding"_s, flagged}, {u"dataLossFromOtherRow"_s, false}, {u"sampled"_s, flagged},
        {u"truncated"_s, false}};
}

QString dayText(QDate date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString monthText(QDate date)
{
    return date.toString(u"yyyy-MM"_s);
}

// A family of four joined by zero-width joiners: one character of 11 UTF-16 units.
QString family()
{
    return u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;
}

// The rows are identical copies, which suits variants where the number of rows matters and not
// their content. A count of 0 gives an empty array.
QJsonArray repeatedRows(qsizetype count, const QJsonObject &row)
{
    QJsonArray rows;
    for (qsizetype index = 0; index < count; ++index)
        rows.append(row);
    return rows;
}

// Months from 2020-01 on, `count` of them, each with empty metrics.
QJsonArray monthsFrom2020(int count)
{
    // Index 0 is 2020-01, so a count of 1200 ends at 2119-12 and a count of 1201 at 2120-01. The
    // end date of the document has to keep pace with the count.
    QJsonArray months;
    for (int index = 0; index < count; ++index)
        months.append(QJsonObject {{u"month"_s, monthText(QDate(2020, 1, 1).addMonths(index))},
            {u"metrics"_s, QJsonObject {}}, {u"dataQuality"_s, quality()}});
    return months;
}

// A path's pieces: "sites/0/daily" → {"sites", "0", "daily"}.
QJsonValue replaced(const QJsonValue &node, QStringList path, const std::optional<QJsonValue> &value)
{
    // Each level takes one piece off its own copy of the path, edits a copy of the node and
    // returns it. The caller has to store the result, or the change is lost. The path needs at
    // least one piece here, which splitting a string guarantees.
    const QString head = path.takeFirst();
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        // The index has to name an existing element, since nothing is appended. A piece that is
        // not a number converts to 0 and would hit the first element.
        const qsizetype index = head.toLongLong();
        if (path.isEmpty()) {
            // An absent optional means removal, while a JSON null is a present value and gets
            // stored.
            if (value)
                array[index] = *value;
            else
                array.removeAt(index);
        } else {
            array[index] = replaced(array.at(index), path, value);
        }
        return array;
    }
    // A missing node turns into an empty object here, so a path through an absent key creates that
    // key. This also holds for removal: taking "a/b" out of {} leaves {"a": {}}.
    QJsonObject object = node.toObject();
    if (path.isEmpty()) {
        if (value)
            object.insert(head, *value);
        else
            object.remove(head);
    } else {
        object.insert(head, replaced(object.value(head), path, value));
    }
    return object;
}

// The counts of one record: sessions, engaged sessions within them, views and events
// above them, and a rate and an average that agree with the counts.
QJsonObject randomMetrics(std::mt19937 &random, qint64 scale)
{
    // The later draws are bounded by this one. With a scale of 5000 sessions lie in 2500 to 5000;
    // for 4000 sessions, engaged is at most 4000, views lie in 4000 to 16,000 and events reach
    // 32,000 at most.
    std::uniform_int_distribution<qint64> sessionsOf(scale / 2, scale);
    const qint64 sessions = sessionsOf(random);
    const qint64 engaged = std::uniform_int_distribution<qint64>(0, sessions)(random);
    const qint64 views = sessions + std::uniform_int_distribution<qint64>(0, 3 * sessions)(random);
    const double average = std::uniform_real_distribution<double>(5, 240)(random);
    // Braced initialisers are evaluated left to right, so active users are drawn before events.
    // Moving these entries would change the numbers that a given seed produces.
    return {{u"views"_s, views}, {u"activeUsers"_s, std::uniform_int_distribution<qint64>(1, sessions + 1)(random)},
        {u"sessions"_s, sessions}, {u"events"_s, views + std::uniform_int_distribution<qint64>(0, views)(random)},
        {u"engagedSessions"_s, engaged}, {u"engagementRate"_s, sessions > 0 ? double(engaged) / double(sessions) : 0.0},
        {u"averageEngagementSeconds"_s, average}};
}

struct Sizes
{
    // The last day of the period, itself included. With 90 days the start is therefore 89 days
    // earlier.
    QDate end;
    int days = 90;
    int pages = 0;
    int rows = 0;
    // Counted from 2020-01. The last of these months should not lie after the month of `end`, so
    // the two are chosen together.
    int months = 0;
    // Every n-th path and label is long (0: none).
    int longEvery = 0;
};

// An id other than the two named ones gets the asset list. The lists are static, so the returned
// reference stays valid after the call.
const QStringList &sectionsOf(const QString &id)
{
    static const QStringList personal {u"blog"_s, u"journal"_s, u"papers"_s, u"books"_s, u"meditation"_s, u"tools"_s,
        u"skills"_s, u"about"_s, u"drafts"_s};
    static const QStringList unionSite {
        u"research"_s, u"services"_s, u"community"_s, u"knowledge"_s, u"m"_s, u"people"_s, u"events"_s};
    static const QStringList asset {u"bitcoin"_s, u"gold"_s, u"qrv"_s, u"research"_s, u"governance"_s, u"archive"_s};
    return id == u"personal" ? personal : id == u"union" ? unionSite : asset;
}

// Over 4,096 UTF-16 units, within 4,096 characters. The first long text of a list is
// 2,000 families, over 4,096 code points too, so that its characters must be segmented;
// the others take their length from characters outside the BMP, two units each.
QString longText(const QString &stem, int index, int every)
{
    // Callers ask for long text at indexes every - 1, 2 * every - 1 and so on, so this matches the
    // first of them. With every = 500, index 499 gets 22,000 units of families in 14,000 code
    // points, and index 999 gets 4,200 units in 2,100 code points.
    if (index == every - 1)
        return stem + family().repeated(2000);
    return stem + QString(u"\U00020000"_s).repeated(2100);
}

QJsonArray countRows(std::mt19937 &random, const QString &kind, const Sizes &sizes)
{
    static const QStringList languageLabels {u"中文"_s, u"英语"_s, u"日语"_s, u"韩语"_s, u"泰语"_s, u"越南语"_s,
        u"印尼语"_s, u"德语"_s, u"English"_s, u"(not set)"_s};
    QJsonArray rows;
    std::uniform_int_distribution<qint64> valueOf(0, 5000);
    for (int index = 0; index < sizes.rows; ++index) {
        QJsonObject row;
        // The quotient keeps the language labels distinct once the list repeats: index 23 takes
        // entry 3 and the suffix 2. The divisor 10 equals the length of the list and has to change
        // with it.
        QString label = kind == u"languages"
            ? QString(languageLabels[index % languageLabels.size()] + QString::number(index / 10))
            : QString(kind + u' ' + QString::number(index));
        // The first round drops the suffix, so the plain names appear as they stand, "(not set)"
        // among them.
        if (kind == u"languages" && index < languageLabels.size())
            label = languageLabels[index];
        // Testing longEvery first keeps the modulo from dividing by zero when long texts are
        // turned off.
        if (sizes.longEvery && index % sizes.longEvery == sizes.longEvery - 1)
            label = longText(label, index, sizes.longEvery);
        // Events and sources also carry a name, made of the first three letters of the kind and
        // the index, such as "eve_0" or "sou_0". The other kinds leave the key out.
        if (kind == u"events" || kind == u"sources")
            row.insert(u"name"_s, QString(kind.left(3) + u'_' + QString::number(index)));
        row.insert(u"label"_s, label);
        // Now and then a row without a count.
        if (index % 37 != 36)
            row.insert(u"value"_s, valueOf(random));
        rows.append(row);
    }
    return rows;
}

// Draws run in a fixed order: the totals, the days, the page views, then the five lists. Any draw
// added or dropped here shifts the values that follow it, in this site and in those built later
// from the same generator.
QJsonObject site(std::mt19937 &random, const QString &id, const QString &host, const Sizes &sizes)
{
    QJsonObject site {{u"id"_s, id}, {u"domain"_s, host}, {u"status"_s, u"connected"_s},
        {u"timeZone"_s, u"Asia/Shanghai"_s}, {u"metrics"_s, randomMetrics(random, 400'000)},
        {u"dataQuality"_s, quality(id == u"union")}};

    QJsonArray daily;
    // Counting the offset down gives ascending dates that end on the last day. Of 90 days, offsets
    // 13, 42 and 71 are left out, which leaves 87 rows. The skip comes before the draw, so a
    // missing day uses up no random numbers.
    for (int offset = sizes.days - 1; offset >= 0; --offset) {
        // A day without data now and then: missing, not zero.
        if (offset % 29 == 13)
            continue;
        // A full record is drawn though two of its counts are kept, so views are never below
        // sessions on a day.
        const QJsonObject metrics = randomMetrics(random, 5000);
        daily.append(QJsonObject {{u"date"_s, dayText(sizes.end.addDays(-offset))},
            {u"sessions"_s, metrics.value(u"sessions"_s)}, {u"views"_s, metrics.value(u"views"_s)}});
    }
    site.insert(u"daily"_s, daily);

    QJsonArray pages;
    const QStringList &sections = sectionsOf(id);
    std::uniform_int_distribution<qint64> viewsOf(0, 20000);
    for (int index = 0; index < sizes.pages; ++index) {
        const QString section = sections[index % sections.size()];
        // The index in the path keeps paths distinct although the sections repeat. Index 0 is
        // replaced by the root path just below, and a long path is built on top of the ordinary
        // one.
        QString path = id == u"personal" ? QString(u"/en/"_s + section + u"/note-"_s + QString::number(index) + u'/')
                                         : QString(u'/' + section + u"/page-"_s + QString::number(index) + u'/');
        if (index == 0)
            path = u"/"_s;
        if (sizes.longEvery && index % sizes.longEvery == sizes.longEvery - 1)
            path = longText(path, index, sizes.longEvery);
        pages.append(QJsonObject {{u"path"_s, path},
            {u"title"_s, QString(u"研究笔记 "_s + QString::number(index) + u" · Notes on method"_s)},
            {u"views"_s, viewsOf(random)}});
    }
    site.insert(u"pages"_s, pages);

    // The kinds serve both as the keys of the site and as the switch inside countRows, so the
    // spelling has to agree in both places.
    for (const QString &kind : {u"sources"_s, u"countries"_s, u"devices"_s, u"languages"_s, u"events"_s})
        site.insert(kind, countRows(random, kind, sizes));

    // The web terminal repeats the totals of the whole site, so the metrics have to be in the
    // object by now. For the personal site the iphone counts come on top and are not part of these
    // totals.
    QJsonObject terminals {{u"web"_s,
        QJsonObject {{u"status"_s, u"ready"_s}, {u"sessions"_s, site.value(u"metrics"_s)[u"sessions"_s]},
            {u"views"_s, site.value(u"metrics"_s)[u"views"_s]}}}};
    if (id == u"personal") {
        terminals.insert(
            u"iphone"_s, QJsonObject {{u"status"_s, u"ready"_s}, {u"sessions"_s, 1200}, {u"views"_s, 5400}});
        // These two states carry no counts at all, in contrast to a ready terminal.
        terminals.insert(u"macos"_s, QJsonObject {{u"status"_s, u"no_data"_s}});
        terminals.insert(u"android"_s, QJsonObject {{u"status"_s, u"pending_setup"_s}});
    }
    site.insert(u"terminals"_s, terminals);
    return site;
}

QJsonObject history(std::mt19937 &random, const Sizes &sizes)
{
    QJsonArray sites;
    for (const QString &id : {u"asset"_s, u"union"_s, u"personal"_s}) {
        QJsonArray months;
        // The months run without gaps from 2020-01, and index % 12 == 0 flags each January. The
        // metrics are drawn on their own and do not add up from the daily rows or the site totals.
        for (int index = 0; index < sizes.months; ++index)
            months.append(QJsonObject {{u"month"_s, monthText(QDate(2020, 1, 1).addMonths(index))},
                {u"metrics"_s, randomMetrics(random, 12'000'000)}, {u"dataQuality"_s, quality(index % 12 == 0)}});
        sites.append(QJsonObject {{u"id"_s, id}, {u"months"_s, months}});
    }
    return {{u"start"_s, u"2020-01-01"_s}, {u"end"_s, dayText(sizes.end)}, {u"sites"_s, sites}};
}

QByteArray generated(const SiteHosts &hosts, quint32 seed, const Sizes &sizes)
{
    // One generator serves the three sites and then the history, so the same seed and sizes give
    // the same document. The standard fixes the output of mt19937 but not that of the
    // distributions, so another standard library may give other numbers for the same seed.
    std::mt19937 random(seed);
    QJsonArray sites;
    sites.append(site(random, u"asset"_s, hosts.asset, sizes));
    sites.append(site(random, u"union"_s, hosts.unionSite, sizes));
    sites.append(site(random, u"personal"_s, hosts.personal, sizes));
    // The period counts both of its ends: with 90 days and an end of 2025-03-31 it starts on
    // 2025-01-01. The generation time falls on the day after the end.
    const QJsonObject document {{u"schemaVersion"_s, 1}, {u"source"_s, u"ga4_api"_s},
        {u"connectionStatus"_s, u"ready"_s},
        {u"dateRange"_s,
            QJsonObject {{u"start"_s, dayText(sizes.end.addDays(-(sizes.days - 1)))}, {u"end"_s, dayText(sizes.end)}}},
        {u"generatedAt"_s, QString(dayText(sizes.end.addDays(1)) + u"T02:15:00Z"_s)},
        {u"timeZone"_s, u"Asia/Shanghai"_s}, {u"sites"_s, sites}, {u"monthlyHistory"_s, history(random, sizes)}};
    return toDocument(document);
}

} // namespace

// The path is split at slashes, so a key that itself contains a slash cannot be reached. The whole
// document is rebuilt and assigned back.
void setAt(QJsonObject &document, const QString &path, const QJsonValue &value)
{
    document = replaced(document, path.split(u'/'), value).toObject();
}

// Taking out an array element moves the later ones down by one, so a following edit has to use the
// new positions.
void removeAt(QJsonObject &document, const QString &path)
{
    document = replaced(document, path.split(u'/'), std::nullopt).toObject();
}

// QJsonObject keeps its keys sorted, so the text follows key order and not the order in which the
// entries were written above.
QByteArray toDocument(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Mixes the forms a document may take: extra keys such as "publisher" and "weekday", null counts,
// missing counts, empty arrays and objects, and lists left out. The table of mutations addresses
// entries by position, so reordering sites, rows or months here changes what its edits hit.
QJsonObject validMinObject(const SiteHosts &hosts)
{
    QJsonObject personalQuality = quality();
    personalQuality.insert(u"thresholdingReviewed"_s, true);
    // The numbers agree with one another: 250 engaged of 400 sessions give the rate 0.625. An edit
    // of one count has to keep engaged sessions within sessions unless breaking that is the point.
    const QJsonObject personal {{u"id"_s, u"personal"_s}, {u"domain"_s, hosts.personal}, {u"status"_s, u"connected"_s},
        {u"timeZone"_s, u"Asia/Shanghai"_s}, {u"propertyId"_s, u"properties/000000"_s},
        {u"metrics"_s,
            QJsonObject {{u"views"_s, 1200}, {u"activeUsers"_s, 310}, {u"sessions"_s, 400}, {u"events"_s, 2600},
                {u"engagedSessions"_s, 250}, {u"engagementRate"_s, 0.625}, {u"averageEngagementSeconds"_s, 41.5},
                {u"bounceRate"_s, 0.375}}},
        {u"daily"_s,
            QJsonArray {QJsonObject {{u"date"_s, u"2026-02-03"_s}, {u"sessions"_s, 12}, {u"views"_s, 30},
                            {u"weekday"_s, u"Tuesday"_s}},
                QJsonObject {{u"date"_s, u"2026-02-10"_s}, {u"views"_s, 20}}}},
        {u"pages"_s,
            QJsonArray {QJsonObject {{u"path"_s, u"/en/blog/first-note/"_s}, {u"title"_s, u"First note"_s},
                            {u"views"_s, 40}, {u"language"_s, u"en"_s}},
                QJsonObject {{u"path"_s, u"/"_s}, {u"title"_s, u"研究与思想"_s}, {u"views"_s, QJsonValue::Null}}}},
        {u"sources"_s,
            QJsonArray {QJsonObject {{u"name"_s, u"organic"_s}, {u"label"_s, u"Organic search"_s}, {u"value"_s, 120}},
                QJsonObject {{u"label"_s, u"Referral"_s}, {u"value"_s, QJsonValue::Null}},
                QJsonObject {{u"name"_s, QJsonValue::Null}, {u"label"_s, u"Direct"_s}}}},
        {u"countries"_s, QJsonArray {QJsonObject {{u"label"_s, u"Japan"_s}, {u"value"_s, 5}}}},
        {u"languages"_s,
            QJsonArray {QJsonObject {{u"label"_s, u"英语"_s}, {u"value"_s, 7}},
                QJsonObject {{u"label"_s, u"English"_s}, {u"value"_s, 2}}}},
        {u"devices"_s, QJsonValue::Null}, {u"dataQuality"_s, personalQuality},
        {u"terminals"_s,
            QJsonObject {{u"web"_s,
                             QJsonObject {{u"status"_s, u"ready"_s}, {u"sessions"_s, 380}, {u"views"_s, 1100},
                                 {u"platform"_s, u"browser"_s}}},
                {u"iphone"_s, QJsonObject {{u"status"_s, u"pending_setup"_s}}}}}};
    const QJsonObject asset {{u"id"_s, u"asset"_s}, {u"domain"_s, hosts.asset}, {u"status"_s, u"connected"_s},
        {u"timeZone"_s, u"Asia/Shanghai"_s}, {u"metrics"_s, QJsonObject {}}, {u"dataQuality"_s, quality()}};
    const QJsonObject unionSite {{u"id"_s, u"union"_s}, {u"domain"_s, hosts.unionSite}, {u"status"_s, u"connected"_s},
        {u"timeZone"_s, u"Asia/Shanghai"_s},
        {u"metrics"_s, QJsonObject {{u"views"_s, 10}, {u"sessions"_s, QJsonValue::Null}}}, {u"daily"_s, QJsonArray {}},
        {u"events"_s, QJsonArray {QJsonObject {{u"name"_s, u"page_view"_s}, {u"label"_s, u"Page view"_s}}}},
        {u"dataQuality"_s, quality(true)}, {u"terminals"_s, QJsonObject {}}};
    // The personal months stand newest first, so months/0 is 2026-02 and months/1 is 2020-01. The
    // end equals the end of the date range, and the edits of the period keep it so.
    const QJsonObject history {{u"start"_s, u"2020-01-01"_s}, {u"end"_s, u"2026-02-28"_s},
        {u"note"_s, u"monthly totals"_s},
        {u"sites"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"personal"_s},
                            {u"months"_s,
                                QJsonArray {QJsonObject {{u"month"_s, u"2026-02"_s},
                                                {u"metrics"_s, QJsonObject {{u"views"_s, 1200}, {u"sessions"_s, 400}}},
                                                {u"dataQuality"_s, quality()}, {u"partial"_s, true}},
                                    QJsonObject {{u"month"_s, u"2020-01"_s}, {u"metrics"_s, QJsonObject {}},
                                        {u"dataQuality"_s, quality()}}}}},
                QJsonObject {{u"id"_s, u"asset"_s}, {u"months"_s, QJsonArray {}}},
                QJsonObject {{u"id"_s, u"union"_s},
                    {u"months"_s,
                        QJsonArray {QJsonObject {{u"month"_s, u"2025-12"_s},
                            {u"metrics"_s, QJsonObject {{u"views"_s, 31}}}, {u"dataQuality"_s, quality(true)}}}}}}}};
    return {{u"schemaVersion"_s, 1}, {u"source"_s, u"ga4_api"_s}, {u"connectionStatus"_s, u"ready"_s},
        {u"dateRange"_s,
            QJsonObject {{u"start"_s, u"2026-02-01"_s}, {u"end"_s, u"2026-02-28"_s}, {u"label"_s, u"February"_s}}},
        {u"generatedAt"_s, u"2026-03-01T08:30:00.250+08:00"_s}, {u"timeZone"_s, u"Asia/Shanghai"_s},
        {u"publisher"_s, QJsonObject {{u"job"_s, u"nightly"_s}, {u"attempt"_s, 2}}},
        {u"sites"_s, QJsonArray {personal, asset, unionSite}}, {u"monthlyHistory"_s, history}};
}

QByteArray validMin(const SiteHosts &hosts)
{
    return toDocument(validMinObject(hosts));
}

// 63 months from 2020-01 end at 2025-03, the month of the end date. There are no long texts here.
QByteArray typical(const SiteHosts &hosts, quint32 seed)
{
    return generated(hosts, seed, {.end = QDate(2025, 3, 31), .days = 90, .pages = 500, .rows = 200, .months = 63});
}

// 1200 months from 2020-01 end at 2119-12, which is why the end date lies so far ahead. One in 500
// of 10,000 entries is long, so each list has 20 long texts, the first of them made of families.
QByteArray worst(const SiteHosts &hosts, quint32 seed)
{
    return generated(hosts, seed,
        {.end = QDate(2119, 12, 31), .days = 90, .pages = 10'000, .rows = 10'000, .months = 1200, .longEvery = 500});
}

QList<Mutation> mutations(const SiteHosts &hosts)
{
    // In validMin the sites are personal (0), asset (1) and union (2); so are the
    // history's. The period is 2026-02-01 … 2026-02-28.
    const QJsonObject base = validMinObject(hosts);
    QList<Mutation> table;
    // Edits a fresh copy of the base and serialises it at once, so edits never pile up from one
    // entry to the next. An absent rule marks a variant that should still be accepted.
    const auto add = [&](const char *name, std::optional<QString> rule, const auto &edit) {
        QJsonObject document = base;
        edit(document);
        table.append({QString::fromUtf8(name), std::move(rule), toDocument(document)});
    };
    // The path and value are captured by copy, because the returned edit runs after these
    // parameters are gone.
    const auto set = [](const QString &path, const QJsonValue &value) {
        return [path, value](QJsonObject &document) { setAt(document, path, value); };
    };
    const auto remove = [](const QString &path) { return [path](QJsonObject &document) { removeAt(document, path); }; };
    // A new period; the daily rows of February go, since they may fall outside it.
    const auto period = [](const QString &start, const QString &end) {
        // The end of the history moves along with the end of the period; otherwise a variant aimed
        // at the period would also run into H2.
        return [start, end](QJsonObject &document) {
            setAt(document, u"sites/0/daily"_s, QJsonArray {});
            setAt(document, u"dateRange/start"_s, start);
            setAt(document, u"dateRange/end"_s, end);
            setAt(document, u"monthlyHistory/end"_s, end);
        };
    };
    // left(8) keeps the year and month with the dash: "2119-12-31" gives the start "2119-12-01".
    // The period is thus the last month, and the end leaves room for the months that are filled
    // in.
    const auto withMonths = [](const QString &end, int count) {
        return [end, count](QJsonObject &document) {
            setAt(document, u"sites/0/daily"_s, QJsonArray {});
            setAt(document, u"dateRange/start"_s, QString(end.left(8) + u"01"_s));
            setAt(document, u"dateRange/end"_s, end);
            setAt(document, u"monthlyHistory/end"_s, end);
            for (int site = 0; site < 3; ++site)
                setAt(
                    document, u"monthlyHistory/sites/"_s + QString::number(site) + u"/months"_s, monthsFrom2020(count));
        };
    };
    const auto rows = [](qsizetype count, const QJsonObject &row) { return repeatedRows(count, row); };
    const QJsonObject page {{u"path"_s, u"/en/blog/"_s}, {u"title"_s, u"Blog"_s}, {u"views"_s, 1}};
    const QJsonObject count {{u"label"_s, u"Direct"_s}, {u"value"_s, 1}};
    const QString ready = u"ready"_s;
    // This is 2^53 - 1. Up to here a double holds each integer exactly and apart from its
    // neighbours. As qint64, bound + 1 is still written out in full.
    constexpr qint64 bound = 9'007'199'254'740'991;

    // Each rule broken on its own.
    add("schema version 2", u"T1"_s, set(u"schemaVersion"_s, 2));
    add("another source", u"T2"_s, set(u"source"_s, u"ga4"_s));
    add("connection not ready", u"T3"_s, set(u"connectionStatus"_s, u"pending"_s));
    add("time zone UTC", u"T4"_s, set(u"timeZone"_s, u"UTC"_s));
    add("two sites", u"T5"_s, remove(u"sites/2"_s));
    add("two asset sites", u"T6"_s, set(u"sites/2/id"_s, u"asset"_s));
    add("start that does not exist", u"T7"_s, set(u"dateRange/start"_s, u"2026-02-30"_s));
    add("end with a short month", u"T8"_s, set(u"dateRange/end"_s, u"2026-2-28"_s));
    add("end before the start", u"T9"_s, period(u"2026-02-28"_s, u"2026-02-01"_s));
    add("domain in other letter case", u"S1"_s, set(u"sites/0/domain"_s, hosts.personal.toUpper()));
    add("site not connected", u"S2"_s, set(u"sites/2/status"_s, u"disconnected"_s));
    add("site in another time zone", u"S3"_s, set(u"sites/1/timeZone"_s, u"Asia/Tokyo"_s));
    add("rate as a percentage", u"S4"_s, set(u"sites/0/metrics/engagementRate"_s, 45.3));
    add("quality without sampled", u"S5"_s, remove(u"sites/1/dataQuality/sampled"_s));
    // The rows also repeat one date, yet the expected rule is S6, so the number of rows has to be
    // judged before the dates are compared.
    add("10,001 daily rows", u"S6"_s,
        set(u"sites/2/daily"_s, rows(10'001, QJsonObject {{u"date"_s, u"2026-02-05"_s}})));
    add("repeated date", u"S7"_s, set(u"sites/0/daily/1/date"_s, u"2026-02-03"_s));
    add("day before the start", u"S8"_s, set(u"sites/0/daily/1/date"_s, u"2026-01-31"_s));
    // The slash counts as a character too, so 4,096 families after it make 4,097. The accepted
    // counterpart below uses 4,095.
    add("path of 4,097 characters", u"S9"_s, set(u"sites/0/pages/0/path"_s, QString(u"/"_s + family().repeated(4096))));
    add("negative count", u"S10"_s, set(u"sites/0/countries/0/value"_s, -1));
    add("web without data", u"S11"_s, set(u"sites/0/terminals/web/status"_s, u"no_data"_s));
    add("history from February", u"H1"_s, set(u"monthlyHistory/start"_s, u"2020-02-01"_s));
    add("history ending elsewhere", u"H2"_s, set(u"monthlyHistory/end"_s, u"2026-02-27"_s));
    // The period ends on 2019-12-31, before the history starts on 2020-01-01. The months are
    // emptied because they would lie after the new end and break H6 as well.
    add("history ending before it starts", u"H3"_s, [&](QJsonObject &document) {
        period(u"2019-12-01"_s, u"2019-12-31"_s)(document);
        for (int site = 0; site < 3; ++site)
            setAt(document, u"monthlyHistory/sites/"_s + QString::number(site) + u"/months"_s, QJsonArray {});
    });
    add("history of two sites", u"H4"_s, remove(u"monthlyHistory/sites/1"_s));
    add("history with two personal sites", u"H5"_s, set(u"monthlyHistory/sites/2/id"_s, u"personal"_s));
    add("month before 2020", u"H6"_s, set(u"monthlyHistory/sites/0/months/1/month"_s, u"2019-12"_s));

    // The boundary pairs.
    add("period of 0 days", std::nullopt, period(u"2026-02-14"_s, u"2026-02-14"_s));
    // The length is the distance between the two dates: 30 days to the end of December, 31 for
    // January and 28 for February make 89. One day earlier makes 90 and should be refused. The
    // generated documents, with 90 days counting both ends, sit exactly at the limit.
    add("period of 89 days", std::nullopt, period(u"2025-12-01"_s, u"2026-02-28"_s));
    add("period of 90 days", u"T9"_s, period(u"2025-11-30"_s, u"2026-02-28"_s));
    add("sites union, personal, asset", std::nullopt, [](QJsonObject &document) {
        const QJsonArray sites = document.value(u"sites"_s).toArray();
        document.insert(u"sites"_s, QJsonArray {sites[2], sites[0], sites[1]});
    });
    add("path of 4,096 characters", std::nullopt,
        set(u"sites/0/pages/0/path"_s, QString(u"/"_s + family().repeated(4095))));
    add("long title", std::nullopt, set(u"sites/0/pages/0/title"_s, QString(5000, u'x')));
    add("long row name", std::nullopt, set(u"sites/0/sources/0/name"_s, QString(5000, u'x')));
    // These pairs tell the ways of counting apart. 4,096 families are 45,056 UTF-16 units, the
    // emoji take two units each, and a letter with its mark is two code points but one character.
    // A check that counts units or code points would refuse the accepted ones.
    add("label of 4,096 characters", std::nullopt, set(u"sites/2/events/0/label"_s, family().repeated(4096)));
    add("label of 4,097 characters", u"S10"_s, set(u"sites/2/events/0/label"_s, family().repeated(4097)));
    add("label of 4,096 characters outside the BMP", std::nullopt,
        set(u"sites/2/events/0/label"_s, QString(u"\U0001F600"_s).repeated(4096)));
    add("label of 4,097 characters outside the BMP", u"S10"_s,
        set(u"sites/2/events/0/label"_s, QString(u"\U0001F600"_s).repeated(4097)));
    add("path of 4,096 letters and marks", std::nullopt,
        set(u"sites/0/pages/0/path"_s, QString(u"e\u0301"_s).repeated(4096)));
    add("path of 4,097 letters and marks", u"S9"_s,
        set(u"sites/0/pages/0/path"_s, QString(u"e\u0301"_s).repeated(4097)));
    // All the pages share one path, so repeated paths are expected to pass, unlike repeated dates.
    add("10,000 pages", std::nullopt, set(u"sites/1/pages"_s, rows(10'000, page)));
    add("10,001 pages", u"S9"_s, set(u"sites/1/pages"_s, rows(10'001, page)));
    add("10,000 countries", std::nullopt, set(u"sites/1/countries"_s, rows(10'000, count)));
    add("10,001 devices", u"S10"_s, set(u"sites/1/devices"_s, rows(10'001, count)));
    add("iphone pending setup", std::nullopt,
        set(u"sites/1/terminals"_s, QJsonObject {{u"iphone"_s, QJsonObject {{u"status"_s, u"pending_setup"_s}}}}));
    add("terminal ios", u"S11"_s,
        set(u"sites/1/terminals"_s, QJsonObject {{u"ios"_s, QJsonObject {{u"status"_s, ready}}}}));
    add("app in an unknown state", u"S11"_s, set(u"sites/0/terminals/iphone/status"_s, u"paused"_s));
    add("no terminals", std::nullopt, remove(u"sites/0/terminals"_s));
    add("largest count", std::nullopt, set(u"sites/1/metrics/views"_s, bound));
    add("count past the bound", u"S4"_s, set(u"sites/1/metrics/views"_s, bound + 1));
    // The cast comes before the shift, since a plain int is too narrow for 2^60.
    add("count of 2^60", u"S4"_s, set(u"sites/1/metrics/events"_s, qint64(1) << 60));
    add("daily count past the bound", u"S8"_s, set(u"sites/0/daily/0/views"_s, bound + 1));
    add("page views past the bound", u"S9"_s, set(u"sites/0/pages/0/views"_s, bound + 1));
    add("terminal sessions below 0", u"S11"_s, set(u"sites/0/terminals/web/sessions"_s, -1));
    add("rate of 1", std::nullopt, set(u"sites/0/metrics/engagementRate"_s, 1.0));
    add("rate of 1.0000001", u"S4"_s, set(u"sites/0/metrics/engagementRate"_s, 1.0000001));
    add("negative average", u"S4"_s, set(u"sites/0/metrics/averageEngagementSeconds"_s, -0.5));
    // Both counts are set, because 10 sessions against the 250 engaged of the base would break the
    // rule already. The next variant removes the sessions, which leaves nothing to compare the 11
    // with.
    add("11 engaged of 10 sessions", u"S4"_s, [&](QJsonObject &document) {
        setAt(document, u"sites/0/metrics/sessions"_s, 10);
        setAt(document, u"sites/0/metrics/engagedSessions"_s, 11);
    });
    add("11 engaged without sessions", std::nullopt, [&](QJsonObject &document) {
        removeAt(document, u"sites/0/metrics/sessions"_s);
        setAt(document, u"sites/0/metrics/engagedSessions"_s, 11);
    });
    add("every quality flag false", std::nullopt, set(u"sites/2/dataQuality"_s, quality()));
    add("empty quality map", u"S5"_s, set(u"sites/2/dataQuality"_s, QJsonObject {}));
    add("no history", std::nullopt, remove(u"monthlyHistory"_s));
    add("month 2020-13", u"H6"_s, set(u"monthlyHistory/sites/2/months/0/month"_s, u"2020-13"_s));
    add("month after the end", u"H6"_s, set(u"monthlyHistory/sites/2/months/0/month"_s, u"2026-03"_s));
    add("repeated month", u"H6"_s, set(u"monthlyHistory/sites/0/months/1/month"_s, u"2026-02"_s));
    add("month with invalid metrics", u"H6"_s, set(u"monthlyHistory/sites/2/months/0/metrics/views"_s, -1));
    add("month without quality flags", u"H6"_s, set(u"monthlyHistory/sites/2/months/0/dataQuality"_s, QJsonObject {}));
    // A piece of a date may carry a sign ("+999" is the year 999), so dates are judged by
    // the days they name, never by their texts.
    const auto signedPeriod = [&](const QString &row) {
        return [&, row](QJsonObject &document) {
            // The history is removed last. The period edit writes monthlyHistory/end, and on a
            // document without a history it would create that object again.
            period(u"+999-12-15"_s, u"1000-01-10"_s)(document);
            setAt(document, u"sites/0/daily"_s, QJsonArray {QJsonObject {{u"date"_s, row}}});
            removeAt(document, u"monthlyHistory"_s);
        };
    };
    add("day before a start written with a sign", u"S8"_s, signedPeriod(u"0999-06-01"_s));
    add("day after a start written with a sign", std::nullopt, signedPeriod(u"0999-12-20"_s));
    // As text, "2026-+2-10" sorts before "2026-02-01" although the day lies inside the period. The
    // next case is the reverse: "2026-+3-01" sorts before the end but names the day after
    // February.
    add("day inside the period written with a sign", std::nullopt, set(u"sites/0/daily/1/date"_s, u"2026-+2-10"_s));
    add("day after the end written with a sign", u"S8"_s, set(u"sites/0/daily/1/date"_s, u"2026-+3-01"_s));
    add("repeated date written with a sign", u"S7"_s, set(u"sites/0/daily/1/date"_s, u"2026-+2-03"_s));
    add("month written with a sign", std::nullopt, set(u"monthlyHistory/sites/0/months/1/month"_s, u"2026-+1"_s));
    add("month after the end written with a sign", u"H6"_s,
        set(u"monthlyHistory/sites/2/months/0/month"_s, u"2026-+3"_s));
    add("repeated month written with a sign", u"H6"_s, set(u"monthlyHistory/sites/0/months/1/month"_s, u"2026-+2"_s));
    // Start and end of the history are the same day, 2020-01-01, though their texts differ and the
    // end sorts first. The old months are cleared because 2026-02 would lie after the end; one
    // site then gets 2020-01, the single month that fits.
    add("history ending on its first day written with a sign", std::nullopt, [&](QJsonObject &document) {
        period(u"2019-12-15"_s, u"2020-+1-01"_s)(document);
        for (int site = 0; site < 3; ++site)
            setAt(document, u"monthlyHistory/sites/"_s + QString::number(site) + u"/months"_s, QJsonArray {});
        setAt(document, u"monthlyHistory/sites/0/months"_s,
            QJsonArray {QJsonObject {
                {u"month"_s, u"2020-01"_s}, {u"metrics"_s, QJsonObject {}}, {u"dataQuality"_s, quality()}}});
    });
    add("1,200 months per site", std::nullopt, withMonths(u"2119-12-31"_s, 1200));
    // The end moves on to 2120-01 together with the count, so the extra month lies within the
    // history and the number of months is what breaks H6.
    add("1,201 months per site", u"H6"_s, withMonths(u"2120-01-31"_s, 1201));
    return table;
}

} // namespace nvl::snapshots
