/*
 * Checks the dashboard's fixed lookup tables and its UTC calendar against literal expected values.
 * The table tests pin sizes, titles and the order of sites and languages, so adding or reordering
 * an entry means updating them too. The calendar tests first move the process into a distant time
 * zone through a scoped TZ change, so that an answer worked out in local time would differ from
 * the UTC one.
 */
#include "dashboard/data/DashboardTables.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "support/QtPrinting.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

TEST(PublicSections, HoldsTheSectionsOfEachWebsite)
{
    const auto &sections = publicSections();
    EXPECT_EQ(sections.size(), 3);
    EXPECT_EQ(sections.value(u"personal"_s).size(), 16);
    EXPECT_EQ(sections.value(u"union"_s).size(), 12);
    EXPECT_EQ(sections.value(u"asset"_s).size(), 11);
}

TEST(PublicSections, LooksATitleUpByWebsiteFirst)
{
    struct Case
    {
        QString site;
        QString key;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {u"asset"_s, u"qrv"_s, u"QRV"_s},
        {u"union"_s, u"qrv"_s, std::nullopt},
        {u"personal"_s, u"home"_s, u"研究与思想首页"_s},
        {u"union"_s, u"m"_s, u"移动入口"_s},
        {u"personal"_s, u"about"_s, u"关于我"_s},
        {u"union"_s, u"about"_s, u"关于"_s},
        {u"asset"_s, u"about"_s, u"关于"_s},
        {u"union"_s, u"research"_s, u"研究"_s},
        {u"asset"_s, u"research"_s, u"投研"_s},
        {u"asset"_s, u"post-investment"_s, u"投后披露"_s},
        {u"personal"_s, u"skills"_s, u"Skill"_s},
        {u"personal"_s, u"Blog"_s, std::nullopt},
        {u"personal"_s, u"cover"_s, std::nullopt},
        {u"personal"_s, u"other"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        // ASSERT leaves the test when a site is absent, since the end iterator must not be
        // dereferenced below.
        const auto site = publicSections().constFind(c.site);
        ASSERT_NE(site, publicSections().constEnd()) << c.site.toStdString();
        const auto found = site->constFind(c.key);
        // Keeps a missing key apart from one whose title is an empty string.
        const std::optional<QString> title
            = found == site->constEnd() ? std::nullopt : std::optional<QString>(found.value());
        EXPECT_EQ(title, c.title) << c.site.toStdString() << ' ' << c.key.toStdString();
    }
}

TEST(LanguageCodes, KnowsTheSevenChineseNamesAndNothingElse)
{
    EXPECT_EQ(languageCodes().size(), 7);
    const QStringList codes {u"中文"_s, u"英语"_s, u"日语"_s, u"韩语"_s, u"泰语"_s, u"越南语"_s, u"印尼语"_s};
    // Pairs each name with the code at the same index. The order has an eighth entry, "other",
    // which has no Chinese name, so the loop runs over the seven names.
    for (qsizetype index = 0; index < codes.size(); ++index)
        EXPECT_EQ(languageCodes().value(codes[index]), DesktopDashboardSnapshot::languageOrder()[index]);
    // Lookup is exact: the trailing space in the last label is enough to miss.
    for (const QString &label : {u"English"_s, u"en"_s, QString(), u"英语 "_s})
        EXPECT_FALSE(languageCodes().contains(label)) << label.toStdString();
}

TEST(SnapshotOrders, ListTheSitesAndLanguageColumns)
{
    EXPECT_EQ(DesktopDashboardSnapshot::siteOrder(), (QStringList {u"asset"_s, u"union"_s, u"personal"_s}));
    EXPECT_EQ(DesktopDashboardSnapshot::languageOrder(),
        (QStringList {u"zh"_s, u"en"_s, u"ja"_s, u"ko"_s, u"th"_s, u"vi"_s, u"id"_s, u"other"_s}));
}

namespace {

// Sets TZ for the life of the object and puts the old value back afterwards.
class TimeZoneSetting
{
public:
    // The old value is read in the initialisers, before the body overwrites it. tzset() must
    // follow qputenv() so that the C library picks up the new zone.
    explicit TimeZoneSetting(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneSetting()
    {
        // An unset TZ and an empty one both read back as an empty array, so m_had decides between
        // restoring and removing.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(UtcCalendar, CountsDaysInUtcWhateverTheLocalZone)
{
    // 14 hours east of UTC: 00:30Z and 23:30Z of one UTC day fall on two local days,
    // and 10:30Z of the next UTC day on the same local day as 23:30Z.
    const TimeZoneSetting zone("Pacific/Kiritimati");
    const QDateTime early(QDate(2026, 3, 1), QTime(0, 30), Qt::UTC);
    const QDateTime late(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC);
    const QDateTime nextDay(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC);
    // Guards the premise: local time is 14:30 on 1 March for early and 13:30 on 2 March for late.
    // Had the zone not taken effect, the zero below would prove little.
    ASSERT_NE(early.toLocalTime().date(), late.toLocalTime().date());
    EXPECT_EQ(utcCalendar().daysBetween(early, late), 0);
    // Only 11 hours apart, yet one day: UTC midnights crossed are counted, not full 24-hour spans.
    EXPECT_EQ(utcCalendar().daysBetween(late, nextDay), 1);
    EXPECT_EQ(utcCalendar().daysBetween(nextDay, early), -1);
    // An instant given in local time counts by its UTC day too.
    EXPECT_EQ(utcCalendar().daysBetween(early.toLocalTime(), late.toLocalTime()), 0);
    EXPECT_EQ(utcCalendar().date(late.toLocalTime()), QDate(2026, 3, 1));
    EXPECT_EQ(utcCalendar().startOfDay(QDate(2026, 3, 1)), QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
}

TEST(UtcCalendar, FindsMonthsInUtc)
{
    const TimeZoneSetting zone("America/Los_Angeles");
    // The last evening of February in Los Angeles is already March in UTC.
    const QDateTime instant(QDate(2026, 3, 1), QTime(2, 0), Qt::UTC);
    // The instant is 18:00 on 28 February locally, so a local reading would give 1 February.
    EXPECT_EQ(utcCalendar().startOfMonth(instant.toLocalTime()), QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
    // February 2026 has no 31st, so the day is cut back to the 28th.
    EXPECT_EQ(utcCalendar().addMonths(QDateTime(QDate(2026, 3, 31), QTime(0, 0), Qt::UTC), -1),
        QDateTime(QDate(2026, 2, 28), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(utcCalendar().addMonths(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), -1),
        QDateTime(QDate(2025, 12, 1), QTime(0, 0), Qt::UTC));
}
