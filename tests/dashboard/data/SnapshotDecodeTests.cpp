/*
 * Tests how the bytes of a document become a snapshot or are refused. Most cases start from the
 * small valid-min document, change one place through edited() or withLiteral(), and sort the
 * result with outcomeOf(). Where the broken rule matters, the tests also call decodeLayout() and
 * firstFailingRule() themselves, because the outcome alone does not say which rule failed. The
 * remaining tests check the generated documents, the values read from valid-min, and input of
 * extreme size or depth.
 */
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DashboardTables.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/data/SnapshotValidation.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using Snapshot = DesktopDashboardSnapshot;

namespace {

// Filled by position as asset, union, personal, which is not the order the sites have in the
// document.
snapshots::SiteHosts decodeHosts()
{
    return {assetWebsiteHost(), unionWebsiteHost(), websiteHost()};
}

// Malformed means the document was read but broke a rule; unreadable means the JSON, or the type
// or presence of a value, stopped the reader earlier.
enum class Outcome { accepted, malformed, unreadable };

const char *name(Outcome outcome)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // outcome without a name here.
    switch (outcome) {
    case Outcome::accepted:
        return "accepted";
    case Outcome::malformed:
        return "malformed";
    case Outcome::unreadable:
        return "unreadable";
    }
    return "?";
}

// What decode makes of `bytes`; every error other than the two it may throw fails the test.
Outcome outcomeOf(const QByteArray &bytes, std::string *problem = nullptr)
{
    try {
        Snapshot::decode(bytes);
        return Outcome::accepted;
    } catch (const Snapshot::InvalidSnapshot &) {
        return Outcome::malformed;
    } catch (const json::JsonError &error) {
        // The message is handed over only for unreadable input. For the other two outcomes the
        // caller's string keeps what it held before.
        if (problem)
            *problem = error.what();
        return Outcome::unreadable;
    }
}

// valid-min changed by `edit`.
QByteArray edited(const std::function<void(QJsonObject &)> &edit)
{
    // The object is built anew on each call, so one test's edit cannot reach another's document.
    QJsonObject document = snapshots::validMinObject(decodeHosts());
    edit(document);
    return snapshots::toDocument(document);
}

// valid-min with the value at `path` written as the literal text `literal`.
QByteArray withLiteral(const QString &path, const QByteArray &literal)
{
    // A QJsonObject cannot carry every token the tests need, such as 1e400 or an exact
    // 9223372036854775808. A marker string is therefore stored first and replaced in the finished
    // bytes together with its quotes: "@literal@" with the literal null becomes a bare null. A
    // literal meant as a JSON string must bring its own quotes.
    QByteArray bytes = edited([&](QJsonObject &document) { snapshots::setAt(document, path, u"@literal@"_s); });
    return bytes.replace("\"@literal@\"", literal);
}

} // namespace

TEST(SnapshotDecode, AcceptsTheGeneratedDocuments)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } documents[] = {
        {"valid-min", snapshots::validMin(decodeHosts())},
        {"typical", snapshots::typical(decodeHosts())},
        {"worst", snapshots::worst(decodeHosts())},
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document.name);
        // Reading and judging are called separately here so that a failure names the rule; the
        // decode call below covers the whole path.
        EXPECT_EQ(firstFailingRule(decodeLayout(document.bytes)), std::nullopt);
        EXPECT_NO_THROW(Snapshot::decode(document.bytes));
    }
}

TEST(SnapshotDecode, GeneratedDocumentsHaveTheirSizes)
{
    const Snapshot typical = Snapshot::decode(snapshots::typical(decodeHosts()));
    // An assertion, because a wrong count should end the test before the lists are looked into.
    ASSERT_EQ(typical.sites.size(), 3);
    for (const Snapshot::Site &site : typical.sites) {
        EXPECT_EQ(site.pages->size(), 500);
        EXPECT_EQ(site.events->size(), 200);
        // An upper bound only, as a site may lack some of the days in the range.
        EXPECT_LE(site.daily->size(), 90);
    }
    EXPECT_EQ(typical.monthlyHistory->sites[0].months.size(), 63);
    // The difference leaves out one end: 89 days between start and end make a range of 90 days,
    // which matches the limit on daily rows above.
    EXPECT_EQ(utcCalendar().daysBetween(*day(typical.dateRange.start), *day(typical.dateRange.end)), 89);

    const Snapshot worst = Snapshot::decode(snapshots::worst(decodeHosts()));
    for (const Snapshot::Site &site : worst.sites) {
        // The loop runs over pointers to optional lists, so the star reaches the optional and the
        // arrow reaches the list inside it.
        for (const auto *rows : {&site.sources, &site.countries, &site.devices, &site.languages, &site.events})
            EXPECT_EQ((*rows)->size(), 10'000);
        EXPECT_EQ(site.pages->size(), 10'000);
        // Some paths need their characters counted: more UTF-16 units than the limit, and
        // some of them more code points too.
        EXPECT_TRUE(std::any_of(site.pages->cbegin(), site.pages->cend(),
            [](const Snapshot::Site::Page &page) { return page.path.size() > 4096; }));
        // A character outside the basic plane takes two UTF-16 units but is one code point, so
        // 4,097 of them give a size() of 8,194 and a toUcs4() length of 4,097. The document still
        // decodes, so exceeding 4096 code points does not by itself break a rule.
        EXPECT_TRUE(std::any_of(site.languages->cbegin(), site.languages->cend(),
            [](const DesktopDashboardCountRow &row) { return row.label.toUcs4().size() > 4096; }));
    }
    for (const Snapshot::History::Platform &platform : worst.monthlyHistory->sites)
        EXPECT_EQ(platform.months.size(), 1200);
    // The same seed gives the same document.
    EXPECT_EQ(snapshots::typical(decodeHosts()), snapshots::typical(decodeHosts()));
    // Without this check, a generator that ignored its seed would still pass the line above.
    EXPECT_NE(snapshots::typical(decodeHosts(), 1), snapshots::typical(decodeHosts(), 2));
}

TEST(SnapshotDecode, ReadsValidMinAsWritten)
{
    const Snapshot snapshot = Snapshot::decode(snapshots::validMin(decodeHosts()));
    EXPECT_EQ(snapshot.schemaVersion, 1);
    EXPECT_EQ(snapshot.dateRange, (Snapshot::Range {u"2026-02-01"_s, u"2026-02-28"_s}));
    // The 250 milliseconds show that the fraction of a second survives the reading.
    EXPECT_EQ(snapshot.generatedAt, QDateTime(QDate(2026, 3, 1), QTime(0, 30, 0, 250), Qt::UTC));
    ASSERT_EQ(snapshot.sites.size(), 3);
    // The document's order, not the site order.
    EXPECT_EQ(snapshot.sites[0].id, u"personal"_s);
    EXPECT_EQ(snapshot.sites[1].id, u"asset"_s);
    EXPECT_EQ(snapshot.sites[2].id, u"union"_s);

    const Snapshot::Site &personal = snapshot.sites[0];
    EXPECT_EQ(personal.domain, websiteHost());
    // The values follow the member order of Metrics, so reordering that struct means reordering
    // them here and in the other positional comparisons.
    EXPECT_EQ(personal.metrics, (Snapshot::Metrics {1200, 310, 400, 2600, 250, 0.625, 41.5}));
    EXPECT_EQ(
        personal.daily, (QList<Snapshot::Site::Day> {{u"2026-02-03"_s, 12, 30}, {u"2026-02-10"_s, std::nullopt, 20}}));
    EXPECT_EQ(personal.pages->at(1), (Snapshot::Site::Page {u"/"_s, u"研究与思想"_s, std::nullopt}));
    // "value": null and a missing value are both absent, never 0; so is a null name.
    EXPECT_EQ(personal.sources,
        (QList<DesktopDashboardCountRow> {{u"organic"_s, u"Organic search"_s, 120},
            {std::nullopt, u"Referral"_s, std::nullopt}, {std::nullopt, u"Direct"_s, std::nullopt}}));
    EXPECT_EQ(personal.devices, std::nullopt);
    EXPECT_EQ(personal.events, std::nullopt);
    EXPECT_EQ(personal.dataQuality.size(), 5);
    // value() returns false for a key that is not in the map, so true proves that this member was
    // really read.
    EXPECT_EQ(personal.dataQuality.value(u"thresholdingReviewed"_s), true);
    ASSERT_TRUE(personal.terminals);
    // A missing key would give a default record here, not an error; the status text shows that the
    // entry exists.
    EXPECT_EQ(personal.terminals->value(u"web"_s), (Snapshot::Site::TerminalData {u"ready"_s, 380, 1100}));
    EXPECT_EQ(personal.terminals->value(u"iphone"_s),
        (Snapshot::Site::TerminalData {u"pending_setup"_s, std::nullopt, std::nullopt}));

    // An empty "metrics" object is a record with every value absent.
    EXPECT_EQ(snapshot.sites[1].metrics, Snapshot::Metrics {});
    EXPECT_EQ(snapshot.sites[1].daily, std::nullopt);
    EXPECT_EQ(snapshot.sites[1].terminals, std::nullopt);
    // "daily": [] is an empty list, not an absent one; so is "terminals": {}.
    EXPECT_EQ(snapshot.sites[2].daily, QList<Snapshot::Site::Day> {});
    EXPECT_EQ(snapshot.sites[2].terminals, (QMap<QString, Snapshot::Site::TerminalData> {}));
    // Only views is named, so the comparison also requires the other metrics to be absent.
    EXPECT_EQ(snapshot.sites[2].metrics, (Snapshot::Metrics {.views = 10}));

    ASSERT_TRUE(snapshot.monthlyHistory);
    EXPECT_EQ(snapshot.monthlyHistory->end, u"2026-02-28"_s);
    EXPECT_EQ(snapshot.monthlyHistory->sites[0].months[0].month, u"2026-02"_s);
    EXPECT_EQ(snapshot.monthlyHistory->sites[1].months, QList<Snapshot::History::Platform::Record> {});
}

// Runs each prepared mutation through both the rule check and decode, then makes sure that
// together they cover the full set of rules.
TEST(SnapshotDecode, EveryChangeFailsOnItsOwnRule)
{
    const QList<snapshots::Mutation> mutations = snapshots::mutations(decodeHosts());
    QSet<QString> rulesBroken;
    for (const snapshots::Mutation &mutation : mutations) {
        SCOPED_TRACE(mutation.name.toStdString());
        // A mutation without a rule is a change that must leave the document valid. For the
        // others, the first failure has to be the named rule, so a mutation that also trips an
        // earlier rule fails here.
        EXPECT_EQ(firstFailingRule(decodeLayout(mutation.document)), mutation.rule);
        EXPECT_EQ(name(outcomeOf(mutation.document)), name(mutation.rule ? Outcome::malformed : Outcome::accepted));
        if (mutation.rule)
            rulesBroken.insert(*mutation.rule);
    }
    // Expects T1 to T9, S1 to S11 and H1 to H6, 26 names in all. A new rule needs its bound raised
    // here as well as a mutation that breaks it.
    QSet<QString> everyRule;
    for (int rule = 1; rule <= 9; ++rule)
        everyRule.insert(u"T"_s + QString::number(rule));
    for (int rule = 1; rule <= 11; ++rule)
        everyRule.insert(u"S"_s + QString::number(rule));
    for (int rule = 1; rule <= 6; ++rule)
        everyRule.insert(u"H"_s + QString::number(rule));
    // Comparing the sets catches both directions: a rule that no mutation breaks, and a mutation
    // naming a rule outside these ranges.
    EXPECT_EQ(rulesBroken, everyRule);
}

TEST(SnapshotDecode, ReadsGeneratedAtOnlyAsAnInternetDateTime)
{
    struct Case
    {
        QByteArray literal;
        Outcome outcome;
        QDateTime read;
    };
    // Accepted times are compared in UTC: 08:30 at +08:00 is 00:30, and 00:30 at -05:30 is 06:00.
    // A string in the wrong form passes the reader and breaks a rule, so it is malformed; a number
    // or null is not a string at all and is unreadable.
    const Case cases[] = {
        {R"("2026-03-01T08:30:00.250+08:00")", Outcome::accepted,
            QDateTime(QDate(2026, 3, 1), QTime(0, 30, 0, 250), Qt::UTC)},
        {R"("2026-03-01T00:30:00Z")", Outcome::accepted, QDateTime(QDate(2026, 3, 1), QTime(0, 30), Qt::UTC)},
        {R"("2026-03-01T00:30:00-05:30")", Outcome::accepted, QDateTime(QDate(2026, 3, 1), QTime(6, 0), Qt::UTC)},
        {R"("2026-03-01 00:30:00Z")", Outcome::malformed, {}},
        {R"("2026-03-01")", Outcome::malformed, {}},
        {R"("2026-03-01T00:30:00")", Outcome::malformed, {}},
        {R"("2026-03-01T00:30:00+24:00")", Outcome::malformed, {}},
        {R"("")", Outcome::malformed, {}},
        {"1772325000", Outcome::unreadable, {}},
        {"null", Outcome::unreadable, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.literal.toStdString());
        const QByteArray bytes = withLiteral(u"generatedAt"_s, c.literal);
        EXPECT_STREQ(name(outcomeOf(bytes)), name(c.outcome));
        // Refused cases leave the expected time unset, and decoding them again would throw, so the
        // value is compared only after acceptance.
        if (c.outcome == Outcome::accepted) {
            EXPECT_EQ(Snapshot::decode(bytes).generatedAt, c.read);
        }
    }
}

TEST(SnapshotDecode, KeepsAbsentApartFromEmptyAndZero)
{
    // edited() runs the inner lambda before it returns, so holding the path by reference is
    // enough.
    const auto removed = [](const QString &path) {
        return edited([&](QJsonObject &document) { snapshots::removeAt(document, path); });
    };
    const auto nulled = [](const QString &path) { return withLiteral(path, "null"); };

    EXPECT_EQ(Snapshot::decode(removed(u"monthlyHistory"_s)).monthlyHistory, std::nullopt);
    EXPECT_EQ(Snapshot::decode(nulled(u"monthlyHistory"_s)).monthlyHistory, std::nullopt);
    // In valid-min this list is present but empty, so the absent result comes from removing the
    // key and not from the list having no rows.
    EXPECT_EQ(Snapshot::decode(removed(u"sites/2/daily"_s)).sites[2].daily, std::nullopt);
    EXPECT_EQ(Snapshot::decode(nulled(u"sites/2/daily"_s)).sites[2].daily, std::nullopt);
    // The same row holds 120 in valid-min. Removing its value must leave the row in the list with
    // an absent count, not drop the row or read 0.
    EXPECT_EQ(Snapshot::decode(removed(u"sites/0/sources/0/value"_s)).sites[0].sources->at(0).value, std::nullopt);
    EXPECT_EQ(Snapshot::decode(nulled(u"sites/0/metrics/views"_s)).sites[0].metrics.views, std::nullopt);
    EXPECT_EQ(Snapshot::decode(nulled(u"sites/0/terminals"_s)).sites[0].terminals, std::nullopt);
}

// Checks that faults of form are reported as unreadable, with a message that starts with the place
// of the fault.
TEST(SnapshotDecode, RefusesDocumentsOutsideTheLayout)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *problem; // the start of the reader's message
    };
    // Paths are given with slashes but reported with brackets and dots: "sites/0/daily/0/views"
    // comes back as "sites[0].daily[0].views". An array at the top level has no path to report.
    // The value 9223372036854775808 is one more than a signed 64-bit integer holds, 1e400 is
    // beyond the range of a double, and the bytes ff and fe never occur in UTF-8.
    const Case cases[] = {
        {"required key null", withLiteral(u"source"_s, "null"), "source: required value is missing"},
        {"required key missing",
            edited([](QJsonObject &document) { snapshots::removeAt(document, u"sites/1/dataQuality"_s); }),
            "sites[1].dataQuality: required value is missing"},
        {"required row key null", withLiteral(u"sites/0/sources/1/label"_s, "null"),
            "sites[0].sources[1].label: required value is missing"},
        {"history sites missing",
            edited([](QJsonObject &document) { snapshots::removeAt(document, u"monthlyHistory/sites"_s); }),
            "monthlyHistory.sites: required value is missing"},
        {"number as text", withLiteral(u"sites/0/domain"_s, "42"), "sites[0].domain: expected a string"},
        {"text as number", withLiteral(u"sites/0/metrics/views"_s, R"("1200")"),
            "sites[0].metrics.views: expected an integer"},
        {"text as a real", withLiteral(u"sites/0/metrics/engagementRate"_s, R"("0.5")"),
            "sites[0].metrics.engagementRate: expected a number"},
        {"fraction as integer", withLiteral(u"sites/0/daily/0/views"_s, "1.5"),
            "sites[0].daily[0].views: expected an integer, found a number with a fraction"},
        {"integer of 2^63", withLiteral(u"sites/0/metrics/views"_s, "9223372036854775808"),
            "sites[0].metrics.views: integer is out of range"},
        {"quality member not a boolean", withLiteral(u"sites/0/dataQuality/thresholdingReviewed"_s, "1"),
            "sites[0].dataQuality.thresholdingReviewed: expected a boolean"},
        {"quality member null", withLiteral(u"monthlyHistory/sites/0/months/0/dataQuality/sampled"_s, "null"),
            "monthlyHistory.sites[0].months[0].dataQuality.sampled: expected a boolean"},
        {"terminal not an object", withLiteral(u"sites/0/terminals/iphone"_s, R"("ready")"),
            "sites[0].terminals.iphone: expected an object"},
        {"site not an object", withLiteral(u"sites/1"_s, "[]"), "sites[1]: expected an object"},
        {"sites an object", withLiteral(u"sites"_s, "{}"), "sites: expected an array"},
        {"metrics an array", withLiteral(u"sites/2/metrics"_s, "[]"), "sites[2].metrics: expected an object"},
        {"top level an array", "[" + snapshots::validMin(decodeHosts()) + "]", "expected an object"},
        {"not JSON", "{\"schemaVersion\":1,", "invalid JSON"},
        {"empty", "", "invalid JSON"},
        {"not UTF-8", "{\"source\":\"ga4\xff\xfe\"}", "invalid JSON"},
        {"infinite real", withLiteral(u"sites/0/metrics/averageEngagementSeconds"_s, "1e400"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a case which sets no message cannot pass on the
        // previous one.
        std::string problem;
        EXPECT_STREQ(name(outcomeOf(c.bytes, &problem)), "unreadable");
        // Only the start is compared, which leaves the rest of the reader's wording free to
        // change; the full message is printed on failure.
        EXPECT_EQ(problem.substr(0, std::strlen(c.problem)), c.problem) << problem;
    }
}

TEST(SnapshotDecode, JudgesIntegersThatFitSixtyFourBitsByTheRules)
{
    // The limit lies between 2^53 - 1, which is accepted, and 2^53, which breaks S4. The last
    // value, 2^63 - 1, is the largest that fits the type, so it still reaches the rules, while
    // 2^63 in the test above stops in the reader.
    const struct
    {
        QByteArray literal;
        std::optional<QString> rule;
    } cases[] = {
        {"9007199254740991", std::nullopt},
        {"9007199254740992", u"S4"_s},
        {"1152921504606846976", u"S4"_s}, // 2^60
        {"-1", u"S4"_s},
        {"9223372036854775807", u"S4"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.literal.toStdString());
        const QByteArray bytes = withLiteral(u"sites/2/metrics/views"_s, c.literal);
        // decodeLayout() has to take the value without throwing for a rule to be judged, so this
        // line also shows that the reader let it through.
        EXPECT_EQ(firstFailingRule(decodeLayout(bytes)), c.rule);
        EXPECT_STREQ(name(outcomeOf(bytes)), name(c.rule ? Outcome::malformed : Outcome::accepted));
    }
}

TEST(SnapshotDecode, RefusesHugeAndDeepDocumentsWithoutCrashing)
{
    // One string of 64 MiB where a number belongs.
    QByteArray huge = R"({"schemaVersion":")";
    // The text is valid JSON with the wrong type, so the reader must get past all 64 MiB before it
    // can refuse the value.
    huge.append(QByteArray(64 * 1024 * 1024, 'a'));
    huge.append(R"("})");
    std::string problem;
    EXPECT_STREQ(name(outcomeOf(huge, &problem)), "unreadable");
    // The whole message is compared, which shows that it names the type found and does not quote
    // the huge string.
    EXPECT_EQ(problem, "schemaVersion: expected an integer, found a string");

    // Nesting far deeper than the reader allows.
    const QByteArray deep
        = R"({"schemaVersion":1,"source":)" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}";
    // The brackets balance, so the depth of 100,000 is not a syntax error, and a reader without a
    // depth limit that recursed once per level could exhaust the stack. Only the outcome is
    // checked, not which refusal came first.
    EXPECT_STREQ(name(outcomeOf(deep)), "unreadable");
}
