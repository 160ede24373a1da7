#include "DashboardPagesFixture.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DesktopDashboardView.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using View = DesktopDashboardContentView;
using Map = DesktopDashboardWorldMap;
namespace theme = DesktopDashboardTheme;

// The typical snapshot with countries the shipped geometry places: each website has
// most of them, so that every website has its own lines. `withoutJapan` drops Japan.
DesktopDashboardSnapshot worldSnapshot(bool withoutJapan = false)
{
    return testing::snapshotWithCountries(
        {{u"Japan"_s, 420}, {u"United States"_s, 380}, {u"中国"_s, 300}, {u"Germany"_s, 150}, {u"Thailand"_s, 120},
            {u"France"_s, 90}, {u"Brazil"_s, 60}, {u"Australia"_s, 40}, {u"Kenya"_s, 25}, {u"(not set)"_s, 10}},
        withoutJapan ? u"Japan"_s : QString());
}

class DashboardWorldPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(false);
        ScenePhaseWatch::setOverride(ScenePhase::active);
        fake.immediate = resultOf(worldSnapshot());
    }
    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        ScenePhaseWatch::setOverride(std::nullopt);
    }

    View &show(QSize size, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        view = std::make_unique<View>(language, fake.loader());
        view->resize(size);
        view->show();
        EXPECT_TRUE(testing::loadSettled(*view));
        EXPECT_TRUE(view->result().has_value());
        view->setPage(DashboardPage::world);
        return *view;
    }
    Map *map() const { return view->findChild<Map *>(u"dashboard-world-map"_s); }
    static const DesktopDashboardMapReport::Row &row(const Map &map, const QString &id)
    {
        for (const auto &row : map.report().playable) {
            if (row.id == id)
                return row;
        }
        throw std::runtime_error("no such row");
    }
    // Refreshes and waits until the screen has taken the loader's answer.
    void reload(DesktopDashboardSnapshot snapshot)
    {
        fake.immediate = resultOf(std::move(snapshot));
        QSignalSpy finished(view.get(), &View::loadFinished);
        view->refresh();
        EXPECT_TRUE(testing::spinUntil([&] { return !finished.isEmpty(); }));
    }

    FakeLoader fake;
    std::unique_ptr<View> view;
};

TEST_F(DashboardWorldPage, ShowsTheMapWithTheWebsitesInScope)
{
    show({1320, 860});
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(view->findChild<QWidget *>(u"pending-dashboard-world"_s), nullptr);
    EXPECT_TRUE(map()->isVisible());
    EXPECT_TRUE(map()->wide());
    EXPECT_EQ(map()->sites().size(), 3);
    // Japan, the United States, China and the others are placed; "(not set)" is not.
    EXPECT_GE(map()->report().playable.size(), 9);
    EXPECT_EQ(map()->report().unlocated, 1);

    view->selectSite(u"union"_s);
    ASSERT_EQ(map()->sites().size(), 1);
    EXPECT_EQ(map()->sites().first().id, u"union"_s);
    EXPECT_EQ(map()->sites().first().name, u"ZURAROVEDAZ"_s);
}

TEST_F(DashboardWorldPage, StartsAfreshForAnotherWebsiteOrWhenShownAgain)
{
    show({1320, 860});
    QPointer<Map> first = map();
    first->choose(row(*first, u"JP"_s));
    first->chooseSite(u"asset"_s);

    view->selectSite(u"asset"_s);
    QPointer<Map> second = map();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->selection(), Map::Selection {});

    second->choose(row(*second, u"JP"_s));
    view->setPage(DashboardPage::overview);
    EXPECT_EQ(map(), nullptr);
    view->setPage(DashboardPage::world);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(map()->selection(), Map::Selection {});
}

TEST_F(DashboardWorldPage, KeepsTheChoicesAcrossAReloadAnotherLanguageOrWidth)
{
    show({1320, 860});
    map()->choose(row(*map(), u"JP"_s));
    map()->chooseSite(u"asset"_s);
    const Map::Selection chosen {u"JP"_s, u"asset"_s, false};
    ASSERT_EQ(map()->selection(), chosen);

    view->setLanguage(DesktopDashboardLanguage::zh);
    EXPECT_EQ(map()->language(), DesktopDashboardLanguage::zh);
    EXPECT_EQ(map()->selection(), chosen);

    view->resize(600, 860);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_FALSE(view->wide());
    EXPECT_FALSE(map()->wide());
    EXPECT_EQ(map()->selection(), chosen);

    // A reload keeps them while their rows are there, and drops a country that is gone.
    reload(worldSnapshot());
    EXPECT_EQ(map()->selection(), chosen);
    reload(worldSnapshot(true));
    EXPECT_EQ(map()->selection(), (Map::Selection {std::nullopt, u"asset"_s, false}));
}

TEST_F(DashboardWorldPage, ALanguageSwitchKeepsTheWorldPageAndTheChosenWebsite)
{
    // Chosen with the mouse, as a reader does, through the shell's entry to the dashboard;
    // then the language changes: on its own, while a refresh is under way, and with a key
    // pressed after it (a rail button that took the focus would take a space as a click).
    DesktopDashboardView shell(Language::en, fake.loader());
    shell.resize(1320, 860);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    View *screen = shell.content();
    ASSERT_TRUE(testing::loadSettled(*screen));
    ASSERT_TRUE(screen->result().has_value());
    const auto click = [&](const QString &name) {
        auto *button = screen->controls()->findChild<QAbstractButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click(u"dashboard-site-asset"_s);
    click(u"dashboard-view-world"_s);
    ASSERT_EQ(screen->page(), DashboardPage::world);
    ASSERT_EQ(screen->site(), u"asset"_s);
    // What the reader sees chosen: one page button and one chip, the world's and asset's.
    const auto checkChosen = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(screen->page(), DashboardPage::world);
        EXPECT_EQ(screen->site(), u"asset"_s);
        QStringList checked;
        for (auto *button : screen->controls()->findChildren<QAbstractButton *>()) {
            if (button->isChecked())
                checked << button->objectName();
        }
        checked.sort();
        EXPECT_EQ(checked, (QStringList {u"dashboard-site-asset"_s, u"dashboard-view-world"_s}));
        EXPECT_NE(screen->findChild<Map *>(u"dashboard-world-map"_s), nullptr);
    };

    shell.setLanguage(Language::zh);
    checkChosen("after a switch");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen, Qt::Key_Space);
    checkChosen("after a space");

    fake.immediate.reset();
    screen->refresh();
    shell.setLanguage(Language::th);
    checkChosen("during a refresh");
    testing::deliver(*screen, *fake.last(), resultOf(worldSnapshot()));
    checkChosen("after the refresh");
    shell.setLanguage(Language::en);
    checkChosen("after switching back");
}

// The world page as a reader sees it: playing with the presented country's tag, then a
// country and a website chosen, in three languages, wide and narrow.
class DashboardWorldPageScreens : public DashboardWorldPage,
                                  public ::testing::WithParamInterface<std::tuple<QString, bool>>
{
protected:
    // The name tag's box on the view, for the row the map tags.
    QRect tagOnView(const DesktopDashboardMapReport::Row &tagged) const
    {
        auto *canvas = map()->canvas();
        const QSizeF size(canvas->size());
        const auto layout = DesktopDashboardMapLayout::of(size);
        const QRectF measured = QFontMetricsF(DesktopDashboardWorldMapCanvas::tagFont())
                                    .boundingRect(QRectF(0, 0, size.width() - 8, 30),
                                        Qt::AlignCenter | Qt::TextWordWrap, canvas->tagText(tagged));
        const QRectF box = DesktopDashboardWorldMapCanvas::tagRect(
            measured.size(), layout.project(tagged.point->at(0), tagged.point->at(1)), size.width());
        return QRect(canvas->mapTo(view.get(), box.toAlignedRect().topLeft()), box.toAlignedRect().size());
    }
    // The tag is drawn: its box is the card's surface colour, and its text stands off it.
    void checkTag(const QImage &shot, const DesktopDashboardMapReport::Row &tagged, const QString &name)
    {
        const QRect box = tagOnView(tagged);
        ASSERT_TRUE(shot.rect().contains(box)) << name.toStdString();
        const QColor edge = shot.pixelColor(box.left() + 2, box.center().y());
        EXPECT_LE(std::abs(edge.red() - theme::surface.red()) + std::abs(edge.green() - theme::surface.green())
                + std::abs(edge.blue() - theme::surface.blue()),
            30)
            << name.toStdString() << " " << edge.name().toStdString();
        EXPECT_GE(testing::highestContrast(shot, box, theme::surface), 7.0) << name.toStdString();
    }
};

TEST_P(DashboardWorldPageScreens, PlayingAndChosen)
{
    const auto [code, wide] = GetParam();
    const auto language = *DesktopDashboardLanguage::fromRaw(code);
    // Tall enough for the whole page, so that the shot holds the map and its list.
    show(wide ? QSize(1320, 1500) : QSize(680, 1900), language);
    ASSERT_EQ(view->wide(), wide);
    ASSERT_NE(map(), nullptr);
    auto *play = map()->findChild<QAbstractButton *>(u"dashboard-world-playback"_s);
    ASSERT_TRUE(play && play->isVisible());
    play->click();
    ASSERT_TRUE(map()->presentedCountry());
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString suffix = code + (wide ? u"-wide"_s : u"-narrow"_s);

    const QImage playing = view->grab().toImage();
    testing::saveScreenshot(playing, u"dashboard-world-playing-"_s + suffix);
    checkTag(playing, map()->report().playable.first(), u"playing"_s);
    auto *title = map()->findChild<QLabel *>(u"title"_s);
    const QRect titleArea(title->mapTo(view.get(), QPoint()), title->size());
    EXPECT_GE(testing::highestContrast(playing, titleArea, theme::surface), 4.5);

    const auto &japan = row(*map(), u"JP"_s);
    map()->choose(japan);
    map()->chooseSite(u"asset"_s);
    ASSERT_EQ(map()->selectedCountry(), u"JP"_s);
    // The country list lists the website's rows under the country's card: laid out again.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage chosen = view->grab().toImage();
    testing::saveScreenshot(chosen, u"dashboard-world-chosen-"_s + suffix);
    checkTag(chosen, japan, u"chosen"_s);
    // The chosen website's card is edged brighter than another's.
    auto brightestEdge = [&](const QString &id) {
        auto *card = map()->findChild<QWidget *>(u"dashboard-world-site-"_s + id);
        const QPoint top = card->mapTo(view.get(), QPoint(card->width() / 2, 0));
        return testing::relativeLuminance(chosen.pixelColor(top));
    };
    EXPECT_GT(brightestEdge(u"asset"_s), brightestEdge(u"union"_s) * 1.5);
}

INSTANTIATE_TEST_SUITE_P(Languages, DashboardWorldPageScreens,
    ::testing::Combine(::testing::Values(u"en"_s, u"th"_s, u"zh"_s), ::testing::Bool()));

} // namespace
} // namespace nvl
