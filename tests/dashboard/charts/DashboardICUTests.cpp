/*
 * Checks how a map row's country and optional region code become the name shown in a dashboard
 * language. One test sends a table of rows through displayName; the other asks
 * DashboardICU::regionName directly, so a failure in the first alone points at the choice between
 * the looked-up name and the row's own.
 */
#include "dashboard/charts/DashboardICU.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The id repeats the country, and std::nullopt stands for a row that has no region code.
DesktopDashboardMapReport::Row row(const QString &country, std::optional<QString> code)
{
    DesktopDashboardMapReport::Row row;
    row.id = country;
    row.country = country;
    row.regionCode = std::move(code);
    return row;
}

TEST(DashboardICU, DisplayNameFollowsTheLanguage)
{
    const struct
    {
        QString country;
        std::optional<QString> code;
        DesktopDashboardLanguage language;
        QString name;
    } cases[] = {
        // Chinese keeps the data's own name.
        {u"日本国"_s, u"JP"_s, DesktopDashboardLanguage::zh, u"日本国"_s},
        {u"(not set)"_s, std::nullopt, DesktopDashboardLanguage::zh, u"(not set)"_s},
        {u"日本"_s, u"JP"_s, DesktopDashboardLanguage::en, u"Japan"_s},
        {u"Kosovo"_s, u"XK"_s, DesktopDashboardLanguage::en, u"Kosovo"_s},
        // ICU's own wording.
        {u"Hong Kong"_s, u"HK"_s, DesktopDashboardLanguage::en, u"Hong Kong SAR China"_s},
        {u"日本"_s, u"JP"_s, DesktopDashboardLanguage::ja, u"日本"_s},
        {u"Germany"_s, u"DE"_s, DesktopDashboardLanguage::ko, u"독일"_s},
        // A code ICU does not know falls through to the data's name.
        {u"Nowhere"_s, u"XX"_s, DesktopDashboardLanguage::en, u"Nowhere"_s},
        {u"Nowhere"_s, std::nullopt, DesktopDashboardLanguage::en, u"Nowhere"_s},
        {u"(not set)"_s, std::nullopt, DesktopDashboardLanguage::en, u"Unknown"_s},
        {u"未知"_s, std::nullopt, DesktopDashboardLanguage::en, u"Unknown"_s},
        {u"其他地区"_s, std::nullopt, DesktopDashboardLanguage::en, u"Other regions"_s},
    };
    for (const auto &c : cases) {
        // EXPECT lets the loop go on after a mismatch, so the message must say which row and
        // language failed.
        EXPECT_EQ(displayName(row(c.country, c.code), c.language), c.name)
            << c.country.toStdString() << " in " << c.language.code().toStdString();
    }
}

TEST(DashboardICU, RegionNamesComeFromTheLocaleIdentifier)
{
    // A Chinese name for JP does exist, so the 日本国 that displayName keeps above is not the result
    // of a failed lookup.
    EXPECT_EQ(DashboardICU::regionName(u"JP"_s, DesktopDashboardLanguage::zh), u"日本"_s);
    EXPECT_EQ(DashboardICU::regionName(u"US"_s, DesktopDashboardLanguage::en), u"United States"_s);
    // An unknown code and a null string both give nullopt, not the code itself.
    EXPECT_EQ(DashboardICU::regionName(u"XX"_s, DesktopDashboardLanguage::en), std::nullopt);
    EXPECT_EQ(DashboardICU::regionName(QString(), DesktopDashboardLanguage::en), std::nullopt);
}

} // namespace
} // namespace nvl
