/*
 * Checks the table of text styles and the fonts made from it. The table must hold distinct, named
 * styles in falling size, and a font must carry its row's size and weight along with the common
 * family list. The last test asks what the system really picks for body text.
 */
#include "platform/ui/TextStyles.h"

#include <QFontInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nvl::TextStyle;
using nvl::TextStyles;

TEST(TextStyles, TableHasEveryStyleOnceLargestFirst)
{
    const auto &table = TextStyles::table();
    // Adding a style means changing this count and the one at the end. ASSERT, because the loop's
    // checks mean little for a table of the wrong length.
    ASSERT_EQ(table.size(), 11u);
    QSet<QString> names;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const auto &row = table[index];
        SCOPED_TRACE(nvl::raw(row.style).toStdString());
        EXPECT_FALSE(nvl::raw(row.style).isEmpty());
        names.insert(nvl::raw(row.style));
        EXPECT_GE(row.pointSize, 9);
        EXPECT_LE(row.pointSize, 30);
        if (index > 0) {
            // Equal sizes may follow each other; only a rise is an error.
            EXPECT_LE(row.pointSize, table[index - 1].pointSize);
        }
    }
    // The set drops repeats, so 11 names here mean that no two rows share one.
    EXPECT_EQ(names.size(), 11);
}

TEST(TextStyles, FontsCarryTheTableSizeWeightAndFamilies)
{
    for (const auto &row : TextStyles::table()) {
        SCOPED_TRACE(nvl::raw(row.style).toStdString());
        const QFont font = TextStyles::font(row.style);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), row.pointSize);
        EXPECT_EQ(font.weight(), row.weight);
        EXPECT_EQ(font.families(), TextStyles::families());
    }
    EXPECT_EQ(TextStyles::spec(TextStyle::headline).weight, QFont::Bold);
    EXPECT_GT(TextStyles::spec(TextStyle::title).pointSize, TextStyles::spec(TextStyle::body).pointSize);
    EXPECT_GT(TextStyles::spec(TextStyle::body).pointSize, TextStyles::spec(TextStyle::caption).pointSize);
}

TEST(TextStyles, BodyFontResolvesToAnInstalledFamily)
{
    // QFont returns the families asked for, while QFontInfo tells which one was matched. The test
    // therefore needs one of these two installed.
    const QFontInfo info(TextStyles::font(TextStyle::body));
    EXPECT_TRUE(info.family() == u"Noto Sans"_s || info.family() == u"DejaVu Sans"_s)
        << "resolved to " << info.family().toStdString();
}
