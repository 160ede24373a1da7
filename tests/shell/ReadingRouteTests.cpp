#include "ShellFixture.h"
#include "platform/ui/Appearance.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "shell/PendingPage.h"
#include "support/GuiScreenshots.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QWebEngineView>

namespace nvl::shelltest {

namespace {

class ReadingRouteTest : public ShellFixture
{
protected:
    ReaderWorkspaceView *workspace() const { return qobject_cast<ReaderWorkspaceView *>(view().routePage()); }

    // The workspace's web view has loaded the page of the open entry.
    bool articleLoaded() const
    {
        return testing::spinUntil([this] {
            const ReaderWorkspaceView *page = workspace();
            if (!page || !model().active())
                return false;
            const ArticleViewCoordinator &coordinator = page->articleWidget().coordinator();
            const QWebEngineView *web = page->articleWidget().webView();
            return web && coordinator.loaded() && coordinator.entryKey() == model().active()->key
                && web->url().adjusted(QUrl::RemoveFragment) == coordinator.page();
        });
    }

    // The screen shows the article: the web view's area holds something besides its paper.
    bool articleDrawn() const
    {
        return testing::spinUntil([this] {
            const QImage screen = testing::screenImage(*workspace()->articleWidget().webView());
            const QRgb paper = screen.pixel(screen.width() - 4, screen.height() - 4);
            for (int y = 0; y < screen.height(); y += 2) {
                for (int x = 0; x < screen.width(); x += 2) {
                    if (screen.pixel(x, y) != paper)
                        return true;
                }
            }
            return false;
        });
    }
};

TEST_F(ReadingRouteTest, AShelfOpensTheWorkspaceWithItsArticle)
{
    start();
    waitForFirstEntry();

    view().openShelf(Shelf::journal);
    waitForListing();
    EXPECT_EQ(view().route(), DesktopRoute::reading());
    ASSERT_NE(workspace(), nullptr) << view().routePage()->objectName().toStdString();
    EXPECT_EQ(view().routePage()->findChild<PendingPage *>(), nullptr);
    EXPECT_TRUE(workspace()->isVisible());
    EXPECT_FALSE(view().landingLayer()->isVisible());
    ASSERT_TRUE(articleLoaded()) << "the open entry's article never loaded";
    EXPECT_EQ(model().active()->key, shelfEntries(Shelf::journal).first().key);
    EXPECT_FALSE(workspace()->articleWidget().coordinator().html().isEmpty());
    EXPECT_TRUE(articleDrawn()) << "the article never reached the screen";

    // Another entry goes to the same workspace, which loads its article.
    QPointer<ReaderWorkspaceView> shown = workspace();
    const QList<Entry> journal = shelfEntries(Shelf::journal);
    ASSERT_GE(journal.size(), 2);
    view().openEntry(journal.at(1));
    EXPECT_EQ(workspace(), shown.data());
    ASSERT_TRUE(articleLoaded());
    EXPECT_EQ(workspace()->articleWidget().coordinator().entryKey(), journal.at(1).key);
}

// The window is shown before the first article's web view exists; that view must not
// make the shown window recreate its native window (which flickers and drops the focus).
TEST_F(ReadingRouteTest, TheFirstArticleKeepsTheShownNativeWindow)
{
    start();
    waitForFirstEntry();
    const WId shown = window().winId();

    view().openShelf(Shelf::journal);
    waitForListing();
    ASSERT_NE(workspace(), nullptr);
    ASSERT_TRUE(articleLoaded()) << "the open entry's article never loaded";
    EXPECT_EQ(window().winId(), shown);
}

// The landing page and the reading route in each interface language and colour scheme,
// for a person to look at.
TEST_F(ReadingRouteTest, ScreenshotsInEveryLanguageAndScheme)
{
    start();
    waitForFirstEntry();
    const std::pair<Language, QString> languages[]
        = {{Language::en, u"en"_s}, {Language::th, u"th"_s}, {Language::zh, u"zh"_s}};
    for (const QString &scheme : {u"light"_s, u"dark"_s}) {
        m_defaults.set(Appearance::settingKey, scheme);
        for (const auto &[language, code] : languages) {
            SCOPED_TRACE(QString(scheme + u' ' + code).toStdString());
            view().selectSection(DesktopSection::discover);
            model().setLanguage(language);
            waitForListing();
            testing::saveScreenshot(window(), u"shell-landing-"_s + code + u'-' + scheme);

            view().openShelf(Shelf::journal);
            waitForListing();
            ASSERT_NE(workspace(), nullptr);
            ASSERT_TRUE(articleLoaded());
            ASSERT_TRUE(testing::spinUntil([this, &scheme] {
                const std::optional<bool> dark = workspace()->articleWidget().coordinator().appliedDark();
                return dark && *dark == (scheme == u"dark"_s);
            }));
            ASSERT_TRUE(articleDrawn()) << "the article never reached the screen";
            testing::saveWindowScreenshot(window(), u"shell-reading-"_s + code + u'-' + scheme);
        }
    }
}

// Quiet reading takes the bars away and gives the workspace, and in it the article, the
// whole window in the same step, with no turn of the event loop in which the article
// stands in the old frame.
TEST_F(ReadingRouteTest, QuietReadingGivesTheArticleTheWholeWindowAtOnce)
{
    start();
    waitForFirstEntry();
    view().openShelf(Shelf::journal);
    waitForListing();
    ASSERT_TRUE(articleLoaded());
    ASSERT_TRUE(view().sidebar()->isVisible());
    ASSERT_TRUE(view().topBar()->isVisible());
    const int narrow = workspace()->articleWidget().width();
    ASSERT_LT(narrow, view().width());

    model().updateReadingControls(true, narrow, model().active()->key);
    ASSERT_TRUE(view().quiet());
    EXPECT_EQ(QRect(workspace()->mapTo(&view(), QPoint(0, 0)), workspace()->size()), view().rect());
    EXPECT_EQ(workspace()->articleWidget().geometry(), workspace()->rect());

    model().revealReadingControls();
    EXPECT_TRUE(view().sidebar()->isVisible());
    EXPECT_EQ(workspace()->articleWidget().width(), narrow) << "the columns come back in the same step";
}

} // namespace

} // namespace nvl::shelltest
