#include "ShellFixture.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "dashboard/pages/DesktopDashboardView.h"
#include "shell/DesktopSidebar.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace nvl::shelltest {

namespace {

class DashboardPageTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        start();
        waitForFirstEntry();
    }
};

// The explore page's link opens the dashboard in place of its pending panel, over the
// fixture's loader, and the sidebar's language relabels it without a new load.
TEST_F(DashboardPageTest, TheExploreLinkOpensTheDashboardWhichFollowsTheLanguage)
{
    model().setLanguage(Language::en);
    activate();
    view().selectSection(DesktopSection::explore);
    QAbstractButton *link = nullptr;
    ASSERT_TRUE(testing::spinUntil([&] {
        link = view().landingLayer()->findChild<QAbstractButton *>(u"explore-dashboard"_s);
        return link && link->isVisible();
    })) << "no visible explore-dashboard link";
    QTest::mouseClick(link, Qt::LeftButton);

    const DesktopRoute dashboard = DesktopRoute::featurePage(DesktopFeature::dashboard);
    ASSERT_TRUE(testing::spinUntil([&] { return view().route() == dashboard; })) << "the route did not change";
    auto *page = qobject_cast<DesktopDashboardView *>(view().routePage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testing::spinUntil([&] {
        QWidget *scroll = page->findChild<QWidget *>(u"dashboard-scroll"_s);
        return scroll && scroll->isVisible();
    })) << "no dashboard-scroll";
    ASSERT_TRUE(testing::spinUntil([&] {
        QWidget *status = page->findChild<QWidget *>(u"dashboard-report-status"_s);
        return status && status->isVisible();
    })) << "the snapshot never showed";
    EXPECT_EQ(page->content()->statusWord(), u"ready"_s);
    EXPECT_EQ(window().findChild<QWidget *>(u"pending-feature-dashboard"_s), nullptr);

    auto *title = page->findChild<QLabel *>(u"dashboard-title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Platform overview"_s);
    page->content()->selectSite(u"asset"_s);
    QToolButton *menuButton = view().sidebar()->languageMenu();
    const QList<QAction *> items = menuButton->menu()->actions();
    ASSERT_EQ(items.size(), qsizetype(allLanguages.size()));
    items.at(0)->trigger(); // zh
    EXPECT_EQ(model().language(), Language::zh);
    EXPECT_EQ(view().routePage(), page);
    EXPECT_EQ(page->findChild<QLabel *>(u"dashboard-title"_s), title);
    EXPECT_EQ(title->text(), u"平台运营概览"_s);
    EXPECT_EQ(page->content()->site(), u"asset"_s);
}

// Every page and sheet of the dashboard, in the window over the typical snapshot, in each of
// the seven languages.
class DashboardWalkTest : public DashboardPageTest
{
protected:
    void SetUp() override
    {
        m_dashboardDocument = [](const snapshots::SiteHosts &hosts) { return snapshots::typical(hosts); };
        DashboardPageTest::SetUp();
    }

    // Opens the dashboard from the explore page's link and waits for the snapshot.
    DesktopDashboardView *openDashboard()
    {
        activate();
        view().selectSection(DesktopSection::explore);
        QAbstractButton *link = nullptr;
        EXPECT_TRUE(testing::spinUntil([&] {
            link = view().landingLayer()->findChild<QAbstractButton *>(u"explore-dashboard"_s);
            return link && link->isVisible();
        })) << "no visible explore-dashboard link";
        if (!link)
            return nullptr;
        QTest::mouseClick(link, Qt::LeftButton);
        auto *page = qobject_cast<DesktopDashboardView *>(view().routePage());
        EXPECT_TRUE(testing::spinUntil([&] {
            page = qobject_cast<DesktopDashboardView *>(view().routePage());
            return page && page->content()->result().has_value() && !page->content()->isLoading();
        })) << "the snapshot never showed";
        return page;
    }

    // The widget named `name` in the window, shown.
    QWidget *shown(const QString &name) const
    {
        for (QWidget *found : window().findChildren<QWidget *>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }

    // The identifiers of `names` that no shown widget of the window carries, one line.
    std::string missing(const QStringList &names) const
    {
        QStringList absent;
        for (const QString &name : names) {
            if (!shown(name))
                absent << name;
        }
        return absent.join(u", "_s).toStdString();
    }

    // Some shown widget whose name is `prefix` followed by an item's id (none of `parts`).
    QWidget *shownItem(const QString &prefix, const QStringList &parts = {}) const
    {
        const QRegularExpression item(u"^"_s + QRegularExpression::escape(prefix) + u".+$"_s);
        for (QWidget *found : window().findChildren<QWidget *>(item)) {
            if (found->isVisible() && !parts.contains(found->objectName().mid(prefix.size())))
                return found;
        }
        return nullptr;
    }

    // The names of every object in the window, its sheets included, that stands in for a
    // part not yet built.
    std::string pendingParts() const
    {
        QStringList found;
        QObjectList roots {&window()};
        for (QWidget *top : QApplication::topLevelWidgets())
            roots << top;
        for (QObject *root : roots) {
            QObjectList all = root->findChildren<QObject *>();
            all << root;
            for (const QObject *object : all) {
                const QString name = object->objectName();
                if (name.startsWith(u"pending-dashboard-"_s) || name == u"pending-feature-dashboard"_s)
                    found << name;
            }
        }
        found.removeDuplicates();
        return found.join(u", "_s).toStdString();
    }

    // Saves the shot; the ground is the dashboard's dark one and `label`'s area stands off it.
    static void checkShot(const QImage &image, const QString &name, QWidget *label, QWidget *in)
    {
        testing::saveScreenshot(image, name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
        EXPECT_LT(testing::relativeLuminance(corner), 0.05) << name.toStdString() << " is not dark";
        ASSERT_NE(label, nullptr) << name.toStdString();
        ASSERT_TRUE(label == in || in->isAncestorOf(label)) << name.toStdString();
        const QRect area(label->mapTo(in, QPoint(0, 0)), label->size());
        ASSERT_TRUE(image.rect().intersects(area)) << name.toStdString();
        EXPECT_GE(testing::highestContrast(image, area, DesktopDashboardTheme::background), 4.5)
            << name.toStdString() << ": " << label->objectName().toStdString();
    }
};

// The identifiers every page shows around it: the masthead, the status strip and the
// controls with their rails.
QStringList screenIdentifiers(const DesktopDashboardContentView &screen)
{
    QStringList names {u"dashboard-scroll"_s, u"dashboard-refresh"_s, u"dashboard-title"_s,
        u"dashboard-report-status"_s, u"dashboard-source"_s, u"dashboard-methodology"_s, u"dashboard-period"_s,
        u"dashboard-region"_s, u"dashboard-view-rail"_s, u"dashboard-site-all"_s};
    for (DashboardPage page : allDashboardPages)
        names << u"dashboard-view-"_s + raw(page);
    for (const auto &site : screen.result()->snapshot.sites)
        names << u"dashboard-site-"_s + site.id;
    return names;
}

// The identifiers of a page's own parts.
QStringList pageIdentifiers(DashboardPage page, DesktopDashboardContentView &screen)
{
    switch (page) {
    case DashboardPage::overview:
        return {u"dashboard-kpi-views"_s, u"dashboard-kpi-users"_s, u"dashboard-kpi-sessions"_s,
            u"dashboard-kpi-engagement"_s, u"dashboard-data-brief"_s, u"dashboard-trend-chart"_s,
            u"dashboard-monthly"_s, u"dashboard-comparison"_s};
    case DashboardPage::content:
        return {u"dashboard-filters"_s, u"dashboard-content-scope"_s, u"dashboard-content-language"_s,
            u"dashboard-treemap"_s, u"dashboard-sections"_s, u"dashboard-language-matrix"_s};
    case DashboardPage::audience:
        return {u"dashboard-source-flow"_s};
    case DashboardPage::terminals: {
        QStringList names;
        for (const auto &terminal : screen.report()->terminals)
            names << u"dashboard-terminal-"_s + terminal.id;
        return names;
    }
    case DashboardPage::world: {
        QStringList names {u"dashboard-world-map"_s, u"dashboard-world-countries"_s};
        // The playback is there only for countries that have a place on the map.
        const auto *map = screen.findChild<DesktopDashboardWorldMap *>();
        if (!map || !map->report().playable.isEmpty())
            names << u"dashboard-world-playback"_s;
        for (const auto &site : screen.result()->snapshot.sites)
            names << u"dashboard-world-site-"_s + site.id;
        return names;
    }
    }
    return {};
}

// The page that opens each sheet, and the button on it that does.
struct SheetOpener
{
    DashboardDetail detail;
    DashboardPage page;
    QString button;
};

const SheetOpener sheetOpeners[] {
    {DashboardDetail::methodology, DashboardPage::overview, u"dashboard-methodology"_s},
    {DashboardDetail::monthly, DashboardPage::overview, u"dashboard-monthly"_s},
    {DashboardDetail::comparison, DashboardPage::overview, u"dashboard-comparison"_s},
    {DashboardDetail::sections, DashboardPage::content, u"dashboard-sections"_s},
};

// In every language, through the sidebar's menu: each page from its rail button and each
// sheet from its button, opened and closed again, with every identifier found, no part
// still pending and a legible shot of each.
TEST_F(DashboardWalkTest, EveryDashboardPageAndSheetOpensInEveryLanguage)
{
    model().setLanguage(Language::en);
    DesktopDashboardView *page = openDashboard();
    ASSERT_NE(page, nullptr);
    DesktopDashboardContentView *screen = page->content();
    const QList<QAction *> items = view().sidebar()->languageMenu()->menu()->actions();
    ASSERT_EQ(items.size(), qsizetype(allLanguages.size()));

    for (std::size_t index = 0; index < allLanguages.size(); ++index) {
        const Language language = allLanguages[index];
        const QString code = raw(language);
        SCOPED_TRACE(code.toStdString());
        items.at(qsizetype(index))->trigger();
        ASSERT_EQ(model().language(), language);
        ASSERT_EQ(view().routePage(), page) << "the language made a new dashboard";
        ASSERT_EQ(screen->language().code(), code);
        // The whole length of each page where the scripts differ most.
        const bool wholePages = language == Language::en || language == Language::th || language == Language::zh;

        // Each page from its rail button.
        for (DashboardPage shownPage : allDashboardPages) {
            const QString name = raw(shownPage);
            SCOPED_TRACE(name.toStdString());
            auto *button = qobject_cast<QAbstractButton *>(shown(u"dashboard-view-"_s + name));
            ASSERT_NE(button, nullptr) << "no rail button";
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(testing::spinUntil([&] { return screen->page() == shownPage; })) << "the page never showed";
            ASSERT_TRUE(testing::spinUntil([&] { return shown(u"dashboard-footer"_s) != nullptr; }));
            EXPECT_EQ(screen->statusWord(), u"ready"_s);
            EXPECT_EQ(shown(u"dashboard-load-error"_s), nullptr);
            EXPECT_EQ(missing(screenIdentifiers(*screen)), "");
            EXPECT_EQ(missing(pageIdentifiers(shownPage, *screen)), "");
            if (shownPage == DashboardPage::content) {
                EXPECT_NE(shownItem(u"dashboard-treemap-section-"_s), nullptr) << "no treemap tile";
            }
            if (shownPage == DashboardPage::world) {
                // A country of the list opens its card.
                auto *country = qobject_cast<QAbstractButton *>(
                    shownItem(u"dashboard-world-country-"_s, {u"list"_s, u"detail"_s}));
                ASSERT_NE(country, nullptr) << "no country row";
                QTest::mouseClick(country, Qt::LeftButton);
                EXPECT_TRUE(testing::spinUntil([&] { return shown(u"dashboard-world-country-detail"_s) != nullptr; }))
                    << "no country card";
            }
            EXPECT_EQ(pendingParts(), "");
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // As the window shows it, and the whole page below the controls.
            checkShot(page->grab().toImage(), u"dashboard-window-"_s + name + u'-' + code,
                shown(u"dashboard-view-"_s + name), page);
            if (wholePages) {
                QWidget *area = screen->pageArea();
                checkShot(area->grab().toImage(), u"dashboard-window-"_s + name + u"-page-"_s + code, area, area);
            }
        }

        // Each sheet from its button, closed again by its own.
        for (const SheetOpener &opener : sheetOpeners) {
            const QString name = raw(opener.detail);
            SCOPED_TRACE(name.toStdString());
            if (screen->page() != opener.page) {
                QTest::mouseClick(
                    qobject_cast<QAbstractButton *>(shown(u"dashboard-view-"_s + raw(opener.page))), Qt::LeftButton);
                ASSERT_TRUE(testing::spinUntil([&] { return screen->page() == opener.page; }));
            }
            auto *button = qobject_cast<QAbstractButton *>(shown(opener.button));
            ASSERT_NE(button, nullptr) << opener.button.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            QDialog *sheet = nullptr;
            ASSERT_TRUE(testing::spinUntil([&] {
                sheet = screen->sheet();
                return sheet && sheet->isVisible() && shown(u"dashboard-detail-"_s + name);
            })) << "the sheet never opened";
            ASSERT_TRUE(nvl::testing::waitForExposed(sheet));
            EXPECT_EQ(screen->detail(), opener.detail);
            EXPECT_EQ(
                missing({u"dashboard-detail-"_s + name, u"dashboard-detail-title"_s, u"dashboard-detail-close"_s}), "");
            EXPECT_EQ(pendingParts(), "");
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            checkShot(sheet->grab().toImage(), u"dashboard-window-sheet-"_s + name + u'-' + code,
                sheet->findChild<QWidget *>(u"dashboard-detail-title"_s), sheet);
            QTest::mouseClick(qobject_cast<QAbstractButton *>(sheet->findChild<QWidget *>(u"dashboard-detail-close"_s)),
                Qt::LeftButton);
            ASSERT_TRUE(testing::spinUntil([&] { return screen->sheet() == nullptr && !screen->detail(); }))
                << "the sheet did not close";
        }
    }
    EXPECT_EQ(view().routePage(), page);
}

} // namespace

} // namespace nvl::shelltest
