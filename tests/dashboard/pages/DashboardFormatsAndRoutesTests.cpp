/*
 * Checks the text helpers behind the dashboard pages: how numbers, percentages, decimals and times
 * are written in each language, how pages and details turn into raw strings and back, and whether
 * the text catalogue is translated. No widget or loader takes part; the tests call the helpers
 * with fixed input and mostly compare exact strings, so new ICU locale data can change what they
 * expect. The time tests share one UTC instant.
 */
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/pages/DashboardRoutes.h"
#include "dashboard/pages/DashboardTexts.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Language = DesktopDashboardLanguage;

struct NumberCase
{
    const char *name;
    Language language;
    QString number;
    QString percentage;
    QString decimal;
};

// ICU 72's locale data.
TEST(DashboardICUFormats, FormatNumbersInTheLanguagesLocale)
{
    // Vietnamese swaps the two separators, so 1234.567 reads 1.234,57 there and 1,234.57 in
    // English. A helper that ignored the language would still pass the first two rows.
    const NumberCase cases[] {
        {"en", Language::en, u"12,345"_s, u"45.7%"_s, u"1,234.57"_s},
        {"zh", Language::zh, u"12,345"_s, u"45.7%"_s, u"1,234.57"_s},
        {"vi", Language::vi, u"12.345"_s, u"45,7%"_s, u"1.234,57"_s},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DashboardICU::number(12345, c.language), c.number);
        EXPECT_EQ(DashboardICU::percentage(0.4567, c.language), c.percentage);
        EXPECT_EQ(DashboardICU::decimal(1234.567, {}, c.language), c.decimal);
    }
}

TEST(DashboardICUFormats, KeepTheFractionDigitsTheirFormatsAskFor)
{
    const Language en = Language::en;
    // A percentage keeps its one fraction digit even when it is zero, while a decimal rounds to
    // two digits and drops trailing zeros: 3.14159 gives 3.14 but 2.0 gives 2.
    EXPECT_EQ(DashboardICU::percentage(1, en), u"100.0%"_s);
    EXPECT_EQ(DashboardICU::percentage(0, en), u"0.0%"_s);
    EXPECT_EQ(DashboardICU::decimal(3.14159, {}, en), u"3.14"_s);
    EXPECT_EQ(DashboardICU::decimal(2.5, {}, en), u"2.5"_s);
    EXPECT_EQ(DashboardICU::decimal(2.0, {}, en), u"2"_s);
    EXPECT_EQ(DashboardICU::decimal(2.0, u"s"_s, en), u"2 s"_s);
    EXPECT_EQ(DashboardICU::number(-1234567, en), u"-1,234,567"_s);
    EXPECT_EQ(DashboardICU::number(0, en), u"0"_s);
}

TEST(DashboardICUFormats, GiveTheDashForAMissingValueWithoutAUnit)
{
    for (Language language : {Language::en, Language::zh, Language::vi}) {
        SCOPED_TRACE(language.code().toStdString());
        EXPECT_EQ(DashboardICU::number(std::nullopt, language), u"—"_s);
        EXPECT_EQ(DashboardICU::percentage(std::nullopt, language), u"—"_s);
        EXPECT_EQ(DashboardICU::decimal(std::nullopt, {}, language), u"—"_s);
        // The unit has to vanish with the value, or the dash would read as a measurement.
        EXPECT_EQ(DashboardICU::decimal(std::nullopt, u"s"_s, language), u"—"_s);
    }
}

QDateTime generatedAt()
{
    // 02:00 UTC is 10:00 in Shanghai, eight hours ahead, so the hour in the text tells which zone
    // was applied.
    return QDateTime(QDate(2025, 3, 31), QTime(2, 0), Qt::UTC);
}

TEST(DashboardICUFormats, FormatTheSnapshotTimeInItsZoneAndTheGregorianCalendar)
{
    const QString shanghai = u"Asia/Shanghai"_s;
    // ICU 72 puts a narrow no-break space before the day period.
    EXPECT_EQ(DashboardICU::dateTime(generatedAt(), shanghai, Language::en), u"Mar 31, 2025, 10:00\u202FAM"_s);
    EXPECT_EQ(DashboardICU::dateTime(generatedAt(), shanghai, Language::zh), u"2025年3月31日 10:00"_s);
    const QString thai = DashboardICU::dateTime(generatedAt(), shanghai, Language::th);
    EXPECT_TRUE(thai.contains(u"2025"_s)) << thai.toStdString();
    // The Buddhist year of 2025 is 2568.
    EXPECT_FALSE(thai.contains(u"2568"_s)) << thai.toStdString();
    EXPECT_TRUE(thai.contains(u"10:00"_s)) << thai.toStdString();
}

TEST(DashboardICUFormats, FormatInGmtForAZoneIcuDoesNotKnow)
{
    // An unknown name, an empty one and markup all end in GMT, and none may yield an empty text or
    // the machine's own zone.
    EXPECT_EQ(DashboardICU::dateTime(generatedAt(), u"Mars/Base"_s, Language::en), u"Mar 31, 2025, 2:00\u202FAM"_s);
    EXPECT_EQ(DashboardICU::dateTime(generatedAt(), {}, Language::en), u"Mar 31, 2025, 2:00\u202FAM"_s);
    EXPECT_EQ(DashboardICU::dateTime(generatedAt(), u"<b>x</b>"_s, Language::en), u"Mar 31, 2025, 2:00\u202FAM"_s);
}

TEST(DashboardRoutes, ReadEveryRawValueBackAndNothingElse)
{
    for (DashboardPage page : allDashboardPages)
        EXPECT_EQ(dashboardPageFromRaw(raw(page)), page) << raw(page).toStdString();
    for (DashboardDetail detail : allDashboardDetails)
        EXPECT_EQ(dashboardDetailFromRaw(raw(detail)), detail) << raw(detail).toStdString();
    // Matching is exact: case and a trailing space count, and an empty text gives no value rather
    // than a default page.
    for (const QString &text : {u"Overview"_s, u"world "_s, u""_s, u"Methodology"_s, u"sheet"_s}) {
        EXPECT_EQ(dashboardPageFromRaw(text), std::nullopt) << text.toStdString();
        EXPECT_EQ(dashboardDetailFromRaw(text), std::nullopt) << text.toStdString();
    }
    // The round trips above would still pass if both directions changed together, so two spellings
    // are pinned as literals.
    EXPECT_EQ(raw(DashboardPage::terminals), u"terminals"_s);
    EXPECT_EQ(raw(DashboardDetail::sections), u"sections"_s);
}

TEST(DashboardRoutes, NameThePagesInTheLanguage)
{
    EXPECT_EQ(title(DashboardPage::audience, Language::en), u"Audience & sources"_s);
    EXPECT_EQ(title(DashboardPage::audience, Language::zh), u"访客与来源"_s);
    EXPECT_EQ(title(DashboardPage::world, Language::ja), u"世界地図"_s);
    EXPECT_EQ(symbol(DashboardPage::terminals), u"laptopcomputer.and.iphone"_s);
}

// Every Chinese text of the catalogue has a translation under the five other codes;
// later pages' labels join the catalogue and this check.
TEST(DashboardTexts, HaveATranslationForEveryLanguageBesidesChineseAndEnglish)
{
    // Passed as the fallback text, this comes back when a translation is lacking; the control
    // character in front keeps it unlike any real translation.
    const QString missing = u"\u0001missing"_s;
    for (const DashboardText &pair : DashboardTexts::all()) {
        for (Language language : {Language::ja, Language::ko, Language::th, Language::vi, Language::id}) {
            const QString translated = language.text(QString::fromUtf16(pair.zh), missing);
            EXPECT_NE(translated, missing)
                << language.code().toStdString() << " lacks " << QString::fromUtf16(pair.zh).toStdString();
            // An entry that exists but holds only blanks gets past the check above and is caught
            // here.
            EXPECT_FALSE(translated.trimmed().isEmpty()) << QString::fromUtf16(pair.zh).toStdString();
        }
    }
}

} // namespace
} // namespace nvl
