/*
 * Lays the kit's widgets out in one window, grabs it as an image and checks pixels in that image.
 * The fixture builds the window afresh for each test, under a dark palette and with a clock that
 * no test moves, so the running mark's pose is known in advance. One test compares the nodes of
 * the running and paused marks with the geometry computed for their phases and measures text
 * contrast. The other swaps the window's palette and compares two grabs pixel by pixel. The motion
 * override outlives the window, so it is set before the widgets are made and cleared after each
 * test.
 */
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardReduceMotion.h"
#include "dashboard/kit/DesktopDashboardAmbientBackdrop.h"
#include "dashboard/kit/DesktopDashboardMetricTile.h"
#include "dashboard/kit/DesktopDashboardNeuralMark.h"
#include "dashboard/kit/DesktopDashboardSectionHeader.h"
#include "dashboard/kit/DesktopDashboardSignalDivider.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

namespace theme = DesktopDashboardTheme;

// Only these four roles are set, enough to tell a dark appearance from a light one. Both variants
// use the same roles, so going from one to the other replaces each colour set here.
QPalette appearancePalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x1E1E1E) : QColor(0xF6F6F6));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xF0F0F0) : QColor(0x101010));
    palette.setColor(QPalette::Base, dark ? QColor(0x2A2A2A) : Qt::white);
    palette.setColor(QPalette::Text, dark ? QColor(0xF0F0F0) : QColor(0x101010));
    return palette;
}

// The kit at 1320 × 860 on its backdrop: a running mark beside the first section header,
// a divider, a featured and two regular tiles, and a paused mark (the dashboard's reduce
// motion set on its row) beside the second header.
class DashboardKitScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setPalette(appearancePalette(true));
        // Forced off so that the running mark runs whatever the machine's own setting is. The
        // paused mark is stopped by its row's value instead.
        ReduceMotion::setOverride(false);
        ScenePhaseWatch::setOverride(std::nullopt);

        window.resize(1320, 860);
        auto *grid = new QGridLayout(&window);
        grid->setContentsMargins(0, 0, 0, 0);
        backdrop = new DesktopDashboardAmbientBackdrop;
        grid->addWidget(backdrop, 0, 0);
        auto *content = new QWidget;
        // In the same grid cell as the backdrop, so both fill the window. The content joins the
        // window second and is therefore stacked above the backdrop; added the other way round,
        // the backdrop would cover it.
        grid->addWidget(content, 0, 0);

        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(40, 36, 40, 36);
        column->setSpacing(24);

        auto *top = new QHBoxLayout;
        top->setSpacing(20);
        running = new DesktopDashboardNeuralMark(clock);
        running->setFixedSize(130, 130);
        top->addWidget(running);
        firstHeader = new DesktopDashboardSectionHeader(u"01"_s, u"Traffic overview"_s,
            u"Views, visitors and sessions of the three websites over the reporting period."_s);
        top->addWidget(firstHeader, 1, Qt::AlignVCenter);
        column->addLayout(top);

        column->addWidget(new DesktopDashboardSignalDivider);

        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(16);
        featured = new DesktopDashboardMetricTile(
            u"Views"_s, u"1,284,903"_s, u"chart.bar.xaxis"_s, theme::siteColor(u"asset"), true);
        // Stretches of 5, 4 and 4 share the row. The window's 1320 less two margins of 40 and two
        // gaps of 16 leaves 1208, so the featured tile gets about 465 and the others about 372
        // each, unless a minimum width asks for more.
        tiles->addWidget(featured, 5);
        tiles->addWidget(new DesktopDashboardMetricTile(u"Active users"_s, u"48,210"_s, u"person.crop.circle"_s,
                             theme::siteColor(u"union"), false),
            4);
        tiles->addWidget(new DesktopDashboardMetricTile(u"Average engagement"_s, u"2 min 41 s"_s, u"clock"_s,
                             theme::siteColor(u"personal"), false),
            4);
        column->addLayout(tiles);

        auto *quietRow = new QWidget;
        // Set on the row and not on the mark: the mark reads it through its parent once the row's
        // layout has taken it in. The running mark lies outside this row and is not affected.
        setDashboardReduceMotion(quietRow, true);
        auto *bottom = new QHBoxLayout(quietRow);
        bottom->setContentsMargins(0, 0, 0, 0);
        bottom->setSpacing(20);
        paused = new DesktopDashboardNeuralMark(clock);
        paused->setFixedSize(130, 130);
        bottom->addWidget(paused);
        bottom->addWidget(new DesktopDashboardSectionHeader(u"02"_s, u"Languages"_s,
                              u"Which editions readers open, with motion stopped for this row."_s),
            1, Qt::AlignVCenter);
        column->addWidget(quietRow);
        column->addStretch(1);

        window.show();
        window.activateWindow();
        // A fatal failure in SetUp skips the test's body, so no pixels are read from a window that
        // never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { ReduceMotion::setOverride(std::nullopt); }

    // 11.4 s into a cycle: phase 0.3.
    ManualClock clock {QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addSecs(38LL * 500000).addMSecs(11400)};
    // Declared after the clock and so destroyed before it: the marks belong to this window and are
    // gone by the time the clock they were given goes. The pointers below are owned by the window
    // as well and must not be deleted.
    QWidget window;
    DesktopDashboardAmbientBackdrop *backdrop = nullptr;
    DesktopDashboardNeuralMark *running = nullptr;
    DesktopDashboardNeuralMark *paused = nullptr;
    DesktopDashboardSectionHeader *firstHeader = nullptr;
    DesktopDashboardMetricTile *featured = nullptr;
};

// Whether the pixel at `point` of `image` is close to `colour` (a node's fill).
bool near(const QImage &image, const QPoint &point, const QColor &colour)
{
    // The point is used as a pixel index, which equals a window coordinate only at a device pixel
    // ratio of 1. Each channel may be off by up to 39, which leaves room for blending at a node: a
    // channel of 200 accepts 161 to 239.
    const QColor pixel = image.pixelColor(point);
    return std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
        && std::abs(pixel.blue() - colour.blue()) < 40;
}

TEST_F(DashboardKitScreens, TheKitOnItsBackdropWithTheMarkRunningAndPaused)
{
    // The pixel checks below mean something only if one mark runs and the other stands still,
    // hence the fatal assertions.
    ASSERT_FALSE(running->isPaused());
    ASSERT_TRUE(paused->isPaused());
    // The clock stands a whole number of 38 s cycles plus 11.4 s after the start of 2001, and 11.4
    // / 38 = 0.3.
    EXPECT_NEAR(running->phase(), 0.3, 1e-6);
    const QImage image = window.grab().toImage();
    testing::saveScreenshot(image, u"dashboard-kit-dark"_s);
    ASSERT_EQ(image.deviceIndependentSize(), QSizeF(1320, 860));

    // The ground is the theme's background where nothing else is drawn.
    const QColor ground = image.pixelColor(660, 850);
    // Row 850 lies in the content's bottom margin, which starts at 860 - 36 = 824, so only the
    // backdrop is drawn there. The tolerances leave room for the tint the backdrop itself adds.
    EXPECT_NEAR(ground.red(), theme::background.red(), 8);
    EXPECT_NEAR(ground.blue(), theme::background.blue(), 14);

    // Each node sits where the phase puts it: the running mark at 0.3, the paused one at 0.
    const QSizeF markSize(130, 130);
    const auto runningPose = DesktopDashboardNeuralMark::geometry(markSize, 0.3);
    const auto pausedPose = DesktopDashboardNeuralMark::geometry(markSize, 0);
    const QColor colours[] = {theme::cyan, theme::violet, theme::mint};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The poses are in the mark's own coordinates, and mapTo brings them to the window's,
        // which the image uses. Node k is matched with colour k, so the array above must keep the
        // order of the nodes.
        EXPECT_TRUE(near(image, running->mapTo(&window, runningPose.nodes[k].toPoint()), colours[k]));
        EXPECT_TRUE(near(image, paused->mapTo(&window, pausedPose.nodes[k].toPoint()), colours[k]));
        EXPECT_FALSE(near(image, running->mapTo(&window, pausedPose.nodes[k].toPoint()), colours[k]))
            << "the running mark has moved on from the paused pose";
    }

    // Titles and values read against the dark ground.
    const QRect title = firstHeader->titleLabel()->geometry().translated(firstHeader->mapTo(&window, QPoint(0, 0)));
    // The label's geometry is relative to its header, so the header's origin in the window is
    // added to it.
    EXPECT_GE(testing::highestContrast(image, title, theme::background), 12);
    // The tile's geometry is relative to the content widget, which fills the window from (0, 0),
    // so it needs no mapping. The cut of 19 is the featured tile's padding, and the 60 at the top
    // leaves out what stands above the value. Contrast is taken against the surface, since the
    // tile covers the backdrop here.
    const QRect value = featured->geometry().adjusted(19, 60, -19, -19);
    EXPECT_GE(testing::highestContrast(image, value, theme::surface), 12);
}

// The kit paints in its theme's colours and not in the palette's, so a palette change must not
// alter a single pixel.
TEST_F(DashboardKitScreens, TheLightAppearanceLeavesTheKitDark)
{
    const QImage dark = window.grab().toImage();
    window.setPalette(appearancePalette(false));
    // Without this check the comparison would also pass if the palette had never changed.
    ASSERT_EQ(window.palette().color(QPalette::Window), QColor(0xF6F6F6)) << "the window took the light palette";
    const QImage light = window.grab().toImage();
    testing::saveScreenshot(light, u"dashboard-kit-light"_s);
    // The loop reads both images at the same coordinates, so they must be equal in size.
    ASSERT_EQ(light.size(), dark.size());
    int differing = 0;
    for (int y = 0; y < light.height(); ++y) {
        for (int x = 0; x < light.width(); ++x) {
            if (light.pixel(x, y) != dark.pixel(x, y))
                ++differing;
        }
    }
    // Zero can be asked for because the clock stands still: the running mark has the same pose in
    // both grabs.
    EXPECT_EQ(differing, 0);
    // Equal images could both be light; this pins them to the dark ground.
    EXPECT_LT(light.pixelColor(660, 850).lightness(), 30);
}

} // namespace
} // namespace nvl
