/*
 * Checks the custom-drawn pieces of the settings sheet one at a time, without a reader model or a
 * whole sheet. Each piece is grabbed or painted into an RGB32 image, and chosen pixels are
 * compared with palette colours through near(), whose tolerance absorbs antialiasing. The sample
 * points are worked out for a tile 200 wide and a miniature 200 by 76, so a change of layout moves
 * what they hit. Behaviour that pixels cannot show, such as clicks, names and ownership, is read
 * from the widgets.
 */
#include "shell/gui/DesktopSettingsFixture.h"
#include "shell/settings/DesktopAppearanceOption.h"
#include "shell/settings/DesktopSettingsMotif.h"
#include "shell/settings/DesktopSettingsSection.h"
#include "support/GuiScreenshots.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace nvl::settingstest {

namespace {

// Both palettes are built during static initialisation, so DesktopSettingsColors::of must not
// depend on anything a test sets up.
const DesktopSettingsColors light = DesktopSettingsColors::of(ColorScheme::light);
const DesktopSettingsColors dark = DesktopSettingsColors::of(ColorScheme::dark);

QImage drawn(QWidget &widget)
{
    // grab() renders a widget that was never shown, so no window is needed. Its pixmap grows with
    // the device pixel ratio, so sampling by widget coordinates expects a ratio of 1.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A tile laid out at 200 points wide.
std::unique_ptr<DesktopAppearanceOption> tile(const QString &value, bool selected)
{
    // The title is "Dark" whatever the value, so tests must tell tiles apart by value and not by
    // title.
    auto option = std::make_unique<DesktopAppearanceOption>(value, u"Dark"_s);
    option->setColors(light);
    option->setSelected(selected);
    option->resize(200, option->heightForWidth(200));
    return option;
}

QImage miniature(const QString &value, QSize size = {200, 76})
{
    QImage image(size, QImage::Format_RGB32);
    // Magenta is not a grey, so a pixel that paintMiniature leaves alone cannot pass for a drawn
    // one.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    DesktopAppearanceOption::paintMiniature(painter, QRectF(QPointF(0, 0), QSizeF(size)), value);
    return image;
}

QColor grey(double level)
{
    // For example, 0.95 gives about 242 of 255 in each channel and 0.15 about 38.
    return QColor::fromRgbF(float(level), float(level), float(level));
}

TEST(DesktopAppearanceOption, SelectedTileHasTheAccentBorderAndTheFilledCheckMark)
{
    const auto selected = tile(u"dark"_s, true);
    const auto plain = tile(u"dark"_s, false);
    const QImage on = drawn(*selected);
    const QImage off = drawn(*plain);
    // Half the height keeps the sample at x 0 on the straight part of the left border, away from
    // the rounded corners.
    const int middle = selected->height() / 2;

    // The 1.4-point accent border against the faint 0.75-point one.
    EXPECT_TRUE(near(on.pixelColor(0, middle), light.accent, 40)) << describe(on.pixelColor(0, middle));
    EXPECT_FALSE(near(off.pixelColor(0, middle), light.accent, 40)) << describe(off.pixelColor(0, middle));

    // The check mark: accent-filled when selected, an empty circle otherwise (its centre is paper).
    const int symbolCentreX = 200 - DesktopAppearanceOption::padding - DesktopAppearanceOption::symbolSize / 2;
    int accentPixels = 0;
    // Counts accent pixels as well, but on the unselected tile, where none may appear.
    int secondaryOrInk = 0;
    // The scan takes 15 columns from under the miniature down to the last row, so it also crosses
    // the bottom border. A 1.4-point border can colour about two rows, some 30 pixels, which is
    // why the filled mark has to bring the count above 40.
    for (int y = DesktopAppearanceOption::padding + DesktopAppearanceOption::previewHeight; y < selected->height(); ++y)
        for (int x = symbolCentreX - 7; x <= symbolCentreX + 7; ++x) {
            accentPixels += near(on.pixelColor(x, y), light.accent, 30) ? 1 : 0;
            secondaryOrInk += near(off.pixelColor(x, y), light.accent, 30) ? 1 : 0;
        }
    EXPECT_GT(accentPixels, 40) << "the selected check mark is not filled with the accent";
    EXPECT_EQ(secondaryOrInk, 0) << "an unselected tile shows accent colour";
    EXPECT_TRUE(selected->selected());
    EXPECT_FALSE(plain->selected());
    EXPECT_EQ(selected->objectName(), u"desktop-settings-appearance-dark"_s);
    EXPECT_EQ(selected->accessibleName(), u"Dark"_s);
}

TEST(DesktopAppearanceOption, ClickAnywhereInTheRoundedRectangleChoosesWithoutToggling)
{
    // A widget takes the mouse over its whole rectangle by default, so a count that stays at 3
    // after the corner click shows the tile narrowing that to its rounded shape. Marking the tile
    // is left to whoever handles clicked.
    const auto option = tile(u"light"_s, false);
    QSignalSpy clicks(option.get(), &DesktopAppearanceOption::clicked);
    const int bottom = option->height() - 3;
    // Empty padding at the left edge and at the bottom, and the miniature.
    for (const QPoint point : {QPoint(3, option->height() / 2), QPoint(100, bottom), QPoint(100, 40)})
        QTest::mouseClick(option.get(), Qt::LeftButton, {}, point);
    EXPECT_EQ(clicks.count(), 3);
    // The corner outside the rounded rectangle is not the tile's (QTest reads (0, 0) as the centre).
    QTest::mouseClick(option.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_FALSE(option->selected()) << "a click toggled the tile by itself";
}

TEST(DesktopAppearanceOption, SystemMiniatureIsSplitBySlantedEdge)
{
    // On a width of 200 the edge lies at 128 near the top and 68 near the bottom, so the pairs
    // 110/140 and 60/76 straddle it. Around y 31 it passes near 104, which puts 60 on the light
    // half and 140 on the dark one.
    const QImage image = miniature(u"system"_s);
    // Above the content (y 5): the edge at 64 % of the width; at the bottom (y 71) at 34 %.
    EXPECT_TRUE(near(image.pixelColor(110, 5), grey(0.95), 3)) << describe(image.pixelColor(110, 5));
    EXPECT_TRUE(near(image.pixelColor(140, 5), grey(0.15), 3)) << describe(image.pixelColor(140, 5));
    EXPECT_TRUE(near(image.pixelColor(60, 71), grey(0.95), 3)) << describe(image.pixelColor(60, 71));
    EXPECT_TRUE(near(image.pixelColor(76, 71), grey(0.15), 3)) << describe(image.pixelColor(76, 71));
    // The text lines are mid-grey on both halves: line 0 at y 30 spans 42…146.
    EXPECT_TRUE(near(image.pixelColor(60, 31), grey(0.55), 6)) << describe(image.pixelColor(60, 31));
    EXPECT_TRUE(near(image.pixelColor(140, 31), grey(0.55), 6)) << describe(image.pixelColor(140, 31));
    // The rounded corner leaves the outside untouched.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::magenta));
}

TEST(DesktopAppearanceOption, LightAndDarkMiniaturesKeepTheirOwnColours)
{
    for (const DesktopSettingsColors &window : {light, dark}) {
        SCOPED_TRACE(window.scheme == ColorScheme::dark ? "dark window" : "light window");
        // Built by hand because tile() fixes the light palette, and here the window's palette must
        // change without reaching the miniature.
        DesktopAppearanceOption darkTile(u"dark"_s, u"Dark"_s);
        darkTile.setColors(window);
        darkTile.resize(200, darkTile.heightForWidth(200));
        DesktopAppearanceOption lightTile(u"light"_s, u"Light"_s);
        lightTile.setColors(window);
        lightTile.resize(200, lightTile.heightForWidth(200));
        // Near the top of the miniature, above its text lines. The dark grey expected here is
        // 0.13, about 33, while the system miniature's dark half is 0.15, about 38; a tolerance of
        // 3 keeps the two apart.
        const QPoint inside(DesktopAppearanceOption::padding + 100, DesktopAppearanceOption::padding + 5);
        EXPECT_TRUE(near(drawn(darkTile).pixelColor(inside), grey(0.13), 3));
        EXPECT_TRUE(near(drawn(lightTile).pixelColor(inside), grey(0.95), 3));
    }
}

TEST(DesktopSettingsMotif, DrawsThreeSlidersAndTakesNoClicks)
{
    DesktopSettingsMotif motif;
    motif.setColors(light);
    EXPECT_EQ(motif.size(), QSize(104, 76));
    // With this attribute the mouse events go to whatever lies beneath the motif.
    EXPECT_TRUE(motif.testAttribute(Qt::WA_TransparentForMouseEvents));
    QImage image(motif.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DesktopSettingsMotif::paint(painter, light);
    painter.end();
    // The dots at the knob centres are in the accent; the knobs' insides are the window colour.
    for (const QPoint dot : {QPoint(65, 18), QPoint(35, 38), QPoint(76, 58)}) {
        EXPECT_FALSE(near(image.pixelColor(dot), Qt::white, 30)) << "no dot at " << dot.x() << "," << dot.y();
        // Three pixels below the centre must already be window colour, so the dot has to stay
        // smaller than that and the knob larger.
        EXPECT_TRUE(near(image.pixelColor(dot + QPoint(0, 3)), light.windowBackground, 6));
    }
    // Outside the tracks nothing is drawn.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}

TEST(DesktopSettingsSection, ShowsNumberTitleAndSymbolAroundItsContent)
{
    // Allocated with new because the section becomes its parent and deletes it; a label on the
    // stack would be destroyed twice.
    auto *content = new QLabel(u"content"_s);
    DesktopSettingsSection section(u"03"_s, u"Text size"_s, u"textformat.size"_s, content);
    section.setColors(light);
    EXPECT_EQ(section.number(), u"03"_s);
    EXPECT_EQ(section.title(), u"Text size"_s);
    EXPECT_EQ(section.content(), content);
    EXPECT_EQ(content->parentWidget(), &section);
    const auto *number = section.findChild<QLabel *>(u"desktop-settings-section-number"_s);
    ASSERT_TRUE(number);
    EXPECT_EQ(number->palette().color(QPalette::WindowText), light.accent);
    // One call has to change both the visible title and the accessible name.
    section.setTitle(u"ขนาดตัวอักษร"_s);
    EXPECT_EQ(section.title(), u"ขนาดตัวอักษร"_s);
    EXPECT_EQ(section.accessibleName(), u"ขนาดตัวอักษร"_s);
}

} // namespace

} // namespace nvl::settingstest
