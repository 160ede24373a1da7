/*
 * Checks the text size setting and the scaling built on it. The size comes from an override, else
 * from NVL_TEXT_SIZE, else it is large; the fixture clears both before a test and restores the
 * variable afterwards. The tests without the fixture pass sizes in directly: they check the names,
 * the order of the sizes, the scale of each text style and the lengths scaled with it.
 */
#include "platform/ui/TextSize.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

class TextSizeSettingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = qgetenv("NVL_TEXT_SIZE");
        // Needed because an unset variable and an empty one both read as an empty array; TearDown
        // must put back the right one.
        hadValue = qEnvironmentVariableIsSet("NVL_TEXT_SIZE");
        qunsetenv("NVL_TEXT_SIZE");
        TextSizeSetting::setOverride(std::nullopt);
    }
    void TearDown() override
    {
        TextSizeSetting::setOverride(std::nullopt);
        if (hadValue)
            qputenv("NVL_TEXT_SIZE", saved);
        else
            qunsetenv("NVL_TEXT_SIZE");
    }

    QByteArray saved;
    bool hadValue = false;
};

TEST_F(TextSizeSettingTest, DefaultUnlessTheEnvironmentNamesASize)
{
    EXPECT_EQ(TextSizeSetting::current(), TextSize::large);
    // Names match without regard to case or surrounding white space. Anything else gives large,
    // including a number and accessibility6, one past the last size.
    const struct
    {
        const char *value;
        TextSize size;
    } cases[] = {
        {"xSmall", TextSize::xSmall},
        {"xxxLarge", TextSize::xxxLarge},
        {"accessibility1", TextSize::accessibility1},
        {" ACCESSIBILITY5\n", TextSize::accessibility5},
        {"large", TextSize::large},
        {"", TextSize::large},
        {"huge", TextSize::large},
        {"accessibility6", TextSize::large},
        {"3", TextSize::large},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.value);
        qputenv("NVL_TEXT_SIZE", QByteArray(testCase.value));
        EXPECT_EQ(TextSizeSetting::current(), testCase.size);
    }
}

TEST_F(TextSizeSettingTest, OverrideWinsAndCanBeLifted)
{
    qputenv("NVL_TEXT_SIZE", QByteArray("small"));
    TextSizeSetting::setOverride(TextSize::accessibility3);
    EXPECT_EQ(TextSizeSetting::current(), TextSize::accessibility3);
    TextSizeSetting::setOverride(std::nullopt);
    EXPECT_EQ(TextSizeSetting::current(), TextSize::small);
}

TEST(TextSize, NamesRoundTripAndOnlyTheFiveLargestAreAccessibilitySizes)
{
    int accessibility = 0;
    for (TextSize size : allTextSizes) {
        SCOPED_TRACE(raw(size).toStdString());
        EXPECT_EQ(textSizeFromRaw(raw(size)), size);
        if (isAccessibilitySize(size)) {
            ++accessibility;
            // Compares the enum values themselves, so the sizes must stay declared from smallest
            // to largest.
            EXPECT_GT(size, TextSize::xxxLarge);
        }
    }
    EXPECT_EQ(accessibility, 5);
    // The loop above counted exactly five; finding these five among them proves that there are no
    // others.
    for (TextSize size : {TextSize::accessibility1, TextSize::accessibility2, TextSize::accessibility3,
             TextSize::accessibility4, TextSize::accessibility5})
        EXPECT_TRUE(isAccessibilitySize(size));
    EXPECT_FALSE(isAccessibilitySize(defaultTextSize));
    // The parser reports an unknown name as no value; falling back to large is left to the
    // setting.
    EXPECT_EQ(textSizeFromRaw(u"extra"_s), std::nullopt);
}

TEST(TextSize, ScalesAreOneAtTheDefaultAndGrowWithTheSize)
{
    for (const TextStyleSpec &row : TextStyles::table()) {
        SCOPED_TRACE(raw(row.style).toStdString());
        EXPECT_DOUBLE_EQ(textScale(row.style, defaultTextSize), 1);
        // Starts at 1 because each size is compared with the one before it. Neighbours may share a
        // scale, but a larger size must never give a smaller one.
        for (std::size_t index = 1; index < allTextSizes.size(); ++index)
            EXPECT_GE(textScale(row.style, allTextSizes[index]), textScale(row.style, allTextSizes[index - 1]));
        EXPECT_LE(textScale(row.style, TextSize::xSmall), 1);
        EXPECT_GT(textScale(row.style, TextSize::accessibility5), 1.7);
    }
    // A scale is the style's point size at the given setting divided by its size at the default:
    // title goes from 28 to 30, about 1.07. Written as 30.0 to avoid integer division.
    EXPECT_DOUBLE_EQ(textScale(TextStyle::title, TextSize::xLarge), 30.0 / 28);
    EXPECT_DOUBLE_EQ(textScale(TextStyle::largeTitle, TextSize::accessibility1), 44.0 / 34);
}

TEST(TextSize, ScaledMetricsFollowTheirStyle)
{
    EXPECT_DOUBLE_EQ(scaledMetric(31, TextStyle::title, TextSize::large), 31);
    // 31 × 25 / 28 is about 27.68, and the largest size gives about 64.21. The result is not
    // rounded to whole points.
    EXPECT_DOUBLE_EQ(scaledMetric(31, TextStyle::title, TextSize::xSmall), 31 * 25.0 / 28);
    EXPECT_DOUBLE_EQ(scaledMetric(31, TextStyle::title, TextSize::accessibility5), 31 * 58.0 / 28);
    EXPECT_DOUBLE_EQ(scaledMetric(0, TextStyle::title, TextSize::accessibility5), 0);
}

} // namespace
} // namespace nvl
