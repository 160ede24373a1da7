/*
 * Turns the bytes of a document into a snapshot in two stages: decodeLayout() reads the members by
 * type, then decode() applies the validity test to the whole. Small readers each take one JSON
 * object, and the helpers for members and lists nest them from the document down to a single row.
 * The first fault ends the reading by an exception, which gathers its path on the way up, so no
 * half-filled snapshot gets out.
 */
#include "dashboard/data/DesktopDashboardSnapshot.h"

#include "dashboard/data/SnapshotValidation.h"
#include "library/Site.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using json::JsonError;
using json::Object;
using Snapshot = DesktopDashboardSnapshot;

// The readers below keep every json::Object without a path of its own, so that a
// document without fault builds no path texts (the largest has some 200,000 rows). A
// failure gets its place put in front of its path while the error unwinds.
QString joinPath(const QString &head, const QString &tail)
{
    if (tail.isEmpty())
        return head;
    // An index joins without a dot. A fault at "views" in the second site's metrics grows to
    // "metrics.views", then "[1].metrics.views", then "sites[1].metrics.views".
    if (tail.startsWith(u'['))
        return head + tail;
    return head + u'.' + tail;
}

// Adds the key only when a JsonError passes through; other exceptions, such as InvalidSnapshot, go
// on unchanged. The problem stays the same while the path grows by one step.
template<typename Read> auto inMember(const QString &key, Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonError &error) {
        throw JsonError(joinPath(key, error.path()), error.problem());
    }
}

template<typename Read> auto inElement(qsizetype index, Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonError &error) {
        throw JsonError(joinPath(u'[' + QString::number(index) + u']', error.path()), error.problem());
    }
}

// A required object member, read by `read`.
template<typename Read> auto objectMember(const Object &object, const QString &key, Read &&read)
{
    // Taken outside inMember(), so the key is not put in front of a fault that value() itself
    // reports.
    const QJsonValue value = object.value(key);
    return inMember(key, [&] { return read(Object(value)); });
}

// An optional array member whose elements are objects, each read by `read`; missing and
// null are absent, [] is an empty list.
template<typename Read>
auto optionalList(const Object &object, const QString &key, Read &&read)
    -> std::optional<QList<decltype(read(std::declval<Object>()))>>
{
    using Row = decltype(read(std::declval<Object>()));
    if (!object.has(key))
        return std::nullopt;
    const QJsonValue value = object.value(key);
    // The value is taken as an array inside inMember(), so a value of another type is reported
    // under this key.
    return inMember(key, [&] {
        const QJsonArray array = json::Array(value).raw();
        QList<Row> rows;
        rows.reserve(array.size());
        for (qsizetype index = 0; index < array.size(); ++index)
            rows.append(inElement(index, [&] { return read(Object(array.at(index))); }));
        return rows;
    });
}

// value() is called for its exception alone: without it, a missing list would leave an empty
// optional to be dereferenced.
template<typename Read> auto requiredList(const Object &object, const QString &key, Read &&read)
{
    // A required list is present and not null, so the optional reader has a value.
    object.value(key);
    return *optionalList(object, key, read);
}

// A map of booleans: every member must be a boolean.
QMap<QString, bool> booleans(const Object &object)
{
    // Any key is kept, known or not. toBoolean() is given the key itself, so no inMember() is
    // needed around it.
    QMap<QString, bool> flags;
    const QJsonObject &raw = object.raw();
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        flags.insert(it.key(), json::toBoolean(it.value(), it.key()));
    return flags;
}

Snapshot::Range range(const Object &object)
{
    return {object.string(u"start"_s), object.string(u"end"_s)};
}

// The values fill the fields by position, and the first five share one type: a swapped pair would
// still compile and put, say, sessions under events. The order must follow the declaration of
// Metrics.
Snapshot::Metrics metrics(const Object &object)
{
    return {object.optionalInteger64(u"views"_s), object.optionalInteger64(u"activeUsers"_s),
        object.optionalInteger64(u"sessions"_s), object.optionalInteger64(u"events"_s),
        object.optionalInteger64(u"engagedSessions"_s), object.optionalNumber(u"engagementRate"_s),
        object.optionalNumber(u"averageEngagementSeconds"_s)};
}

Snapshot::Site::Day dayRow(const Object &object)
{
    return {object.string(u"date"_s), object.optionalInteger64(u"sessions"_s), object.optionalInteger64(u"views"_s)};
}

Snapshot::Site::Page page(const Object &object)
{
    return {object.string(u"path"_s), object.string(u"title"_s), object.optionalInteger64(u"views"_s)};
}

DesktopDashboardCountRow countRow(const Object &object)
{
    return {object.optionalString(u"name"_s), object.string(u"label"_s), object.optionalInteger64(u"value"_s)};
}

Snapshot::Site::TerminalData terminal(const Object &object)
{
    return {object.string(u"status"_s), object.optionalInteger64(u"sessions"_s), object.optionalInteger64(u"views"_s)};
}

// Each member's key becomes the map's key and a step of the error path, as in
// "terminals.web.status". Keys are not compared with the known platforms here.
QMap<QString, Snapshot::Site::TerminalData> terminals(const Object &object)
{
    QMap<QString, Snapshot::Site::TerminalData> map;
    const QJsonObject &raw = object.raw();
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it) {
        const QString key = it.key();
        map.insert(key, inMember(key, [&] { return terminal(Object(it.value())); }));
    }
    return map;
}

// The metrics and quality objects must be present, though each number in the metrics may be
// absent. A missing list leaves its field absent, while [] gives an empty list.
Snapshot::Site site(const Object &object)
{
    Snapshot::Site site;
    site.id = object.string(u"id"_s);
    site.domain = object.string(u"domain"_s);
    site.status = object.string(u"status"_s);
    site.timeZone = object.string(u"timeZone"_s);
    site.metrics = objectMember(object, u"metrics"_s, metrics);
    site.daily = optionalList(object, u"daily"_s, dayRow);
    site.pages = optionalList(object, u"pages"_s, page);
    site.sources = optionalList(object, u"sources"_s, countRow);
    site.countries = optionalList(object, u"countries"_s, countRow);
    site.devices = optionalList(object, u"devices"_s, countRow);
    site.languages = optionalList(object, u"languages"_s, countRow);
    site.events = optionalList(object, u"events"_s, countRow);
    site.dataQuality = objectMember(object, u"dataQuality"_s, booleans);
    // objectMember() demands its member, so a missing or null one has to be passed over first.
    if (object.has(u"terminals"_s))
        site.terminals = objectMember(object, u"terminals"_s, terminals);
    return site;
}

Snapshot::History::Platform::Record monthRecord(const Object &object)
{
    Snapshot::History::Platform::Record record;
    record.month = object.string(u"month"_s);
    record.metrics = objectMember(object, u"metrics"_s, metrics);
    record.dataQuality = objectMember(object, u"dataQuality"_s, booleans);
    return record;
}

Snapshot::History::Platform platform(const Object &object)
{
    Snapshot::History::Platform platform;
    platform.id = object.string(u"id"_s);
    platform.months = requiredList(object, u"months"_s, monthRecord);
    return platform;
}

// Start and end are taken as plain texts; nothing here compares them with the reporting period.
Snapshot::History history(const Object &object)
{
    Snapshot::History history;
    history.start = object.string(u"start"_s);
    history.end = object.string(u"end"_s);
    history.sites = requiredList(object, u"sites"_s, platform);
    return history;
}

// The one reader of internet date-times; a text it cannot read makes the document
// unusable, a value that is not text makes it unreadable.
QDateTime instant(const Object &object, const QString &key)
{
    const std::optional<QDateTime> read = siteDate(object.string(key));
    if (!read)
        throw Snapshot::InvalidSnapshot();
    return *read;
}

} // namespace

const char *DesktopDashboardSnapshot::InvalidSnapshot::what() const noexcept
{
    return "malformed";
}

const QStringList &DesktopDashboardSnapshot::siteOrder()
{
    static const QStringList order {u"asset"_s, u"union"_s, u"personal"_s};
    return order;
}

const QStringList &DesktopDashboardSnapshot::languageOrder()
{
    static const QStringList order {u"zh"_s, u"en"_s, u"ja"_s, u"ko"_s, u"th"_s, u"vi"_s, u"id"_s, u"other"_s};
    return order;
}

// Reads the layout without the validity test, so its result may still break a rule: a site id
// given twice passes here. It throws InvalidSnapshot itself only for an unreadable "generatedAt".
DesktopDashboardSnapshot decodeLayout(const QByteArray &bytes)
{
    const Object document(json::parse(bytes));
    DesktopDashboardSnapshot snapshot;
    snapshot.schemaVersion = document.integer64(u"schemaVersion"_s);
    snapshot.source = document.string(u"source"_s);
    snapshot.connectionStatus = document.string(u"connectionStatus"_s);
    snapshot.dateRange = objectMember(document, u"dateRange"_s, range);
    snapshot.generatedAt = instant(document, u"generatedAt"_s);
    snapshot.timeZone = document.string(u"timeZone"_s);
    snapshot.sites = requiredList(document, u"sites"_s, site);
    if (document.has(u"monthlyHistory"_s))
        snapshot.monthlyHistory = objectMember(document, u"monthlyHistory"_s, history);
    return snapshot;
}

DesktopDashboardSnapshot DesktopDashboardSnapshot::decode(const QByteArray &bytes)
{
    // A missing key or a wrong type leaves as a JsonError before the test is run; only a fully
    // read document reaches isValid().
    DesktopDashboardSnapshot snapshot = decodeLayout(bytes);
    if (!snapshot.isValid())
        throw InvalidSnapshot();
    return snapshot;
}

} // namespace nvl
