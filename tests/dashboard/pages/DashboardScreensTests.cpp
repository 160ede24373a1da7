#include "DashboardPagesFixture.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DashboardRoutes.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using View = DesktopDashboardContentView;
namespace theme = DesktopDashboardTheme;

using testing::typicalSnapshot;

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xF6F6F6));
    palette.setColor(QPalette::WindowText, QColor(0x101010));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x101010));
    palette.setColor(QPalette::Button, QColor(0xEDEDED));
    palette.setColor(QPalette::ButtonText, QColor(0x101010));
    palette.setColor(QPalette::ToolTipBase, QColor(0xF2F2F4));
    palette.setColor(QPalette::ToolTipText, QColor(0x1D1D1F));
    return palette;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x202124));
    palette.setColor(QPalette::WindowText, QColor(0xEDEDED));
    palette.setColor(QPalette::Base, QColor(0x2A2B2E));
    palette.setColor(QPalette::Text, QColor(0xEDEDED));
    palette.setColor(QPalette::Button, QColor(0x35363A));
    palette.setColor(QPalette::ButtonText, QColor(0xEDEDED));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2A2B2E));
    palette.setColor(QPalette::ToolTipText, QColor(0xEDEDED));
    return palette;
}

// The program's appearance as the program applies it: to the application and to its tips.
void useAppearance(const QPalette &palette)
{
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

// Asks `widget` for its tooltip as the pointer resting on it does, and returns the tip on
// show, if any.
QWidget *toolTipOf(QWidget &widget)
{
    const QPoint at(widget.width() / 2, widget.height() / 2);
    QHelpEvent request(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &request);
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto tip = std::find_if(windows.begin(), windows.end(),
        [](QWidget *window) { return window->inherits("QTipLabel") && window->isVisible(); });
    return tip == windows.end() ? nullptr : *tip;
}

// Hides the tip on show at once, so that the next one is made anew rather than reused.
void hideTips()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel"))
            window->hide();
    }
}

// The colour most pixels of `image` have: a tip's ground.
QColor groundOf(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb most = 0;
    int highest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > highest) {
            highest = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

// The screen in its states, languages and widths, saved to the screens folder; each shot is
// checked for the dark page and legible text.
class DashboardScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The neural mark and the spinner stand still, so that the shots are the same each run.
        ReduceMotion::setOverride(true);
    }

    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        QApplication::setPalette(QPalette());
    }

    View &show(QSize size, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        view = std::make_unique<View>(language, fake.loader());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // A loader that answers at once has its result taken once the report is built.
        if (fake.immediate) {
            EXPECT_TRUE(testing::loadSettled(*view));
        }
        return *view;
    }

    // Saves the shot; the page is the dashboard's dark background and `label` stands off it.
    void checkShot(const QString &name, const QString &label)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, name);
        const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
        EXPECT_LT(testing::relativeLuminance(corner), 0.05) << name.toStdString() << " is not dark";
        auto *text = view->findChild<QLabel *>(label);
        ASSERT_NE(text, nullptr) << label.toStdString();
        ASSERT_TRUE(text->isVisible()) << label.toStdString();
        const QRect area(text->mapTo(view.get(), QPoint(0, 0)), text->size());
        EXPECT_GE(testing::highestContrast(image, area, theme::background), 4.5) << name.toStdString();
    }

    FakeLoader fake;
    std::unique_ptr<View> view;
};

TEST_F(DashboardScreens, LoadingFailureAndReady)
{
    show({1320, 860});
    checkShot(u"dashboard-loading"_s, u"dashboard-title"_s);
    testing::deliverError(*fake.last(), testing::cannotLoad());
    checkShot(u"dashboard-load-error"_s, u"dashboard-title"_s);
    view->refresh();
    testing::deliver(*view, *fake.last(), resultOf(typicalSnapshot()));
    checkShot(u"dashboard-ready-en"_s, u"dashboard-region"_s);
}

TEST_F(DashboardScreens, ThaiAndChineseAtTheDefaultAndTheMinimumWidth)
{
    fake.immediate = resultOf(typicalSnapshot(), false, true, DesktopDashboardNode::beijing);
    for (const auto &[language, code] :
        {std::pair {DesktopDashboardLanguage::th, "th"}, std::pair {DesktopDashboardLanguage::zh, "zh"}}) {
        for (const QSize size : {QSize(1320, 860), QSize(700, 560)}) {
            const QString name = u"dashboard-ready-"_s + QLatin1String(code) + u'-' + QString::number(size.width());
            SCOPED_TRACE(name.toStdString());
            show(size, language);
            checkShot(name, u"dashboard-period"_s);
        }
    }
}

TEST_F(DashboardScreens, StaysDarkUnderTheLightAppearance)
{
    QApplication::setPalette(lightPalette());
    fake.immediate = resultOf(typicalSnapshot(), true);
    show({1320, 860});
    view->setPage(DashboardPage::content);
    // The page change scrolls to the controls; the masthead comes back into view.
    view->scrollArea()->verticalScrollBar()->setValue(0);
    checkShot(u"dashboard-light-appearance"_s, u"dashboard-title"_s);
    const QImage image = view->grab().toImage();
    // The methodology button keeps the dashboard's colours, not the light window's.
    QWidget *methodology = view->findChild<QWidget *>(u"dashboard-methodology"_s);
    const QPoint inside = methodology->mapTo(view.get(), QPoint(2, 2));
    EXPECT_LT(testing::relativeLuminance(image.pixelColor(inside)), 0.1);
}

TEST_F(DashboardScreens, TooltipsAreDarkOnTheDashboardAndTheProgramsElsewhere)
{
    fake.immediate = resultOf(typicalSnapshot());
    // A widget of the program beside the dashboard, in a window of its own.
    QPushButton outside(u"Outside"_s);
    outside.setToolTip(u"Elsewhere"_s);
    // The tip `widget` opens: its text legible on it, and its ground.
    const auto groundOfTip = [](QWidget &widget, const QString &shot) -> std::string {
        QWidget *tip = toolTipOf(widget);
        EXPECT_NE(tip, nullptr) << shot.toStdString();
        if (!tip)
            return {};
        EXPECT_EQ(QToolTip::text(), widget.toolTip());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tip));
        const QImage image = tip->grab().toImage();
        testing::saveScreenshot(image, shot);
        const QColor ground = groundOf(image);
        // Inside the tip's frame, which is drawn in the text's colour.
        EXPECT_GE(testing::highestContrast(image, image.rect().adjusted(2, 2, -2, -2), ground), 4.5)
            << shot.toStdString();
        return ground.name().toStdString();
    };
    const auto programs = [](const QPalette &palette) {
        return palette.color(QPalette::Inactive, QPalette::ToolTipBase).name().toStdString();
    };
    const std::string dashboards = theme::raised.name().toStdString();
    const struct
    {
        QPalette first;
        QPalette then;
        QString name;
    } appearances[] = {{lightPalette(), darkPalette(), u"light"_s}, {darkPalette(), lightPalette(), u"dark"_s}};
    for (const auto &appearance : appearances) {
        SCOPED_TRACE(appearance.name.toStdString());
        const QString suffix = u'-' + appearance.name;
        useAppearance(appearance.first);
        outside.show();
        show({1320, 860});
        hideTips();
        auto *refresh = view->findChild<QWidget *>(u"dashboard-refresh"_s);
        ASSERT_NE(refresh, nullptr);

        // A new tip on the dashboard; the same tip as the pointer moves on to the program's
        // widget and back.
        EXPECT_EQ(groundOfTip(*refresh, u"dashboard-tooltip-refresh"_s + suffix), dashboards);
        EXPECT_EQ(groundOfTip(outside, u"dashboard-tooltip-program"_s + suffix), programs(appearance.first));
        EXPECT_EQ(groundOfTip(*refresh, u"dashboard-tooltip-refresh-again"_s + suffix), dashboards);

        // The reader changes the program's appearance while the tip shows; the pointer moves
        // on to the round button that closes a sheet (a window of its own), and out.
        useAppearance(appearance.then);
        view->setDetail(DashboardDetail::comparison);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->sheet()));
        auto *close = view->sheet()->findChild<QWidget *>(u"dashboard-detail-close"_s);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(groundOfTip(*close, u"dashboard-tooltip-close"_s + suffix), dashboards);
        EXPECT_EQ(groundOfTip(outside, u"dashboard-tooltip-program-after"_s + suffix), programs(appearance.then));
        view->setDetail(std::nullopt);
    }
    hideTips();
    QToolTip::setPalette(QPalette());
}

TEST_F(DashboardScreens, ThePinnedControlsHideThePageScrollingUnderThem)
{
    // The overview's figure tiles (drawn with a shadow) and its chart pass under the pinned
    // controls: whatever lies beneath, the controls look the same, on the page's opaque
    // background.
    fake.immediate = resultOf(typicalSnapshot());
    show({1320, 860});
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    const int pinned = view->controlsPlaceholder()->mapTo(view->scrollArea()->widget(), QPoint(0, 0)).y();
    QList<QImage> shots;
    for (const int below : {40, 110, 260}) {
        bar->setValue(pinned + below);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(view->controls()->y(), 0) << "the controls are not pinned";
        const QRect controls(view->controls()->mapTo(view.get(), QPoint(0, 0)), view->controls()->size());
        shots.append(view->grab(controls).toImage());
    }
    testing::saveScreenshot(shots.first(), u"dashboard-pinned-controls"_s);
    for (qsizetype i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i], shots.first()) << "the page shows through the controls";
    // Between the site chips and the page buttons: the page's background itself.
    const QWidget *rail = view->findChild<QWidget *>(u"dashboard-view-rail"_s);
    const int gap = rail->mapTo(view->controls(), QPoint(0, 0)).y() - 5;
    EXPECT_EQ(shots.first().pixelColor(shots.first().width() - 4, gap).name(), theme::background.name());
}

TEST_F(DashboardScreens, MenusListsAndPressedControlsStayDarkUnderTheLightAppearance)
{
    QApplication::setPalette(lightPalette());
    fake.immediate = resultOf(typicalSnapshot());
    show({1320, 860});
    const auto darkAt = [](const QImage &image, QPoint at, const char *what) {
        EXPECT_LT(testing::relativeLuminance(image.pixelColor(at)), 0.05)
            << what << " is light: " << image.pixelColor(at).name().toStdString();
    };

    // The content page's language menu, and its button pressed.
    view->setPage(DashboardPage::content);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *button = view->findChild<QToolButton *>(u"dashboard-content-language"_s);
    ASSERT_NE(button, nullptr);
    button->setDown(true);
    const QImage pressed = button->grab().toImage();
    testing::saveScreenshot(pressed, u"dashboard-light-appearance-pressed-language"_s);
    darkAt(pressed, QPoint(3, pressed.height() / 2), "the pressed button");
    button->setDown(false);
    // A window that pops up: dark to its corner, its texts light on it.
    const auto checkPopup = [&](QWidget *popup, const QString &shot, const char *what) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const QImage image = popup->grab().toImage();
        testing::saveScreenshot(image, shot);
        darkAt(image, QPoint(image.width() - 4, image.height() - 4), what);
        EXPECT_GE(testing::highestContrast(image, image.rect(), theme::background), 7.0) << what;
    };
    QMenu *menu = button->menu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    checkPopup(menu, u"dashboard-light-appearance-language-menu"_s, "the language menu");
    menu->hide();

    // The comparison sheet's metric picker and its list.
    view->setDetail(DashboardDetail::comparison);
    auto *picker = view->sheet()->findChild<QComboBox *>(u"dashboard-detail-metric"_s);
    ASSERT_NE(picker, nullptr);
    picker->showPopup();
    checkPopup(picker->view()->window(), u"dashboard-light-appearance-metric-picker"_s, "the picker's list");
    picker->hidePopup();
    view->setDetail(std::nullopt);

    // The world map's caption over a map without placed countries: light ink on its capsule.
    view->setPage(DashboardPage::world);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *caption = view->findChild<QLabel *>(u"caption"_s);
    ASSERT_TRUE(caption && caption->isVisible());
    const QImage captionShot = caption->grab().toImage();
    darkAt(captionShot, QPoint(caption->width() / 2, 2), "the caption's capsule");
    EXPECT_GE(testing::highestContrast(captionShot, captionShot.rect(), theme::surface), 7.0);
}

} // namespace
} // namespace nvl
