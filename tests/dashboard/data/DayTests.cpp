/*
 * Checks which strings day() reads as a date, giving midnight UTC, and which it refuses with an
 * empty optional. Both tests run through a table and print the text that failed.
 */
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

TEST(DashboardDay, ReadsAnExistingDayAsMidnightUtc)
{
    struct Case
    {
        QString text;
        QDate date;
    };
    // A plus sign may take the place of a leading digit as long as the field keeps its width: "+2"
    // is month 2 and "+024" is year 24.
    const Case cases[] = {
        {u"2024-02-29"_s, QDate(2024, 2, 29)},
        {u"2024-+2-09"_s, QDate(2024, 2, 9)},
        {u"0001-01-01"_s, QDate(1, 1, 1)},
        {u"+024-02-09"_s, QDate(24, 2, 9)},
        {u"9999-12-31"_s, QDate(9999, 12, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(day(c.text), QDateTime(c.date, QTime(0, 0), Qt::UTC)) << c.text.toStdString();
}

TEST(DashboardDay, RefusesAnythingElse)
{
    // Covers dates not in the calendar, such as 29 February 2023, as well as short fields, spaces,
    // minus signs, trailing text and full-width digits.
    const QString refused[] = {
        u"2023-02-29"_s,
        u"2024-2-09"_s,
        u"2024-02-9"_s,
        u"0000-01-01"_s,
        u"2024-02-09T00"_s,
        u"2024/02/09"_s,
        u"2024-13-01"_s,
        u"2024-04-31"_s,
        u"2024- 2-09"_s,
        u"2024-02- 9"_s,
        u"2024-02-+ "_s,
        u"2024--2-09"_s,
        u"-024-02-09"_s,
        u"2024-00-10"_s,
        u"2024-01-00"_s,
        u"2024-+-09"_s,
        u"2024-02-09-"_s,
        u"2024-02"_s,
        u""_s,
        u"２０２４-02-09"_s,
        u"2024-0２-09"_s,
    };
    for (const QString &text : refused)
        EXPECT_EQ(day(text), std::nullopt) << text.toStdString();
}
