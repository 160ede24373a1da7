/*
 * Checks a section header made of index, title and subtitle labels, and a one-point divider line.
 * The header tests read accessibility, fonts and palette straight from the labels, then show the
 * header so that its layout has run before baselines and gaps are measured. The divider is checked
 * by its pixels, grabbed from a black parent window.
 */
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DesktopDashboardSectionHeader.h"
#include "dashboard/kit/DesktopDashboardSignalDivider.h"
#include "support/QtPrinting.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

TEST(SectionHeader, TitleIsAHeadingAndTheIndexIsNotRead)
{
    DesktopDashboardSectionHeader header(u"01"_s, u"Traffic"_s, u"Views and visitors of the three websites"_s);
    QAccessibleInterface *title = QAccessible::queryAccessibleInterface(header.titleLabel());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), u"Traffic"_s);

    // The index still has an accessible object, but it is marked invisible and nameless, so the
    // visible "01" is not announced before the heading.
    QAccessibleInterface *index = QAccessible::queryAccessibleInterface(header.indexLabel());
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->state().invisible);
    EXPECT_TRUE(index->text(QAccessible::Name).isEmpty());

    QAccessibleInterface *subtitle = QAccessible::queryAccessibleInterface(header.subtitleLabel());
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(QAccessible::Name), u"Views and visitors of the three websites"_s);
}

TEST(SectionHeader, FontsColoursAndTheSharedBaseline)
{
    DesktopDashboardSectionHeader header(u"02"_s, u"Languages"_s, u"Which editions are read"_s);
    const QFont index = header.indexLabel()->font();
    // QFontInfo describes the font that was really matched, not the one asked for, so a missing
    // monospaced family would show up here.
    EXPECT_TRUE(QFontInfo(index).fixedPitch()) << "a monospaced index";
    EXPECT_EQ(index.weight(), QFont::DemiBold);
    // The type decides what the number means: absolute spacing of 1 adds one pixel between
    // letters, whereas percentage spacing would read it as 1 percent.
    EXPECT_EQ(index.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(index.letterSpacing(), 1);
    EXPECT_EQ(header.indexLabel()->palette().color(QPalette::WindowText), DesktopDashboardTheme::cyan);
    EXPECT_EQ(header.titleLabel()->font().pixelSize(), 20);
    EXPECT_EQ(header.titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(header.titleLabel()->palette().color(QPalette::WindowText), DesktopDashboardTheme::ink);
    EXPECT_TRUE(header.titleLabel()->wordWrap());
    EXPECT_EQ(header.subtitleLabel()->font().pixelSize(), 12);
    EXPECT_EQ(header.subtitleLabel()->palette().color(QPalette::WindowText), DesktopDashboardTheme::muted);
    // Plain text keeps a title with angle brackets or ampersands from being taken for markup.
    EXPECT_EQ(header.titleLabel()->textFormat(), Qt::PlainText);

    header.resize(500, header.sizeHint().height());
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    // A baseline is the label's top plus the ascent of its font. The index has the smaller offset
    // to make up, so its top content margin is counted too. Geometry is in whole pixels and
    // ascents may be fractions, hence the tolerance of 1.
    const double indexBaseline = header.indexLabel()->geometry().top() + header.indexLabel()->contentsMargins().top()
        + QFontMetricsF(index).ascent();
    const double titleBaseline
        = header.titleLabel()->geometry().top() + QFontMetricsF(header.titleLabel()->font()).ascent();
    EXPECT_NEAR(indexBaseline, titleBaseline, 1);
    // QRect's right() and bottom() name the last pixel inside, so one more is subtracted: a right
    // edge of 29 and a left edge of 39 leave 9 pixels between.
    EXPECT_EQ(header.titleLabel()->geometry().left() - header.indexLabel()->geometry().right() - 1, 9);
    EXPECT_EQ(header.subtitleLabel()->geometry().top() - header.titleLabel()->geometry().bottom() - 1, 8);
}

TEST(SignalDivider, FadesFromCyanAcrossTheWidth)
{
    QWidget ground;
    QPalette palette = ground.palette();
    // Over black, the green of a pixel grows with the divider's opacity there, so the fade can be
    // read as falling green values.
    palette.setColor(QPalette::Window, Qt::black);
    ground.setPalette(palette);
    ground.setAutoFillBackground(true);
    ground.resize(400, 11);
    auto *divider = new DesktopDashboardSignalDivider(&ground);
    // Row 5 of 11 leaves ground above and below the line, which lets the check on row 4 prove that
    // it does not spill over.
    divider->setGeometry(0, 5, 400, 1);
    EXPECT_EQ(divider->height(), 1);
    EXPECT_EQ(divider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    const QImage image = ground.grab().toImage();
    // The first, middle and last of the 400 columns; the comparisons below need a fall between
    // each pair, not just a dim end.
    const QColor leading = image.pixelColor(0, 5);
    const QColor middle = image.pixelColor(200, 5);
    const QColor trailing = image.pixelColor(399, 5);
    EXPECT_GT(leading.green(), 90) << "cyan at 0.48";
    EXPECT_GT(leading.green(), middle.green());
    EXPECT_GT(middle.green(), trailing.green());
    EXPECT_EQ(image.pixelColor(200, 4), QColor(Qt::black)) << "one point high";

    EXPECT_TRUE(divider->testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(divider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
}

} // namespace
} // namespace nvl
