/*
 * Checks the fonts' pixel sizes and how text is elided, broken into lines and shown by a label
 * that fits it. The room given to each call is the measured width of a sample string, so the
 * expected breaks don't hang on the metrics of the font installed.
 */
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardTextFit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

QFont font()
{
    return dashboardFont(14);
}

// Must measure in the font handed to the code under test, or the rooms would not match the text.
qreal widthOf(const QString &text)
{
    return QFontMetricsF(font()).horizontalAdvance(text);
}

TEST(DashboardFonts, SizesAreDeviceIndependentPixels)
{
    // A 12 of the dashboard is 12 pixels whatever the screen's density; a point size would
    // be 16 at 96 dots per inch.
    for (const int size : {10, 12, 20}) {
        EXPECT_EQ(dashboardFont(size).pixelSize(), size);
        // QFont repeats the size asked for, while QFontInfo tells the size of the font actually
        // matched.
        EXPECT_EQ(QFontInfo(dashboardFont(size)).pixelSize(), size);
        EXPECT_EQ(dashboardMonospacedFont(size, QFont::DemiBold).pixelSize(), size);
    }
}

TEST(DashboardTextFit, ElidesAtTheLastWordThatLeavesRoomForTheEllipsis)
{
    const QString text = u"Bosnia and Herzegovina"_s;
    EXPECT_EQ(DashboardTextFit::elided(text, font(), widthOf(text)), text);
    // Room for exactly the elided text is enough: the limit is inclusive.
    EXPECT_EQ(DashboardTextFit::elided(text, font(), widthOf(u"Bosnia and…"_s)), u"Bosnia and…"_s);
    EXPECT_EQ(DashboardTextFit::elided(text, font(), widthOf(u"Bosnia and Herz…"_s)), u"Bosnia and…"_s)
        << "never inside a word";
    // A first word wider than the room alone is cut between characters, still with the mark.
    const QString cut = DashboardTextFit::elided(text, font(), widthOf(u"Bos…"_s));
    // Where the cut falls is left open; only the ellipsis and the width are fixed.
    EXPECT_TRUE(cut.endsWith(u'…')) << cut.toStdString();
    EXPECT_LE(widthOf(cut), widthOf(u"Bos…"_s));
}

TEST(DashboardTextFit, LinesBreakOnlyBetweenWords)
{
    const struct
    {
        QString text;
        QString room;
        QStringList lines;
    } cases[] = {
        {u"countries 39"_s, u"countries"_s, {u"countries"_s, u"39"_s}},
        {u"Saint Vincent and the Grenadines"_s, u"Saint Vincent and"_s, {u"Saint Vincent and"_s, u"the Grenadines"_s}},
        // Thai has no spaces: its lines break between its words.
        {u"ไม่ระบุตำแหน่ง"_s, u"ตำแหน่ง"_s, {u"ไม่ระบุ"_s, u"ตำแหน่ง"_s}},
        // Chinese breaks between characters.
        {u"研究笔记"_s, u"研究"_s, {u"研究"_s, u"笔记"_s}},
    };
    for (const auto &each : cases) {
        // The half pixel keeps rounding from pushing out a line that just fits. With 0 as the last
        // argument the text runs on to its second line uncut.
        EXPECT_EQ(DashboardTextFit::lines(each.text, font(), widthOf(each.room) + 0.5, 0), each.lines)
            << each.text.toStdString();
    }
}

TEST(DashboardTextFit, TheLastLineAndAWordTooWideEndInAnEllipsis)
{
    const QString text = u"Saint Vincent and the Grenadines"_s;
    // With two lines allowed, the rest, "and the Grenadines", is wider than the room and must end
    // on the last line, so it is elided at a word.
    EXPECT_EQ(DashboardTextFit::lines(text, font(), widthOf(u"Saint Vincent"_s) + 0.5, 2),
        (QStringList {u"Saint Vincent"_s, u"and the…"_s}));
    const QStringList narrow = DashboardTextFit::lines(u"Liechtenstein 7"_s, font(), widthOf(u"Liecht…"_s), 0);
    // The long word is cut on a line of its own, and the text goes on after it: "7" is not lost.
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow.first().endsWith(u'…')) << narrow.first().toStdString();
    EXPECT_EQ(narrow.last(), u"7"_s);
    for (const QString &line : narrow)
        EXPECT_LE(widthOf(line), widthOf(u"Liecht…"_s));
}

TEST(DashboardFittedLabel, IsAsTallAsItsLinesAndReadsWhole)
{
    DashboardFittedLabel label(u"Saint Vincent and the Grenadines"_s, 2);
    label.setFont(font());
    // Widget widths are whole pixels, so the measured width is rounded up, with one more to spare.
    const int room = int(std::ceil(widthOf(u"Saint Vincent"_s))) + 1;
    label.resize(room, label.heightForWidth(room));
    label.show();
    // The label's text holds the fitted lines joined by a line break; the uncut text stays in the
    // accessible name.
    EXPECT_EQ(label.text(), u"Saint Vincent\nand the…"_s);
    EXPECT_EQ(label.heightForWidth(room), int(std::ceil(QFontMetricsF(font()).lineSpacing() * 2)));
    EXPECT_EQ(label.accessibleName(), u"Saint Vincent and the Grenadines"_s);
    // A minimum width of 0 lets a layout make the label narrower than its text.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
}

} // namespace
} // namespace nvl
