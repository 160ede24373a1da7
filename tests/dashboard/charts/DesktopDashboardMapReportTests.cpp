/*
 * Checks how the country values of several sites are joined into the rows of one map report. Each
 * input goes from its code and name through the key rule and the aliases to a region id; inputs of
 * one id meet in one row, which holds one value per site id. Rows are ordered by total, then name,
 * then id, and those with a point and a value above 0 form the playable list, from which the
 * maximum comes. A small shared geography and its index feed mapReportOf(), and some results must
 * also equal those of plainMapReport().
 */
#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/charts/PlainMapReport.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Geography = DesktopDashboardMapGeography;
using Report = DesktopDashboardMapReport;
using Region = DesktopDashboardWorldMapRegion;
using Site = DesktopDashboardWorldMapSite;

// Square countries one degree wide along the equator, with their aliases.
const Geography &squares()
{
    // Built once and kept, so references to it stay valid between tests. The aliases are written
    // in key form, because a text is looked up by its key: "Japan" becomes "japan", which leads to
    // "JP".
    static const Geography geography = [] {
        Geography g;
        g.regions = {
            {u"AT"_s, u"AT"_s, Geography::Point {14, 47}, true},
            {u"ZM"_s, u"ZM"_s, Geography::Point {28, -14}, true},
            {u"JP"_s, u"JP"_s, Geography::Point {138, 36}, true},
            {u"SG"_s, u"SG"_s, Geography::Point {103.8, 1.3}, false},
            // Located but never projected: three numbers.
            {u"MO"_s, u"MO"_s, Geography::Point {113.5, 22.2, 0}, false},
            // Known but without a point.
            {u"AQ"_s, u"AQ"_s, std::nullopt, false},
        };
        g.aliases = {{u"at"_s, u"AT"_s}, {u"austria"_s, u"AT"_s}, {u"zm"_s, u"ZM"_s}, {u"zambia"_s, u"ZM"_s},
            {u"jp"_s, u"JP"_s}, {u"japan"_s, u"JP"_s}, {u"日本"_s, u"JP"_s}, {u"sg"_s, u"SG"_s},
            {u"singapore"_s, u"SG"_s}, {u"mo"_s, u"MO"_s}, {u"macao"_s, u"MO"_s}, {u"aq"_s, u"AQ"_s},
            {u"antarctica"_s, u"AQ"_s}};
        return g;
    }();
    return geography;
}

Report mapReportOf(const QList<Region> &regions, const QList<Site> &sites = {})
{
    static const QHash<QString, Geography::Region> byID = squares().index();
    return Report(regions, sites, squares(), byID);
}

// Uses one text as both name and code, so the order in which the two are looked up makes no
// difference; tests of that order build a Region by hand.
Region named(const QString &name, std::optional<qint64> value)
{
    return {name, name, value};
}

QStringList ids(const QList<Report::Row> &rows)
{
    QStringList result;
    for (const Report::Row &row : rows)
        result.append(row.id);
    return result;
}

using testing::plainKey;

TEST(DesktopDashboardMapGeography, KeysOfPlainAndDecomposedTextsFollowOneRule)
{
    // ASCII and ideograph-only texts skip the decomposition; each neighbour of that range
    // and each compatibility form must still give what the full rule gives.
    const QList<std::pair<QString, QString>> cases = {
        {u"United States"_s, u"unitedstates"_s},
        {u"GB-ENG"_s, u"gbeng"_s},
        {u"日本"_s, u"日本"_s},
        {u"Hong Kong 香港 SAR"_s, u"hongkong香港sar"_s},
        {u"\u3400 and \u9FFF"_s, u"\u3400and\u9FFF"_s},
        {u"ＪＡＰＡＮ"_s, u"japan"_s},
        {u"ﬁji"_s, u"fiji"_s},
        {u"İstanbul"_s, u"istanbul"_s},
        {u"Ⅻ"_s, u"xii"_s},
        {u"①②"_s, u"12"_s},
        {u"Côte d’Ivoire"_s, u"cotedivoire"_s},
        {u"日本\u3000国"_s, u"日本国"_s},
        {u"\uF900"_s, u"\u8C48"_s}, // a compatibility ideograph
        {u"㍿"_s, u"株式会社"_s},
        {u"\u2F00"_s, u"\u4E00"_s}, // a Kangxi radical
        {u"한국"_s, u""_s},
        {u"Straße"_s, u"strae"_s},
        {u"𝐀𝟏"_s, u"a1"_s},
        {u"\u4DBF\u4DC0\u9FFF\uA000"_s, u"\u4DBF\u4DC0\u9FFF"_s},
        {u""_s, u""_s},
    };
    for (const auto &[text, expected] : cases) {
        // Checked against plainKey() and then against a written-out key, so a mistake common to
        // both implementations still shows.
        EXPECT_EQ(Geography::key(text), plainKey(text)) << qPrintable(text);
        EXPECT_EQ(Geography::key(text), expected) << qPrintable(text);
        // Starts with "x" because appendKey() must add after what is there, also when the key is
        // empty, as for "한국".
        QString appended = u"x"_s;
        Geography::appendKey(text, appended);
        EXPECT_EQ(appended, u"x"_s + expected) << qPrintable(text);
    }
}

TEST(DesktopDashboardMapGeography, OnlyASCIIAndIdeographTextsSkipTheDecomposition)
{
    // The flag is true where writePlainKey() must refuse the text. The bounds are tried from both
    // sides: U+007F and U+0080, U+33FF and U+3400, U+9FFF and U+A000. One character outside is
    // enough, as in "Japan é".
    const QList<std::pair<QString, bool>> cases = {
        {u""_s, false},
        {u"US"_s, false},
        {u"(not set) \u007F"_s, false},
        {u"中国"_s, false},
        {u"\u3400\u9FFF"_s, false},
        {u"Hong Kong 香港"_s, false},
        {u"@AZ[`az{/09:"_s, false},
        {u"\u0080"_s, true},
        {u"Côte d'Ivoire"_s, true},
        {u"Côte d’Ivoire"_s, true},
        {u"ＵＳ"_s, true},
        {u"\u33FF"_s, true},
        {u"\uA000"_s, true},
        {u"\uF900"_s, true},
        {u"𠀀中"_s, true},
        {u"日本\u3000国"_s, true},
        {u"Japan é"_s, true},
        {u"ＪＡＰＡＮ"_s, true},
    };
    for (const auto &[text, decomposed] : cases) {
        // One slot more than the text has, filled with a marker. A plain key has at most one unit
        // per unit of text, so the last slot must still hold "#" after the call.
        std::vector<char16_t> out(size_t(text.size()) + 1, u'#');
        const qsizetype length = Geography::writePlainKey(text, out.data());
        // A negative length means the text needs the decomposition; 0 is a valid length, as for
        // the empty text.
        EXPECT_EQ(length < 0, decomposed) << qPrintable(text);
        if (length >= 0) {
            EXPECT_EQ(QStringView(out.data(), length), plainKey(text)) << qPrintable(text);
            EXPECT_EQ(out[size_t(text.size())], u'#') << qPrintable(text);
        }
        // Either way the key is the rule's.
        QString appended = u"x"_s;
        Geography::appendKey(text, appended);
        EXPECT_EQ(appended, u"x"_s + plainKey(text)) << qPrintable(text);
        // The decomposing path is run on plain texts too, since both paths must give the same key.
        QString decomposedKey = u"x"_s;
        Geography::appendDecomposedKey(text, decomposedKey);
        EXPECT_EQ(decomposedKey, u"x"_s + plainKey(text)) << qPrintable(text);
    }
}

// The inputs of the join tables: codes, names, aliases, full-width and compatibility
// forms, accents, unknown names, texts without a key, missing and negative values.
QList<Site> mixedSites()
{
    // This constructor copies the units, while _s literals point at static data. Equal texts in
    // two lists are therefore equal by content but not by address.
    const auto text = [](const char16_t *units) {
        // A text of its own, as each website's data gives it: never the same buffer.
        return QString(reinterpret_cast<const QChar *>(units), std::char_traits<char16_t>::length(units));
    };
    QList<Site> sites;
    const QList<QList<Region>> lists = {
        {named(text(u"Japan"), 3), named(text(u"ＡＴ"), 2), named(text(u"Zambia"), 5), named(text(u"Ünknown"), 1),
            named(text(u"にほん"), 4), Region {text(u"Somewhere"), text(u"SG"), 6}, named(text(u"Ⅻ"), 2)},
        {named(text(u"日本"), 1), named(text(u"at"), std::nullopt), named(text(u"Ünknown"), 7),
            named(text(u"にほん"), 1), named(text(u"ﬁji"), 3), named(text(u"Macao"), 9), named(text(u"xii"), 1)},
        {named(text(u"ＪＰ"), 2), named(text(u"Austria"), -1), named(text(u"Ünknown"), 0),
            named(text(u"Antarctica"), 8), named(text(u"Fiji"), 2),
            Region {text(u"Singapore"), text(u"Nowhere Land"), 1}, named(QString(), 5)},
    };
    const QStringList ids {u"asset"_s, u"union"_s, u"personal"_s};
    for (qsizetype index = 0; index < lists.size(); ++index)
        sites.append(Site {ids[index], ids[index].toUpper(), {}, lists[index]});
    return sites;
}

TEST(DesktopDashboardMapReport, GivesWhatThePlainJoinGives)
{
    static const QHash<QString, Geography::Region> byID = squares().index();
    const QList<Site> sites = mixedSites();
    // Copies of a Site share the buffers of their strings, while equal texts within mixedSites()
    // have separate ones, so repeats are met both ways.
    const QList<QList<Site>> cases = {
        sites,
        {sites[0]},
        {sites[2], sites[1]},
        // The same lists again: every text is met a second and third time.
        {sites[0], sites[0], sites[1], sites[2], sites[1]},
    };
    for (const QList<Site> &input : cases) {
        const Report report = mapReportOf({}, input);
        EXPECT_EQ(report, testing::plainMapReport({}, input, squares(), byID))
            << ids(report.rows).join(u' ').toStdString();
    }
    EXPECT_EQ(mapReportOf(sites[1].regions), testing::plainMapReport(sites[1].regions, {}, squares(), byID));
}

TEST(DesktopDashboardMapReport, RepeatedTextsThatNeedTheDecompositionJoinOnce)
{
    const Report report = mapReportOf({}, mixedSites());
    QHash<QString, Report::Row> rows;
    // A later row of the same id would replace the earlier one here, so the size comparison at the
    // end fails if the report holds two rows of one id.
    for (const Report::Row &row : report.rows)
        rows.insert(row.id, row);
    EXPECT_EQ(rows.value(u"unknown"_s).country, u"Ünknown"_s);
    // No alias has the key "unknown", so the key itself becomes the row id. The last site's 0 is
    // kept as a value, not treated as missing.
    EXPECT_EQ(rows.value(u"unknown"_s).values,
        (QList<Report::Value> {
            {u"asset"_s, u"ASSET"_s, 1}, {u"union"_s, u"UNION"_s, 7}, {u"personal"_s, u"PERSONAL"_s, 0}}));
    // Japan, 日本 and full-width ＪＰ reach one id through three aliases: "japan", "日本" and "jp".
    EXPECT_EQ(rows.value(u"JP"_s).values,
        (QList<Report::Value> {
            {u"asset"_s, u"ASSET"_s, 3}, {u"union"_s, u"UNION"_s, 1}, {u"personal"_s, u"PERSONAL"_s, 2}}));
    // "ﬁji" decomposes to the key of "Fiji"; "Ⅻ" to the key of "xii".
    EXPECT_EQ(rows.value(u"fiji"_s).values,
        (QList<Report::Value> {{u"union"_s, u"UNION"_s, 3}, {u"personal"_s, u"PERSONAL"_s, 2}}));
    EXPECT_EQ(rows.value(u"xii"_s).country, u"Ⅻ"_s);
    EXPECT_EQ(
        rows.value(u"xii"_s).values, (QList<Report::Value> {{u"asset"_s, u"ASSET"_s, 2}, {u"union"_s, u"UNION"_s, 1}}));
    // "にほん" and the empty name have no key however often they come.
    EXPECT_EQ(rows.size(), report.rows.size());
    EXPECT_FALSE(rows.contains(QString()));
}

TEST(DesktopDashboardMapReport, IdsWrittenLikeKeysJoinTheTextsOfThatKey)
{
    // Ids are codes in the bundled file; any other text is one too, and a name whose key
    // is that text names that region, as an alias would.
    Geography geography;
    geography.regions = {{u"atlantis"_s, u"AX"_s, Geography::Point {-30, 30}, true},
        {u"AT"_s, u"AT"_s, Geography::Point {14, 47}, true}};
    geography.aliases
        = {{u"lost"_s, u"atlantis"_s}, {u"mu"_s, u"lemuria"_s}, {u"austria"_s, u"AT"_s}, {u"void"_s, QString()}};
    const QHash<QString, Geography::Region> byID = geography.index();
    // The last two carry the largest values, so either would stand first if it were kept. "VOID"
    // is found as an alias of the code, so the name "Nowhere" is not tried as a fallback.
    const QList<Region> regions {named(u"Lost"_s, 1), named(u"Atlantis"_s, 2), named(u"Lemuria"_s, 3),
        named(u"Mu"_s, 4), named(u"Austria"_s, 5), named(u"at"_s, 6), named(u"Void"_s, 9),
        Region {u"Nowhere"_s, u"VOID"_s, 9}};
    const Report report(regions, {}, geography, byID);
    // Lemuria 3 + 4, "at" (no alias, not the id "AT") 6, Austria 5, Atlantis 1 + 2; an
    // alias to the empty id drops what it names.
    EXPECT_EQ(ids(report.rows), (QStringList {u"lemuria"_s, u"at"_s, u"AT"_s, u"atlantis"_s}));
    EXPECT_EQ(report.rows[0].point, std::nullopt);
    EXPECT_EQ(report.rows[0].country, u"Lemuria"_s);
    EXPECT_EQ(report.rows[1].point, std::nullopt);
    EXPECT_EQ(report.rows[3].point, (Geography::Point {-30, 30}));
    EXPECT_EQ(report.rows[3].regionCode, u"AX"_s);
    EXPECT_EQ(report.rows[3].country, u"Lost"_s);
    EXPECT_EQ(report.rows[3].values, (QList<Report::Value> {{QString(), QString(), 3}}));
    EXPECT_EQ(report, testing::plainMapReport(regions, {}, geography, byID));
}

TEST(DesktopDashboardMapReport, EmptyInputsGiveAnEmptyReport)
{
    const Report report = mapReportOf({});
    EXPECT_TRUE(report.rows.isEmpty());
    EXPECT_TRUE(report.playable.isEmpty());
    EXPECT_EQ(report.maximum, 1);
    EXPECT_EQ(report.unlocated, 0);
}

TEST(DesktopDashboardMapReport, WithoutSitesTheRegionsAreOneNamelessSite)
{
    const Report report = mapReportOf({named(u"Japan"_s, 7)});
    ASSERT_EQ(report.rows.size(), 1);
    const Report::Row &row = report.rows[0];
    EXPECT_EQ(row.id, u"JP"_s);
    EXPECT_EQ(row.country, u"Japan"_s);
    EXPECT_EQ(row.regionCode, u"JP"_s);
    EXPECT_EQ(row.point, (Geography::Point {138, 36}));
    EXPECT_TRUE(row.representative);
    EXPECT_EQ(row.values, (QList<Report::Value> {{QString(), QString(), 7}}));
    EXPECT_EQ(report.maximum, 7);
    // With sites, the regions argument is ignored.
    EXPECT_TRUE(mapReportOf({named(u"Japan"_s, 7)}, {Site {u"asset"_s, u"Asset"_s, {}, {}}}).rows.isEmpty());
}

TEST(DesktopDashboardMapReport, JoinsNamesAliasesAndSites)
{
    const Report report = mapReportOf({},
        {
            Site {
                u"asset"_s, u"Asset"_s, u"a.example"_s, {named(u"Japan"_s, 3), named(u"日本"_s, 4), named(u"JP"_s, 1)}},
            Site {u"union"_s, u"Union"_s, u"u.example"_s, {named(u"jp"_s, 10)}},
        });
    ASSERT_EQ(report.rows.size(), 1);
    const Report::Row &row = report.rows[0];
    EXPECT_EQ(row.country, u"Japan"_s); // named by the first region met
    EXPECT_EQ(row.values, (QList<Report::Value> {{u"asset"_s, u"Asset"_s, 8}, {u"union"_s, u"Union"_s, 10}}));
    // The largest value of one site, not the row's total of 18.
    EXPECT_EQ(report.maximum, 10);
}

TEST(DesktopDashboardMapReport, SitesOfOneIdShareTheirValues)
{
    const Report report = mapReportOf({},
        {
            Site {u"asset"_s, u"Asset"_s, {}, {named(u"Japan"_s, 3)}},
            Site {u"union"_s, u"Union"_s, {}, {named(u"Japan"_s, 1)}},
            Site {u"asset"_s, u"Asset again"_s, {}, {named(u"Japan"_s, 4), named(u"Zambia"_s, 2)}},
        });
    ASSERT_EQ(report.rows.size(), 2);
    // The third site adds to the first, 3 + 4 = 7, and keeps the first one's position and name.
    EXPECT_EQ(report.rows[0].values, (QList<Report::Value> {{u"asset"_s, u"Asset"_s, 7}, {u"union"_s, u"Union"_s, 1}}));
    // Union does not list Zambia, so it has no entry in this row, not even one without a value.
    EXPECT_EQ(report.rows[1].values, (QList<Report::Value> {{u"asset"_s, u"Asset"_s, 2}}));
}

TEST(DesktopDashboardMapReport, CodeIsLookedUpBeforeName)
{
    // The code "SG" is an alias, giving 2. The key "nowhereland" is none, but the name "Singapore"
    // is, adding 3 to make 5. "!!" has an empty key, so the key of the name becomes the id.
    const Report report
        = mapReportOf({Region {u"Somewhere"_s, u"SG"_s, 2}, Region {u"Singapore"_s, u"Nowhere Land"_s, 3},
            Region {u"Nowhere Land"_s, u"!!"_s, 1}, Region {u"……"_s, u"--"_s, 9}});
    // An alias of the code, else of the name; else the code's key; an input whose keys are
    // both empty is dropped.
    EXPECT_EQ(ids(report.rows), (QStringList {u"SG"_s, u"nowhereland"_s}));
    EXPECT_EQ(report.rows[0].values[0].value, 5);
    EXPECT_EQ(report.rows[1].regionCode, std::nullopt);
    EXPECT_EQ(report.rows[1].point, std::nullopt);
    EXPECT_FALSE(report.rows[1].representative);
    EXPECT_EQ(report.unlocated, 1);
}

TEST(DesktopDashboardMapReport, MissingValuesAndOverflowsAreAbsentAndSortLast)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const Report report = mapReportOf({},
        {
            Site {u"asset"_s, u"Asset"_s, {},
                {named(u"Austria"_s, -5), named(u"Japan"_s, 10), named(u"Zambia"_s, largest), named(u"Zambia"_s, 1),
                    named(u"Singapore"_s, 0)}},
            Site {u"union"_s, u"Union"_s, {}, {named(u"Japan"_s, std::nullopt), named(u"Antarctica"_s, 3)}},
        });
    // Antarctica totals 3 and Singapore 0, which is a real total and sorts above a missing one.
    // The other three have −1 and go by name: Austria, Japan, Zambia.
    EXPECT_EQ(ids(report.rows), (QStringList {u"AQ"_s, u"SG"_s, u"AT"_s, u"JP"_s, u"ZM"_s}));
    EXPECT_EQ(report.rows[2].values[0].value, std::nullopt); // −5
    EXPECT_EQ(report.rows[4].values[0].value, std::nullopt); // past 2^63 − 1
    EXPECT_EQ(Report::total(report.rows[3]), -1);
    // 10 and a missing value: total −1, still playable. 0 alone is not, nor a row without a point.
    EXPECT_EQ(ids(report.playable), (QStringList {u"JP"_s}));
    // Japan's 10 counts although its total is missing, because the maximum looks at single values.
    EXPECT_EQ(report.maximum, 10);
    EXPECT_EQ(report.unlocated, 1);
}

TEST(DesktopDashboardMapReport, TotalsThatOverflowAcrossSitesAreMissing)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const Report report = mapReportOf({},
        {
            Site {u"asset"_s, u"Asset"_s, {}, {named(u"Japan"_s, largest), named(u"Austria"_s, 1)}},
            Site {u"union"_s, u"Union"_s, {}, {named(u"Japan"_s, 1)}},
        });
    // Each value fits by itself and only the sum passes the limit, so Japan, with by far the
    // larger value, sorts after Austria's 1.
    EXPECT_EQ(ids(report.rows), (QStringList {u"AT"_s, u"JP"_s}));
    EXPECT_EQ(Report::total(report.rows[1]), -1);
    // 2^63 − 1 has no exact double, so the expected value is rounded to one as well.
    EXPECT_EQ(report.maximum, double(largest));
}

// Sets the process-wide default locale for one scope and puts the former one back on leaving it,
// also when a fatal assertion returns early, so later tests are not affected.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor body runs, so this holds the locale from before setDefault(); filling
    // it after that call would save the new one.
    QLocale m_previous;
};

TEST(DesktopDashboardMapReport, EqualTotalsGoByNameThenId)
{
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale::c()}) {
        const LocaleScope scope(locale);
        // Digits are read as numbers and case does not decide: "region 2" comes before "Region
        // 10", where a plain code unit order would put the capital first. The two "Same" rows tie
        // on name as well and fall to their ids, "aid" before "bid".
        const Report report = mapReportOf({named(u"Zambia"_s, 40), named(u"Austria"_s, 40), named(u"Region 10"_s, 2),
            named(u"region 2"_s, 2), Region {u"Same"_s, u"b-id"_s, 1}, Region {u"Same"_s, u"a-id"_s, 1}});
        EXPECT_EQ(ids(report.rows), (QStringList {u"AT"_s, u"ZM"_s, u"region2"_s, u"region10"_s, u"aid"_s, u"bid"_s}))
            << locale.name().toStdString();
    }
}

TEST(DesktopDashboardMapReport, ManyEqualTotalsSortByNameThenId)
{
    // More ties than the short path takes: the sort keys must give the same order.
    QList<Region> regions;
    // Added from 120 down to 1, so the expected order is not the input order.
    for (int index = 120; index >= 1; --index)
        regions.append(named(u"Place %1"_s.arg(index), 5));
    // Ties with the other "Place 7" on total and name but takes its id from the code. "place7"
    // sorts before "zz", and the later places move down by one, so "Place 120" ends at index 120.
    regions.append(Region {u"Place 7"_s, u"zz"_s, 5});
    const Report report = mapReportOf(regions);
    ASSERT_EQ(report.rows.size(), 121);
    EXPECT_EQ(report.rows[0].id, u"place1"_s);
    EXPECT_EQ(report.rows[6].id, u"place7"_s);
    EXPECT_EQ(report.rows[7].id, u"zz"_s);
    EXPECT_EQ(report.rows[120].id, u"place120"_s);
}

TEST(DesktopDashboardMapReport, PointsOfAnyLengthLocateARow)
{
    const Report report = mapReportOf({named(u"Macao"_s, 4), named(u"Antarctica"_s, 9)});
    EXPECT_EQ(ids(report.rows), (QStringList {u"AQ"_s, u"MO"_s}));
    // Macao's point of three numbers counts as a location; Antarctica has none, so its 9 leads the
    // rows but does not reach the maximum.
    EXPECT_EQ(report.unlocated, 1);
    EXPECT_EQ(ids(report.playable), (QStringList {u"MO"_s}));
    EXPECT_EQ(report.maximum, 4);
}

TEST(DesktopDashboardMapReport, AllZeroOrMissingIsNotPlayable)
{
    const Report report
        = mapReportOf({named(u"Japan"_s, 0), named(u"Austria"_s, std::nullopt), named(u"Zambia"_s, -1)});
    // A value that is 0, missing or negative still gives its country a row; it only keeps the row
    // out of the playable list.
    EXPECT_EQ(report.rows.size(), 3);
    EXPECT_TRUE(report.playable.isEmpty());
    EXPECT_EQ(report.maximum, 1);
}

TEST(DesktopDashboardMapReport, ManyUnknownNamesOfAnyScript)
{
    // A text without a key is dropped however often it comes.
    QList<Region> regions {named(QString(), 1), named(u"にほん"_s, 1), named(u"(not set)"_s, 3), named(u"にほん"_s, 2)};
    // Values run from 0 to 6, so places 6, 13, 20 and so on tie at the top. Digits compare as
    // numbers, which puts place 6 first; as text, place 13 would come before it.
    for (int index = 0; index < 10000; ++index)
        regions.append(named(u"Unknown place %1 ü"_s.arg(index), index % 7));
    const Report report = mapReportOf(regions);
    // The 10000 places and "(not set)", whose key is "notset"; the empty name and the two "にほん"
    // leave no row.
    EXPECT_EQ(report.rows.size(), 10001);
    EXPECT_EQ(report.unlocated, 10001);
    EXPECT_TRUE(report.playable.isEmpty());
    EXPECT_EQ(report.rows[0].id, u"unknownplace6u"_s);
}

} // namespace
} // namespace nvl
