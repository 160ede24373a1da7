/*
 * Pins the dashboard's colours and the names shown for sites and sections. Each test walks a table
 * or the list of languages and compares the result exactly, with a trace that names the failing
 * entry. Site colours and names depend on the site id, while a section name is worked out from a
 * key, a fallback title and the language together.
 */
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using L = DesktopDashboardLanguage;

TEST(DesktopDashboardTheme, ElevenOpaqueColours)
{
    const struct
    {
        const char *name;
        QColor colour;
        // Written without alpha; the comparison below adds it.
        QRgb rgb;
    } cases[] = {
        {"background", DesktopDashboardTheme::background, 0x050914},
        {"surface", DesktopDashboardTheme::surface, 0x0C1526},
        {"raised", DesktopDashboardTheme::raised, 0x142039},
        {"ink", DesktopDashboardTheme::ink, 0xF4F8FF},
        {"secondary", DesktopDashboardTheme::secondary, 0xBDCAE0},
        {"muted", DesktopDashboardTheme::muted, 0x91A3C0},
        {"line", DesktopDashboardTheme::line, 0x2A3C58},
        {"cyan", DesktopDashboardTheme::cyan, 0x65E6F5},
        {"violet", DesktopDashboardTheme::violet, 0xB7A4FF},
        {"mint", DesktopDashboardTheme::mint, 0x76ECC8},
        {"amber", DesktopDashboardTheme::amber, 0xFFD091},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The literal's top byte is zero, so comparing it directly would ask for a transparent
        // colour. With 255 added, 0x0C1526 becomes 0xFF0C1526.
        EXPECT_EQ(testCase.colour.rgba(), qRgba(qRed(testCase.rgb), qGreen(testCase.rgb), qBlue(testCase.rgb), 255));
        // rgba() converts from other colour models, so the check above would also pass for an HSV
        // colour. This one rules that out.
        EXPECT_EQ(testCase.colour.spec(), QColor::Rgb);
    }
}

TEST(DashboardLabels, SitesByExactId)
{
    const struct
    {
        // Matching is exact: a capital letter or a trailing space already makes an id unknown, and
        // unknown or empty ids get the same result as "personal".
        QString id;
        QColor colour;
        QString name;
    } cases[] = {
        {u"asset"_s, DesktopDashboardTheme::cyan, u"PELLAR Asset"_s},
        {u"union"_s, DesktopDashboardTheme::violet, u"ZURAROVEDAZ"_s},
        {u"personal"_s, DesktopDashboardTheme::mint, u"Orlen K.M."_s},
        {QString(), DesktopDashboardTheme::mint, u"Orlen K.M."_s},
        {u"Asset"_s, DesktopDashboardTheme::mint, u"Orlen K.M."_s},
        {u"union "_s, DesktopDashboardTheme::mint, u"Orlen K.M."_s},
        {u"shop"_s, DesktopDashboardTheme::mint, u"Orlen K.M."_s},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.id.toStdString());
        EXPECT_EQ(dashboardSiteColor(testCase.id), testCase.colour);
        // The colour can be asked for in two places, and both must give the same answer.
        EXPECT_EQ(DesktopDashboardTheme::siteColor(testCase.id), testCase.colour);
        // A site's name is not translated, so one expected text serves for each language.
        for (L language : L::all())
            EXPECT_EQ(dashboardSiteName(testCase.id, language), testCase.name) << language.code().toStdString();
    }
}

TEST(DashboardLabels, SectionNames)
{
    const struct
    {
        L language;
        // For a key outside the table, hyphens become spaces and each word gets a capital with the
        // rest in lower case: "SITE-MAP" gives "Site Map". Empty words are kept, so "a--b" gives
        // two spaces.
        QString key;
        // A fallback equal to the key means that there is no real title. The comparison is exact,
        // so "Blog" differs from "blog". For "about" the title also picks the meaning: "关于我" gives
        // "About me" and "关于" gives "About".
        QString fallback;
        QString expected;
    } cases[] = {
        // A differing title wins in Chinese, even for a key of the table.
        {L::zh, u"blog"_s, u"blog"_s, u"博客"_s},
        {L::zh, u"blog"_s, u"站内博客"_s, u"站内博客"_s},
        {L::zh, u"blog"_s, u"Blog"_s, u"Blog"_s},
        {L::en, u"blog"_s, u"站内博客"_s, u"Blog"_s},
        {L::en, u"about"_s, u"关于我"_s, u"About me"_s},
        {L::en, u"about"_s, u"关于"_s, u"About"_s},
        {L::zh, u"about"_s, u"关于我"_s, u"关于我"_s},
        {L::ja, u"about"_s, u"关于我"_s, u"私について"_s},
        {L::ja, u"about"_s, u"about"_s, u"紹介"_s},
        {L::en, u"post-investment"_s, u"投后披露"_s, u"Post-investment disclosure"_s},
        {L::ko, u"post-investment"_s, u"post-investment"_s, u"투자 후 공시"_s},
        // Outside the table.
        {L::en, u"site-map"_s, u"平台地图"_s, u"Site Map"_s},
        {L::en, u"site-map"_s, u"site-map"_s, u"site-map"_s},
        {L::zh, u"site-map"_s, u"平台地图"_s, u"平台地图"_s},
        {L::zh, u"site-map"_s, u"site-map"_s, u"site-map"_s},
        {L::vi, u"SITE-MAP"_s, u"平台地图"_s, u"Site Map"_s},
        {L::id, u"annual-report-2025"_s, u"年报"_s, u"Annual Report 2025"_s},
        {L::en, u"a--b"_s, u"甲乙"_s, u"A  B"_s},
        {L::en, u"-"_s, u"横线"_s, u" "_s},
        {L::en, u"écoles-été"_s, u"学校"_s, u"Écoles Été"_s},
        {L::en, u"Blog"_s, u"博客"_s, u"Blog"_s},
        {L::en, u"blog"_s, u"blog"_s, u"Blog"_s},
    };
    for (const auto &testCase : cases) {
        // The same key appears in several cases, so the trace needs the language and the fallback
        // as well to tell them apart.
        SCOPED_TRACE(testCase.language.code().toStdString() + " " + testCase.key.toStdString() + " / "
            + testCase.fallback.toStdString());
        EXPECT_EQ(dashboardSectionName(testCase.key, testCase.fallback, testCase.language), testCase.expected);
    }
}

TEST(DashboardLabels, SkillIsTheEnglishWordInEveryLanguage)
{
    for (L language : L::all()) {
        SCOPED_TRACE(language.code().toStdString());
        // Capitalising the key would give "Skills", so the singular here cannot come from the
        // general rule for keys.
        EXPECT_EQ(dashboardSectionName(u"skills"_s, u"Skill"_s, language), u"Skill"_s);
    }
}

TEST(DashboardLabels, CapitalisesWithTheLanguagesLocale)
{
    // Final sigma and the dotted capital stay correct through the locale's mapping.
    EXPECT_EQ(dashboardSectionName(u"ΟΔΟΣ-λογος"_s, u"路"_s, L::en), u"Οδος Λογος"_s);
    // The accented letter belongs to its word: it is kept as it is and starts no new capital.
    EXPECT_EQ(dashboardSectionName(u"xin-chào"_s, u"你好"_s, L::vi), u"Xin Chào"_s);
}

} // namespace
} // namespace nvl
