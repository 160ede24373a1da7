/*
 * Runs the reader workspace as a real window over a fixture library and a live web page, and
 * checks its columns, drawers, find bar, quiet reading and site pages. The fixture opens an
 * article, builds a 1320 by 900 workspace on the model and waits until the page is loaded and
 * styled. The tests then act through the model, the sidebar state, the notification hub or
 * simulated input, and read the result from widget geometry, the model or the page itself. Widget
 * changes can be read at once or after a turn of the event loop, while answers from the page come
 * later and are polled with eventually().
 */
#include "audio/AudioFixture.h"
#include "model/ReaderModelFixture.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "previews/LinkedContentView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReadingColors.h"
#include "reader/markdown/MarkdownEditor.h"
#include "reader/web/WebWait.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"
#include "workspace/ArticleFindBar.h"
#include "workspace/ArticleToolbar.h"
#include "workspace/ListingDragHandle.h"
#include "workspace/ReaderContents.h"
#include "workspace/ReaderContentsRow.h"
#include "workspace/ReaderContentsState.h"
#include "workspace/ReaderPlaceholder.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReaderWorkspaceView.h"
#include "workspace/ReadingList.h"
#include "workspace/ReturnToTopButton.h"
#include "workspace/SiteListing.h"
#include "workspace/SitePageDetail.h"
#include "workspace/SitePageRow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::modeltest;

namespace {

// The reading row starts below the toolbar row and its divider.
constexpr int belowToolbar = ArticleToolbar::rowHeight + 1;

// The web tests' wait, named apart from the model fixture's own.
bool eventually(const std::function<bool()> &condition)
{
    return nvl::testing::waitUntil(condition);
}

// The workspace is built on the model and panels of the base fixture and on the services held
// here, so it has to be the last thing made and the first thing destroyed. Tests change the model
// and the sidebar state directly and expect the workspace to follow.
class ReaderWorkspaceWeb : public ReaderModelTest
{
protected:
    void SetUp() override
    {
        // The article is selected before the workspace exists, so each test begins with an entry
        // already open and not with a placeholder. A failed assertion in SetUp keeps the test body
        // from running, which is why the bodies can use the article and its web view without
        // checking for them first.
        writeState(englishState());
        ReaderModel &model = start();
        model.select(entry(Language::en, fixtureBlog), false);
        ASSERT_TRUE(model.article());
        workspace = std::make_unique<ReaderWorkspaceView>(model, *m_panels, appearance, defaults, narration.start());
        workspace->resize(1320, 900);
        workspace->show();
        ASSERT_TRUE(pageReady());
    }

    void TearDown() override
    {
        // The workspace holds on to the model and panels that the base class owns, so it must be
        // gone before the base tears down. Resetting is harmless when a test has already destroyed
        // the workspace itself.
        workspace.reset();
        ReaderModelTest::TearDown();
    }

    ReaderModel &model() const { return *m_model; }
    ReaderSidebarState &state() const { return workspace->sidebarState(); }
    ArticleViewCoordinator &coordinator() const { return workspace->articleWidget().coordinator(); }

    // The shown page is loaded and its page script has run with the current values.
    bool pageReady() const
    {
        // All the conditions are read anew on each try, since a load can still be under way. The
        // fragment is left out of the comparison because a heading in the address does not make it
        // another page. The style is the paper and the font joined without a separator: "white"
        // and "system" give "whitesystem".
        return eventually([this] {
            QWebEngineView *view = workspace->articleWidget().webView();
            return view && coordinator().loaded() && view->url().adjusted(QUrl::RemoveFragment) == coordinator().page()
                && coordinator().appliedStyle() == workspace->readingPaper() + workspace->readingFont();
        });
    }

    // The screen shows the page as laid out at the width of its place: the start of the
    // footer's text, where the page places it now, is drawn (a wider earlier frame has
    // paper there) and the lower right corner shows paper (a narrower one leaves the
    // view's own background there).
    bool pageShownAtItsWidth() const
    {
        // The paper colour is taken once, before the wait, so the colour scheme must have settled
        // when this is called. The footer also has to be inside the visible part of the page: if
        // it is below the lower edge no text pixel can be found and the wait runs out.
        QWebEngineView &view = *workspace->articleWidget().webView();
        const QColor paper = ReadingColors::paper(appearance.scheme());
        // The box is taken from a range over the footer's contents and not from the footer
        // element, so it begins where the text begins and not at the edge of a wider block.
        const QString footerScript = u"(() => { const range = document.createRange();"
                                     " range.selectNodeContents(document.querySelector('footer'));"
                                     " const box = range.getBoundingClientRect();"
                                     " return [window.innerWidth, box.left, box.top, box.bottom]; })()"_s;
        return eventually([&] {
            // While the page cannot answer, the missing value turns into an empty list, which
            // fails the size check and leads to another try. Once there is an answer, the page
            // must also report the width of the widget, because the page learns of a resize later
            // than the widget does.
            const std::optional<QVariant> answer
                = nvl::testing::evaluate(*view.page(), footerScript, ArticleViewCoordinator::readingWorldID);
            const QVariantList box = answer.value_or(QVariant()).toList();
            if (box.size() != 4 || box[0].toInt() != view.width())
                return false;
            const QImage screen = nvl::testing::screenImage(view);
            if (screen.pixelColor(screen.width() - 20, screen.height() - 20).rgb() != paper.rgb())
                return false;
            // Looks through a strip 12 pixels wide from the left edge of the text, over the full
            // height of its box. One pixel that differs from the paper is enough to show that a
            // letter is drawn there. Page coordinates are used directly as image coordinates, so
            // one page pixel has to be one image pixel.
            for (int x = box[1].toInt(); x < box[1].toInt() + 12; ++x) {
                for (int y = box[2].toInt(); y < box[3].toInt(); ++y) {
                    // The box can reach past the edge of the image, and asking for a pixel outside
                    // it would give no usable colour.
                    if (screen.valid(x, y) && screen.pixelColor(x, y).rgb() != paper.rgb())
                        return true;
                }
            }
            return false;
        });
    }

    // Where the page's text stands: the viewport's width with and without its scroll
    // bar, then the left edge and width of the body and of its column.
    struct PageColumn
    {
        double innerWidth = 0;
        // The margins are measured within this width, because a scroll bar is not paper. The
        // tolerance of 1 covers odd remainders: a column of 481 in a width of 1000 may stand at
        // 259, with 259 free on the left and 260 on the right, and still counts as centred.
        double clientWidth = 0;
        double bodyLeft = 0;
        double bodyWidth = 0;
        double mainLeft = 0;
        double mainWidth = 0;

        // As much paper to the left of the column as to the right of it.
        bool centred() const { return std::abs(mainLeft - (clientWidth - mainLeft - mainWidth)) <= 1; }
    };
    std::optional<PageColumn> pageColumn() const
    {
        // All values come from one script run, so they describe the same layout. Separate runs
        // could mix numbers from before and after a resize.
        const QString script = u"(() => { const root = document.documentElement;"
                               " const body = document.body.getBoundingClientRect();"
                               " const main = document.querySelector('main').getBoundingClientRect();"
                               " return [window.innerWidth, root.clientWidth, body.left, body.width, main.left,"
                               " main.width]; })()"_s;
        const QVariantList values = nvl::testing::evaluate(
            *workspace->articleWidget().webView()->page(), script, ArticleViewCoordinator::readingWorldID)
                                        .value_or(QVariant())
                                        .toList();
        // No answer, or a page without a main element, gives no six values and so no column. This
        // is a single reading without a wait, so callers put it inside eventually() and keep the
        // last value they got.
        if (values.size() != 6)
            return std::nullopt;
        return PageColumn {values[0].toDouble(), values[1].toDouble(), values[2].toDouble(), values[3].toDouble(),
            values[4].toDouble(), values[5].toDouble()};
    }

    void resizeTo(int width)
    {
        workspace->resize(width, 900);
        // Lets the work that the resize has posted run, so that callers can read widget geometry
        // straight away. The page's own layout may still lag behind and has to be waited for
        // separately.
        QCoreApplication::processEvents();
    }

    // The search goes through all descendants and gives null when none matches. panel() and
    // scrim() dereference the result at once, so the drawer's widgets have to exist even while the
    // drawer is closed.
    template<typename T> T *child(const QString &name) const { return workspace->findChild<T *>(name); }
    QWidget &panel() const { return *child<QWidget>(u"readerDrawer"_s); }
    QWidget &scrim() const { return *child<QWidget>(u"readerDrawerScrim"_s); }
    bool drawerShown() const { return panel().isVisible() && scrim().isVisible(); }

    // The visible row `id` of the contents shown as a drawer (true) or as the column.
    ReaderContentsRow *contentsRow(bool inDrawer, const QString &id) const
    {
        // The drawer and the column name their rows alike, so the name alone is not enough and
        // isDrawer() decides between them. The id "b" looks for "articleHeading-b". A row is
        // passed over when it is itself hidden; isHidden() does not tell whether a parent is
        // hidden.
        for (ReaderContents *contents : workspace->findChildren<ReaderContents *>()) {
            if (contents->isDrawer() != inDrawer)
                continue;
            for (ReaderContentsRow *row : contents->findChildren<ReaderContentsRow *>(u"articleHeading-"_s + id)) {
                if (!row->isHidden())
                    return row;
            }
        }
        return nullptr;
    }

    // The order of these fields matters: the settings file lies in the temporary directory, the
    // appearance reads the settings, and the workspace uses them all. Fields are destroyed in
    // reverse order, so each one outlives those that depend on it. The directory also keeps a test
    // away from the user's real settings.
    QTemporaryDir defaultsDir;
    UserDefaults defaults {QDir(defaultsDir.path()).filePath(u"UserDefaults.json"_s)};
    Appearance appearance {defaults};
    // The audio service the workspace narrates through; it outlives the workspace.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<ReaderWorkspaceView> workspace;
};

TEST_F(ReaderWorkspaceWeb, SettingsStartWithTheirDefaults)
{
    EXPECT_EQ(workspace->readingPaper(), u"white"_s);
    EXPECT_EQ(workspace->readingFont(), u"system"_s);
    EXPECT_EQ(workspace->listingWidth(), 280);

    // Only the stored values change here. The workspace has to notice them and pass them on to the
    // page without being asked, and the page then reports "cream" and "serif" joined as
    // "creamserif".
    defaults.set(ReaderWorkspaceView::readingPaperKey, u"cream"_s);
    defaults.set(ReaderWorkspaceView::readingFontKey, u"serif"_s);
    EXPECT_TRUE(eventually([this] { return coordinator().appliedStyle() == u"creamserif"_s; }))
        << "the page shows " << coordinator().appliedStyle().toStdString();
}

TEST_F(ReaderWorkspaceWeb, ColumnsAtAThousandPoints)
{
    resizeTo(1000);
    // The numbers below follow from the listing's width of 280. The listing itself gets 276, the
    // handle covers 276 to 280, and the detail pane starts at 281 and keeps 1000 - 281 = 719.
    // Inside the pane the contents take 190 and a divider 1, which leaves the page 719 - 191 =
    // 528.
    EXPECT_EQ(workspace->readerLayout(), (ReaderLayout {std::nullopt, 280.0, true}));
    EXPECT_EQ(child<QWidget>(u"readerListing"_s)->geometry(), QRect(0, 0, 276, 900));
    EXPECT_EQ(child<ListingDragHandle>(u"listingResizeHandle"_s)->geometry(), QRect(276, 0, 5, 900));
    EXPECT_EQ(child<QWidget>(u"readerDetail"_s)->geometry(), QRect(281, 0, 719, 900));
    ReaderContents *column = nullptr;
    // The workspace holds the contents both as a drawer and as a column. Drawers leave the pointer
    // as it is, so what remains after the loop is the column, or null if there is none.
    for (ReaderContents *contents : workspace->findChildren<ReaderContents *>())
        column = contents->isDrawer() ? column : contents;
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->isVisible());
    EXPECT_EQ(column->width(), 190);
    ArticleToolbar *toolbar = workspace->articleToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->geometry(), QRect(0, 0, 719, ArticleToolbar::rowHeight)) << "the row spans the pane";
    EXPECT_EQ(toolbar->state().contentsShown, true) << "the toolbar has the workspace's layout";
    EXPECT_EQ(workspace->articleWidget().geometry(), QRect(191, belowToolbar, 528, 900 - belowToolbar));
    EXPECT_EQ(workspace->articleWidget().webView()->geometry(), QRect(0, 0, 528, 900 - belowToolbar))
        << "the page fills its place";
    EXPECT_EQ(child<ListingDragHandle>(u"listingResizeHandle"_s)->accessibleName(), u"Resize reading list"_s);
    EXPECT_TRUE(workspace->findChild<ReadingList *>()->isVisible()) << "the reading list fills its column";
    EXPECT_EQ(workspace->contentList().parentWidget(), child<QWidget>(u"readerListing"_s));

    // The toolbar's list button hides the column, and brings it back as a column where
    // it fits.
    auto *toggle = toolbar->findChild<QToolButton *>(u"readerListingToggle"_s);
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_FALSE(state().listingVisible());
    EXPECT_FALSE(workspace->readerLayout().listing);
    EXPECT_FALSE(child<QWidget>(u"readerListing"_s)->isVisible());
    // Without the listing, its handle is gone as well, so the pane starts at 0 and takes the full
    // 1000.
    EXPECT_EQ(child<QWidget>(u"readerDetail"_s)->geometry(), QRect(0, 0, 1000, 900));
    // Processing events does not carry out deletions left by deleteLater(), so they are delivered
    // by hand. The button is then looked up again instead of using the old pointer, so that the
    // second click cannot land on a widget which the first click put up for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    toolbar->findChild<QToolButton *>(u"readerListingToggle"_s)->click();
    EXPECT_TRUE(state().listingVisible());
    EXPECT_EQ(workspace->readerLayout(), (ReaderLayout {std::nullopt, 280.0, true}));
    EXPECT_EQ(state().drawer(), std::nullopt) << "the column fits, so no drawer";
    EXPECT_TRUE(child<QWidget>(u"readerListing"_s)->isVisible());
}

// A reload would throw away the reader's place in the page. It is ruled out in several ways after
// each step: the widget and the view are the same objects, the coordinator's token is unchanged
// and the view has started no load.
TEST_F(ReaderWorkspaceWeb, PageNeverReloadsForChangesOfTheFrame)
{
    ArticleWidget *widget = &workspace->articleWidget();
    QWebEngineView *view = widget->webView();
    const QString token = coordinator().token();
    QSignalSpy loads(view, &QWebEngineView::loadStarted);
    // Every test here that enters quiet reading first tells the model that the reader is visible.
    model().setReaderIsVisible(true);

    // The steps build on one another, so their order matters. At 728 the listing has no column and
    // may open as a drawer, while the contents still have their column and refuse a drawer. The
    // contents drawer therefore comes after focus mode, which takes that column away.
    const std::vector<std::pair<const char *, std::function<void()>>> steps {
        {"narrow", [&] { resizeTo(728); }},
        {"listing drawer", [&] { state().setDrawer(ReaderDrawer::listing); }},
        {"drawer closed", [&] { state().setDrawer(std::nullopt); }},
        {"focus mode", [&] { state().setFocused(true); }},
        {"contents drawer", [&] { state().setDrawer(ReaderDrawer::contents); }},
        {"focus mode off", [&] { state().setFocused(false); }},
        {"quiet reading", [&] { model().updateReadingControls(true, 640, model().active()->key); }},
        {"controls back", [&] { model().revealReadingControls(); }},
        {"smallest", [&] { resizeTo(500); }},
        {"wide", [&] { resizeTo(1320); }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        // Work that a step has only posted runs before the checks, so a load started one turn
        // later is counted against the step that caused it.
        QCoreApplication::processEvents();
        EXPECT_EQ(&workspace->articleWidget(), widget);
        EXPECT_EQ(widget->webView(), view);
        EXPECT_EQ(coordinator().token(), token);
        EXPECT_EQ(loads.count(), 0);
    }
    ASSERT_FALSE(model().quietReadingWidth());

    // The same count sees a real change of page.
    model().select(entry(Language::en, firstLight), false);
    EXPECT_TRUE(eventually([&] { return loads.count() > 0; })) << "another entry loads a page";
    EXPECT_NE(coordinator().token(), token);
}

// Quiet reading gives the page the whole row at once and keeps its text to the width
// it had, centred; the text does not grow with the window; the controls coming back
// let it go.
TEST_F(ReaderWorkspaceWeb, QuietReadingGivesThePageTheWholeRowAndHoldsItsTextCentred)
{
    resizeTo(1000);
    model().setReaderIsVisible(true);
    QWebEngineView &view = *workspace->articleWidget().webView();
    // Beside the listing and the contents the page is narrower than its column could be.
    const int narrow = view.width();
    ASSERT_EQ(narrow, 528);
    std::optional<PageColumn> before;
    // The view has its new width at once, but the page is laid out later. The measurements serve
    // as the reference for the rest of the test, so they are taken only when the page itself
    // reports 528.
    ASSERT_TRUE(eventually([&] {
        before = pageColumn();
        return before && before->innerWidth == narrow;
    }));
    ASSERT_TRUE(pageShownAtItsWidth());

    // The page's own report of a downward scroll, with the width of its view.
    coordinator().onReadingScroll()(true, narrow, model().active()->key);
    ASSERT_EQ(model().quietReadingWidth(), narrow);
    EXPECT_EQ(workspace->readerLayout(), ReaderLayout {});
    EXPECT_FALSE(workspace->articleToolbar()->isVisible()) << "quiet reading hides the toolbar row";
    EXPECT_EQ(workspace->articleWidget().geometry(), QRect(0, 0, 1000, 900)) << "the whole row, at once";
    EXPECT_EQ(view.geometry(), QRect(0, 0, 1000, 900));
    EXPECT_EQ(coordinator().heldWidth(), narrow);

    struct Step
    {
        const char *name;
        int width;
    };
    // The first step keeps the window at 1000, so only the page has to catch up with the wider
    // place it was given. The second really widens the window and shows that the held text does
    // not grow along with it.
    for (const Step &step : {Step {"entering quiet reading", 1000}, Step {"a wider window", 1320}}) {
        SCOPED_TRACE(step.name);
        resizeTo(step.width);
        EXPECT_EQ(view.width(), step.width);
        std::optional<PageColumn> now;
        EXPECT_TRUE(eventually([&] {
            // The variable lives outside the condition, so the last reading is still there after
            // the wait, both for the failure message and for the comparisons below.
            now = pageColumn();
            return now && now->innerWidth == step.width && now->centred();
        })) << "the column stands at "
            << (now ? now->mainLeft : -1) << " in " << (now ? now->clientWidth : -1);
        // If the page never answered there is nothing to compare, and the lines below would read
        // an empty optional.
        ASSERT_TRUE(now);
        EXPECT_EQ(now->mainWidth, before->mainWidth) << "the text keeps its width";
        EXPECT_EQ(now->bodyWidth, before->bodyWidth);
        EXPECT_TRUE(pageShownAtItsWidth()) << "the screen shows the page laid out anew";
    }

    model().revealReadingControls();
    EXPECT_EQ(coordinator().heldWidth(), std::nullopt);
    std::optional<PageColumn> after;
    // The view's width is read again on each try, because the columns return and narrow it. The
    // text counts as released when the body fills the viewport up to the scroll bar again.
    EXPECT_TRUE(eventually([&] {
        after = pageColumn();
        return after && after->innerWidth == view.width() && after->bodyWidth == after->clientWidth;
    })) << "the text is let go";
}

TEST_F(ReaderWorkspaceWeb, DraggingTheHandleClampsAndStoresTheWidth)
{
    // The press is 2 pixels into the 5 pixel wide handle. A small move of 4 goes first and the
    // full travel follows, so both sides of the distance at which a drag begins are passed
    // through.
    auto drag = [&](int travel) {
        auto *handle = child<ListingDragHandle>(u"listingResizeHandle"_s);
        const QPoint start(2, 300);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start + QPoint(travel > 0 ? 4 : -4, 0)); // under the drag distance
        QTest::mouseMove(handle, start + QPoint(travel, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(travel, 0));
        QCoreApplication::processEvents();
    };
    // From 280, a travel of -500 would go far below zero and is held at 228; a travel of 500 from
    // there would pass 700 and is held at 420. The listing widget is 4 narrower each time, as the
    // handle overlaps the end of its column: 224 and 416.
    drag(-500);
    EXPECT_EQ(workspace->listingWidth(), 228);
    EXPECT_EQ(child<QWidget>(u"readerListing"_s)->width(), 224);
    drag(500);
    EXPECT_EQ(workspace->listingWidth(), 420);
    EXPECT_EQ(child<QWidget>(u"readerListing"_s)->width(), 416);
    // A second settings object is opened on the same file, so the value has to come from the disk
    // and not from the memory of the first one.
    EXPECT_EQ(UserDefaults(defaults.filePath()).value(ReaderWorkspaceView::listingWidthKey).toDouble(), 420)
        << "the width is stored";

    // 801 points leave the listing 300 of the stored 420: the drag starts from what is on screen.
    resizeTo(801);
    ASSERT_EQ(workspace->readerLayout().listing, 300);
    // From the visible 300 a travel of 20 gives 320. Starting from the stored 420, the same drag
    // would have stayed at the upper limit.
    drag(20);
    EXPECT_EQ(workspace->listingWidth(), 320);
}

TEST_F(ReaderWorkspaceWeb, DraggingTheEdgeWritesTheWidthOnceWhenTheDragEnds)
{
    auto *handle = child<ListingDragHandle>(u"listingResizeHandle"_s);
    int writes = 0;
    // Counts only changes of the listing's width, so another setting written in the meantime does
    // not disturb the result.
    QObject::connect(&defaults, &UserDefaults::changed, workspace.get(), [&](const QString &key) {
        if (key == ReaderWorkspaceView::listingWidthKey)
            ++writes;
    });
    // Opens the file anew at each call, so it shows what is stored at that moment and not what the
    // workspace holds in memory.
    const auto stored = [&] { return UserDefaults(defaults.filePath()).value(ReaderWorkspaceView::listingWidthKey); };
    const QVariant before = stored();
    const double start = workspace->listingWidth();
    const QPoint press(2, 300);
    // The handle follows the pointer: each move is placed from where the press was on screen.
    const QPoint pressed = handle->mapToGlobal(press);
    // The handle moves along with the listing, so a fixed local position would mean another place
    // on screen after each move. When the listing has moved by 10, the pointer at a travel of 20
    // is at 2 + 20 - 10 = 12 within the handle.
    const auto at = [&](int travel) { return handle->mapFromGlobal(pressed + QPoint(travel, 0)); };
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    for (const int travel : {10, 20, 30, 40}) {
        QTest::mouseMove(handle, at(travel));
        // The width in use runs ahead of the stored one during a drag. From a start of 280 the
        // first move gives 290 and a listing of 286, while the file still has its old value.
        EXPECT_EQ(workspace->listingWidth(), start + travel);
        EXPECT_EQ(child<QWidget>(u"readerListing"_s)->width(), int(start) + travel - 4)
            << "the listing follows the drag";
    }
    EXPECT_EQ(writes, 0) << "the settings were written during the drag";
    EXPECT_EQ(stored(), before);

    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(40));
    // Several moves and one release make a single write, and the value written is that of the last
    // position: 280 + 40 = 320.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored().toDouble(), start + 40);
    EXPECT_EQ(workspace->listingWidth(), start + 40);
    EXPECT_EQ(child<QWidget>(u"readerListing"_s)->width(), int(start) + 36);
}

TEST_F(ReaderWorkspaceWeb, DrawersOpenAndCloseThroughTheirState)
{
    // At 728 the listing has no room as a column but the contents do. The page gets what they
    // leave: 728 - 190 - 1 = 537.
    resizeTo(728);
    ASSERT_FALSE(workspace->readerLayout().listing);
    ASSERT_TRUE(workspace->readerLayout().contents);
    EXPECT_FALSE(drawerShown());
    EXPECT_EQ(workspace->articleWidget().geometry(), QRect(191, belowToolbar, 537, 900 - belowToolbar));
    EXPECT_EQ(workspace->articleWidget().webView()->geometry(), QRect(0, 0, 537, 900 - belowToolbar))
        << "the page fills its place";

    state().setDrawer(ReaderDrawer::listing);
    QCoreApplication::processEvents();
    ASSERT_TRUE(drawerShown());
    // The panel lies over the workspace and does not push the page aside. The scrim behind it
    // covers the whole workspace, so it takes clicks anywhere beside the panel.
    EXPECT_EQ(panel().geometry(), QRect(0, 0, 300, 900));
    EXPECT_EQ(scrim().geometry(), workspace->rect());
    EXPECT_TRUE(child<QWidget>(u"readerListingDrawer"_s)->isVisible());
    EXPECT_TRUE(workspace->contentList().isVisible()) << "the reading list moves into the drawer";
    auto *close = child<QToolButton>(u"closeReaderDrawer"_s);
    EXPECT_EQ(close->accessibleName(), u"Close panel"_s);

    // At 600 the point is clearly to the right of the panel, which ends at 300, so this is a place
    // where a user would meet the scrim.
    QTest::mouseClick(&scrim(), Qt::LeftButton, {}, QPoint(600, 400));
    EXPECT_EQ(state().drawer(), std::nullopt) << "the scrim closes the drawer";
    EXPECT_FALSE(drawerShown());

    state().setDrawer(ReaderDrawer::listing);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(state().drawer(), std::nullopt) << "the close button closes the drawer";

    // The contents column is on screen at 728: its drawer would show nothing new.
    state().setDrawer(ReaderDrawer::contents);
    EXPECT_EQ(state().drawer(), std::nullopt);

    // The toolbar's list button opens the list as a drawer where no column fits, and
    // closes it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    workspace->articleToolbar()->findChild<QToolButton *>(u"readerListingToggle"_s)->click();
    EXPECT_EQ(state().drawer(), ReaderDrawer::listing);
    EXPECT_TRUE(drawerShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    workspace->articleToolbar()->findChild<QToolButton *>(u"readerListingToggle"_s)->click();
    EXPECT_EQ(state().drawer(), std::nullopt);
    EXPECT_FALSE(drawerShown());

    // Widening until the column fits closes the listing drawer by itself.
    state().setDrawer(ReaderDrawer::listing);
    resizeTo(1320);
    EXPECT_EQ(state().drawer(), std::nullopt);
    EXPECT_FALSE(drawerShown());
    EXPECT_TRUE(workspace->contentList().isVisible()) << "the reading list is back in its column";
}

TEST_F(ReaderWorkspaceWeb, FocusModeLeavesTheContentsDrawerAndChoosingARowJumps)
{
    // The contents have a column at 728 and would refuse a drawer. Focus mode empties the layout,
    // and only then can the contents drawer open, which the loop below relies on.
    resizeTo(728);
    state().setFocused(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model().readingFocused()) << "focus mode is copied to the model";
    EXPECT_EQ(workspace->readerLayout(), ReaderLayout {});

    std::vector<QUuid> jumps;
    // Choosing the same heading twice has to scroll twice, since the reader may have moved away in
    // between. The heading is equal both times, so each choice needs an id of its own for the page
    // to tell a new jump from one it has already made.
    for (int time = 0; time < 2; ++time) {
        state().setDrawer(ReaderDrawer::contents);
        QCoreApplication::processEvents();
        ASSERT_TRUE(drawerShown());
        ReaderContentsRow *row = contentsRow(true, u"b"_s);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(model().jump());
        EXPECT_EQ(model().jump()->heading, u"b"_s);
        jumps.push_back(model().jump()->id);
        EXPECT_EQ(state().drawer(), std::nullopt) << "choosing a heading closes the drawer";
    }
    EXPECT_NE(jumps[0], jumps[1]) << "the same heading twice makes two jumps";
    // The comparison takes in the whole jump, id included, so having made the first jump to the
    // same heading is not enough.
    EXPECT_TRUE(eventually([this] { return coordinator().lastJump() == model().jump(); }))
        << "the page hears of the second jump";

    state().setFocused(false);
    EXPECT_FALSE(model().readingFocused());
}

TEST_F(ReaderWorkspaceWeb, ANewActiveEntryReopensAClosedContentsList)
{
    // Closing the contents lasts only as long as the entry. Selecting another one opens them again
    // and gives them back their place in the layout, while selecting the one already active leaves
    // the user's choice alone.
    workspace->articleContents().close();
    EXPECT_FALSE(workspace->readerLayout().contents);
    model().select(entry(Language::en, echoPaper), false);
    EXPECT_TRUE(workspace->articleContents().isOpen());
    EXPECT_TRUE(workspace->readerLayout().contents);

    // The same entry again is no new entry.
    workspace->articleContents().close();
    model().select(entry(Language::en, echoPaper), false);
    EXPECT_FALSE(workspace->articleContents().isOpen());
}

TEST_F(ReaderWorkspaceWeb, NoOpenArticleShowsNoContents)
{
    // With no selection both forms of the contents must be hidden, the column as well as the
    // drawer. The article widget is only hidden and not destroyed, so its web view can be used
    // again.
    model().select(std::nullopt, false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(model().article());
    for (ReaderContents *contents : workspace->findChildren<ReaderContents *>())
        EXPECT_FALSE(contents->isVisible()) << (contents->isDrawer() ? "drawer" : "column");
    EXPECT_FALSE(workspace->articleWidget().isVisible());
    EXPECT_TRUE(workspace->articleWidget().webView()) << "the reader stays made for the next article";
}

TEST_F(ReaderWorkspaceWeb, EscapeTakesOneStepAtATime)
{
    resizeTo(728);
    model().setReaderIsVisible(true);
    // All three things that Escape can close are open at the same time, so each key press has to
    // pick one and leave the others. Quiet reading is set on the model directly, because the
    // scroll handler drops its report while a drawer or the find bar is open.
    model().openBodyFind();
    state().setDrawer(ReaderDrawer::listing);
    model().updateReadingControls(true, 600, model().active()->key);
    ASSERT_TRUE(model().quietReadingWidth());
    ASSERT_TRUE(state().drawer());

    // Key handling depends on focus, and a window that is not active has none, so nothing is
    // pressed before the window is active.
    ASSERT_TRUE(nvl::testing::activateWindow(*workspace));
    QTest::keyClick(workspace.get(), Qt::Key_Escape);
    EXPECT_FALSE(model().quietReadingWidth()) << "first the reading controls come back";
    EXPECT_TRUE(state().drawer());
    EXPECT_TRUE(model().bodyFind().isOpen);

    QTest::keyClick(workspace.get(), Qt::Key_Escape);
    EXPECT_FALSE(state().drawer()) << "then the drawer closes";
    EXPECT_TRUE(model().bodyFind().isOpen);

    QTest::keyClick(workspace.get(), Qt::Key_Escape);
    EXPECT_FALSE(model().bodyFind().isOpen) << "then the find bar closes";
}

TEST_F(ReaderWorkspaceWeb, FindCommandsAreObservedWhileShown)
{
    resizeTo(728);
    NotificationHub &hub = NotificationHub::instance();
    // The drawer would cover the find bar's work, so it is opened first to show that the command
    // closes it. The request for focus is kept in the state until the bar appears, and must be
    // cleared once the bar has used it, or a later showing would take the focus unasked.
    state().setDrawer(ReaderDrawer::listing);
    hub.post(NotificationName::articleFind);
    EXPECT_TRUE(model().bodyFind().isOpen);
    EXPECT_EQ(state().drawer(), std::nullopt) << "finding closes the drawer";
    EXPECT_TRUE(eventually([this] { return workspace->findFocused(); }));
    EXPECT_FALSE(state().focusFindOnShow) << "the shown bar took the request";

    // Open already: the field is focused again on the next turn.
    workspace->setFindFocused(false);
    hub.post(NotificationName::articleFind);
    EXPECT_TRUE(eventually([this] { return workspace->findFocused(); }));

    model().setBodyFindQuery(u"Beta"_s);
    // Setting a query already makes a request, whose id is kept here. The next command must put a
    // new id in its place, so that the page can tell it from the request before.
    const QUuid first = model().bodyFind().request->id;
    hub.post(NotificationName::articleFindNext);
    ASSERT_TRUE(model().bodyFind().request);
    EXPECT_EQ(model().bodyFind().request->action, ArticleFindRequest::Action::next);
    EXPECT_NE(model().bodyFind().request->id, first);
    hub.post(NotificationName::articleFindPrevious);
    EXPECT_EQ(model().bodyFind().request->action, ArticleFindRequest::Action::previous);

    // The bar is closed before the workspace is hidden, so a bar found open afterwards could only
    // come from a hidden workspace acting on the command.
    model().closeBodyFind();
    workspace->hide();
    hub.post(NotificationName::articleFind);
    EXPECT_FALSE(model().bodyFind().isOpen) << "a hidden workspace does not listen";
}

TEST_F(ReaderWorkspaceWeb, DisappearingResumesLaterAndLeavesFocusAndQuietReading)
{
    model().setReaderIsVisible(true);
    state().setFocused(true);
    model().updateReadingControls(true, 600, model().active()->key);
    ASSERT_TRUE(model().readingFocused());
    ASSERT_TRUE(model().quietReadingWidth());
    // Focus mode and quiet reading belong to a workspace on screen. Hiding it has to clear both in
    // the model, or they would stay set with no view to leave them from.
    workspace->hide();
    EXPECT_FALSE(model().readingFocused());
    EXPECT_FALSE(model().quietReadingWidth());

    // A change the model reports while QWidget's destructor deletes the panes (here: a
    // pane's child that saves on its way out) reaches neither the half-destroyed
    // workspace nor a toolbar reading view states that are already gone.
    struct SavesOnDestruction : QWidget
    {
        SavesOnDestruction(ReaderModel &model, QWidget *parent)
            : QWidget(parent)
            , model(model)
        {
        }
        // Runs while the parent's children are being deleted, at a time when the workspace's own
        // part of the object has already been destroyed. The change to the model sends out its
        // signals at just that moment.
        ~SavesOnDestruction() override { model.toggleSaved(); }
        ReaderModel &model;
    };
    const bool saved = model().isSaved();
    // The article widget owns the new child and deletes it, so no pointer is kept.
    new SavesOnDestruction(model(), &workspace->articleWidget());
    workspace.reset();
    // The saved mark has changed over, which proves that the destructor ran and reached the model.
    // The other half of the test is that resetting the workspace comes through without a crash.
    EXPECT_NE(model().isSaved(), saved);
}

TEST_F(ReaderWorkspaceWeb, AShelfOfSitePagesLeavesFocusModeAndHasNoContents)
{
    state().setFocused(true);
    // This shelf has no article to concentrate on, so focus mode has to end both in the sidebar
    // state and in the model's copy of it.
    model().setShelf(Shelf::tools);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state().focused());
    EXPECT_FALSE(model().readingFocused());
    EXPECT_FALSE(workspace->hasContents());
    const ReaderLayout layout = workspace->readerLayout();
    // Even at 1320 points neither column is shown here, so width is not the reason. As there is
    // nothing to list, requests for either drawer are refused and leave the state empty.
    EXPECT_FALSE(layout.listing);
    EXPECT_FALSE(layout.contents);
    state().setDrawer(ReaderDrawer::listing);
    EXPECT_EQ(state().drawer(), std::nullopt);
    state().setDrawer(ReaderDrawer::contents);
    EXPECT_EQ(state().drawer(), std::nullopt);
}

TEST_F(ReaderWorkspaceWeb, MarkdownSheetFollowsTheDraft)
{
    const MarkdownDraft draft
        = MarkdownDraft::make(*model().active(), *model().article(), model().copy(), model().chapters());
    // The draft in the state decides whether the sheet exists: setting it opens the editor, and
    // rejecting the editor clears it again. Both directions are checked, as a draft left behind
    // would keep the sheet tied to a closed editor.
    state().setMarkdownDraft(draft);
    MarkdownEditor *editor = workspace->markdownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    EXPECT_EQ(editor->draft(), draft);

    editor->reject();
    EXPECT_EQ(state().markdownDraft(), std::nullopt) << "closing the sheet clears the draft";
    EXPECT_EQ(workspace->markdownEditor(), nullptr);
}

TEST_F(ReaderWorkspaceWeb, Screenshots)
{
    // The palette belongs to the whole application and would carry over into later tests, so the
    // original is kept and put back after the loop.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xed));
    dark.setColor(QPalette::Base, QColor(0x26, 0x26, 0x28));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xed));
    dark.setColor(QPalette::Button, QColor(0x2c, 0x2c, 0x2e));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xed));
    model().setJump(HeadingJump(u"b"_s));
    for (const auto &[scheme, palette] : {std::pair {u"light"_s, light}, std::pair {u"dark"_s, dark}}) {
        QApplication::setPalette(palette);
        // The widgets and the page take up the new palette separately. Both have to agree before a
        // picture is taken, or it could show dark controls around a light page.
        ASSERT_TRUE(eventually([&] {
            return (appearance.scheme() == ColorScheme::dark) == (scheme == u"dark"_s)
                && coordinator().appliedDark() == (scheme == u"dark"_s);
        })) << "the workspace did not follow the "
            << scheme.toStdString() << " palette";
        // A selected row's text stands out from its fill (contrast of at least 4.5:1).
        EXPECT_GE(nvl::testing::contrastRatio(workspace->palette().color(QPalette::Highlight),
                      workspace->palette().color(QPalette::HighlightedText)),
            4.5)
            << scheme.toStdString();
        // The two widths cover a window with the listing as a column and one too narrow for it.
        for (int width : {1320, 728}) {
            resizeTo(width);
            ASSERT_TRUE(pageReady());
            const QString name = u"workspace-%1-%2"_s.arg(width).arg(scheme);
            // The page is drawn apart from the widgets, so a picture taken too early could hold a
            // frame from the previous width. That a file exists would not reveal this, hence the
            // check of the screen beforehand.
            EXPECT_TRUE(pageShownAtItsWidth())
                << name.toStdString() << ": the page was never shown as laid out at the width of its place";
            const QString path = nvl::testing::saveWindowScreenshot(*workspace, name);
            EXPECT_TRUE(QFile::exists(path));
        }
    }
    QApplication::setPalette(light);

    // The contents drawer over the page in focus mode, at the narrow width.
    resizeTo(728);
    state().setFocused(true);
    ASSERT_TRUE(eventually([this] { return coordinator().appliedDark() == false; }));
    EXPECT_TRUE(pageShownAtItsWidth());
    state().setDrawer(ReaderDrawer::contents);
    const QColor paper = ReadingColors::paper(ColorScheme::light);
    // The lower right corner of the workspace is page, and the check above has just found plain
    // paper there. Any other colour in that spot therefore means that the scrim is now drawn over
    // it.
    EXPECT_TRUE(eventually([&] {
        const QImage screen = nvl::testing::screenImage(*workspace);
        return screen.pixelColor(screen.width() - 20, screen.height() - 20).rgb() != paper.rgb();
    })) << "the scrim never covered the page";
    nvl::testing::saveWindowScreenshot(*workspace, u"workspace-728-light-contents-drawer"_s);
}

// --- Reader pane ----------------------------------------------------------------------

TEST_F(ReaderWorkspaceWeb, FindBarSitsAboveThePageAndFindsInIt)
{
    auto *bar = child<ArticleFindBar>(u"articleFindBar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(workspace->articleWidget().y(), belowToolbar);

    NotificationHub::instance().post(NotificationName::articleFind);
    ASSERT_TRUE(bar->isVisible());
    // The find row spans the whole detail pane, above the contents as well as the page. The page
    // then starts lower by the row's height and one more pixel for the divider.
    EXPECT_EQ(
        bar->geometry(), QRect(0, belowToolbar, child<QWidget>(u"readerDetail"_s)->width(), ArticleFindBar::height));
    EXPECT_EQ(workspace->articleWidget().y(), belowToolbar + ArticleFindBar::height + 1)
        << "the page starts below the row";
    ASSERT_TRUE(nvl::testing::activateWindow(*workspace));
    ASSERT_TRUE(eventually([&] { return bar->field().hasFocus(); })) << "the shown bar takes the focus";

    // Typed into the focused field, answered by the page.
    QTest::keyClicks(QApplication::focusWidget(), u"a"_s);
    EXPECT_EQ(model().bodyFind().query, u"a"_s);
    auto *count = bar->findChild<QLabel *>(u"articleFindCount"_s);
    // The query is in the model at once, but the result has to come from the page. Waiting for it
    // separately tells a page that gave no answer from a label that was not updated.
    ASSERT_TRUE(eventually([&] { return model().bodyFind().result.has_value(); })) << "the page never answered";
    const ArticleFindResult first = *model().bodyFind().result;
    ASSERT_GE(first.total, 2) << "Alpha, Beta and Gamma all hold an a";
    EXPECT_EQ(first.index, 1);
    EXPECT_TRUE(eventually([&] { return count->isVisible(); }));
    EXPECT_EQ(count->text(), u"1 / %1"_s.arg(first.total));

    QTest::keyClick(&bar->field(), Qt::Key_Return);
    ASSERT_EQ(model().bodyFind().request->action, ArticleFindRequest::Action::next) << "Return finds the next";
    EXPECT_TRUE(eventually([&] { return count->text() == u"2 / %1"_s.arg(first.total); }))
        << "the count reads " << count->text().toStdString();

    // The letters join the "a" already typed, and the longer term occurs nowhere in the page. The
    // label then has to show words in place of a count.
    QTest::keyClicks(&bar->field(), u"qqq"_s);
    EXPECT_TRUE(eventually([&] { return count->text() == u"No matches"_s; }));
    QTest::mouseClick(bar->findChild<QToolButton *>(u"articleFindClose"_s), Qt::LeftButton);
    EXPECT_FALSE(model().bodyFind().isOpen);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(workspace->articleWidget().y(), belowToolbar);
}

TEST_F(ReaderWorkspaceWeb, QuietReadingGateLetsOnlyAnUnobstructedScrollThrough)
{
    // At 728 the listing can open as a drawer, which one of the cases needs. The page is then 537
    // wide, the width used in the cases that are not about the width.
    resizeTo(728);
    model().setReaderIsVisible(true);
    const RecordKey key = model().active()->key;
    const double infinite = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        std::optional<ReaderDrawer> drawer;
        bool findOpen;
        double width;
        bool quiet;
    };
    // Each case after the first changes one thing only, so a refusal can be put down to that one
    // condition. A width of 0 or infinity gives no usable measure to hold the text at.
    const std::vector<Case> cases {
        {"nothing in the way", std::nullopt, false, 537, true},
        {"listing drawer open", ReaderDrawer::listing, false, 537, false},
        {"find bar open", std::nullopt, true, 537, false},
        {"width 0", std::nullopt, false, 0, false},
        {"infinite width", std::nullopt, false, infinite, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        state().setDrawer(row.drawer);
        // Makes sure that the drawer request was accepted. Had it been refused, the case would
        // test an unobstructed scroll under the wrong name.
        ASSERT_EQ(state().drawer(), row.drawer);
        if (row.findOpen)
            model().openBodyFind();
        // The handler the reader was given, as the page script's report reaches it.
        coordinator().onReadingScroll()(true, row.width, key);
        EXPECT_EQ(model().quietReadingWidth().has_value(), row.quiet);
        // Brings every case back to the same start. A quiet state or an open bar left over would
        // otherwise decide the next case.
        model().revealReadingControls();
        model().closeBodyFind();
        state().setDrawer(std::nullopt);
    }

    // An upward scroll is gated the same way.
    coordinator().onReadingScroll()(true, 537, key);
    ASSERT_TRUE(model().quietReadingWidth());
    model().openBodyFind();
    // Sets quiet reading on the model directly, past the gate, so that it surely holds while the
    // bar is open. Only then does its survival of the upward report show that the report was
    // dropped.
    model().updateReadingControls(true, 537, key);
    coordinator().onReadingScroll()(false, 537, key);
    EXPECT_TRUE(model().quietReadingWidth()) << "the open find bar drops the report";
    model().closeBodyFind();
    coordinator().onReadingScroll()(false, 537, key);
    EXPECT_FALSE(model().quietReadingWidth()) << "once it is closed the next report counts";
}

TEST_F(ReaderWorkspaceWeb, ReturnToTopFloatsOverQuietReadingAndBringsTheControlsBack)
{
    model().setReaderIsVisible(true);
    model().openBodyFind();
    QCoreApplication::processEvents();
    auto *bar = child<ArticleFindBar>(u"articleFindBar"_s);
    auto *button = child<ReturnToTopButton>(u"readerBackToTop"_s);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(button->isVisible());

    model().updateReadingControls(true, 640, model().active()->key);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << "quiet reading hides the find row";
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(workspace->articleWidget().geometry(), QRect(0, 0, 1320, 900));
    // At the corner of the held text, centred in the row.
    const QRect held((1320 - 640) / 2, 0, 640, 900);
    EXPECT_EQ(button->geometry(), QRect(held.right() + 1 - 14 - 30, held.bottom() + 1 - 14 - 30, 30, 30));
    EXPECT_EQ(button->toolTip(), u"Back to Top"_s);

    // There must be no request before the click, or the one found afterwards would prove nothing.
    ASSERT_FALSE(workspace->scrollTopRequest());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_TRUE(workspace->scrollTopRequest());
    // One click both asks the page to scroll and ends quiet reading. The find bar was only hidden
    // and stayed open in the model, so it returns to its row with no further call.
    EXPECT_FALSE(model().quietReadingWidth());
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(bar->isVisible()) << "the open find row comes back";
    EXPECT_TRUE(workspace->articleToolbar()->isVisible()) << "below the toolbar";
    EXPECT_EQ(bar->y(), belowToolbar);
    EXPECT_EQ(workspace->readerLayout(), (ReaderLayout {std::nullopt, 280.0, true})) << "and the columns";
}

TEST_F(ReaderWorkspaceWeb, PlaceholdersStandInForAMissingArticle)
{
    auto *placeholder = child<ReaderPlaceholder>(u"readerPlaceholder"_s);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->isVisible()) << "an open article shows no placeholder";

    // With nothing selected the placeholder invites a choice. This is a different case from the
    // one below, where an entry is active but its article cannot be shown.
    model().select(std::nullopt, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->symbol(), u"book"_s);
    EXPECT_EQ(placeholder->title(), model().copy()["choose"_copy]);
    EXPECT_EQ(placeholder->description(), u"Pick something to read from the list."_s);
    nvl::testing::saveScreenshot(*workspace, u"reader-pane-choose"_s);

    // An entry whose article cannot be read.
    Entry gone;
    gone.key = RecordKey {Language::en, u"/journal/gone/"_s};
    model().select(gone, false);
    QCoreApplication::processEvents();
    // Both are needed to tell the cases apart: the entry stays active although there is no
    // article, and the error decides which symbol and title are shown.
    ASSERT_TRUE(model().loadError());
    ASSERT_TRUE(model().active());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(workspace->articleWidget().isVisible());
    EXPECT_EQ(placeholder->symbol(), u"exclamationmark.triangle"_s);
    EXPECT_EQ(placeholder->title(), u"The library could not be opened."_s);
    EXPECT_EQ(placeholder->description(), QString()) << "the error has no description";
    // The model accepts the find command even now, so the workspace has to hold the row back
    // itself while there is no article to search.
    model().openBodyFind();
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<ArticleFindBar>(u"articleFindBar"_s)->isVisible()) << "no find row without an article";
    EXPECT_FALSE(workspace->articleToolbar()->isVisible()) << "and no toolbar";

    // The error must not outlast the entry that caused it: a readable entry brings the reader
    // back.
    model().select(entry(Language::en, fixtureBlog), false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(workspace->articleWidget().isVisible());
}

TEST_F(ReaderWorkspaceWeb, EscapeFromTheFindFieldClosesADrawerBeforeTheBar)
{
    resizeTo(728);
    ASSERT_TRUE(nvl::testing::activateWindow(*workspace));
    workspace->openFocusedFind();
    auto *bar = child<ArticleFindBar>(u"articleFindBar"_s);
    ASSERT_TRUE(eventually([&] { return bar->field().hasFocus(); }));
    state().setDrawer(ReaderDrawer::listing);
    QCoreApplication::processEvents();
    ASSERT_TRUE(drawerShown());
    // Opening the drawer may have moved the focus, so it is put back into the field. The key then
    // starts from the find bar, and the bar must still let the drawer go first.
    bar->field().setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(state().drawer()) << "the drawer closes first";
    EXPECT_TRUE(model().bodyFind().isOpen);

    bar->field().setFocus();
    ASSERT_TRUE(eventually([&] { return bar->field().hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(model().bodyFind().isOpen) << "then the find bar";
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ReaderWorkspaceWeb, ScreenshotOfTheReaderWithTheFindBar)
{
    resizeTo(1000);
    // The query is handed over with the opening, so no typing is needed. A label that begins with
    // "1 / " shows that the page has searched and marked its first match, and only then is the
    // picture worth taking.
    model().openBodyFind(u"Beta"_s);
    auto *bar = child<ArticleFindBar>(u"articleFindBar"_s);
    auto *count = bar->findChild<QLabel *>(u"articleFindCount"_s);
    ASSERT_TRUE(eventually([&] { return count->isVisible() && count->text().startsWith(u"1 / "_s); }))
        << "the page never counted the term";
    ASSERT_TRUE(pageReady());
    EXPECT_TRUE(pageShownAtItsWidth());
    const QString path = nvl::testing::saveWindowScreenshot(*workspace, u"reader-find-bar"_s);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace

// --- Site pages -----------------------------------------------------------------------

TEST_F(ReaderWorkspaceWeb, ServicesAndSolutionsListTheirPagesAndShowTheSelectedOne)
{
    model().setShelf(Shelf::services);
    QCoreApplication::processEvents();
    // The same listing object is used to the end of the test, through a change of shelf and a move
    // into the drawer. Its rows are asked for again at each use, since another shelf has other
    // rows.
    SiteListing &listing = workspace->siteListing();
    ASSERT_TRUE(listing.isVisible()) << "the listing takes the reading list's place";
    EXPECT_FALSE(workspace->findChild<ReadingList *>()->isVisible());
    ASSERT_EQ(listing.rows().size(), 8);
    EXPECT_TRUE(listing.rows()[0]->isSelected());
    EXPECT_EQ(listing.rows()[0]->numberText(), u"01"_s);

    SitePageDetail &detail = workspace->sitePageDetail();
    ASSERT_TRUE(detail.isVisible());
    EXPECT_FALSE(workspace->articleWidget().isVisible()) << "the page stands in for the reader";
    EXPECT_FALSE(workspace->articleToolbar()->isVisible());
    ASSERT_TRUE(detail.address());
    EXPECT_EQ(*detail.address(), sitePageURL(Shelf::services, u"services/strategy-planning"_s, Language::en));
    EXPECT_TRUE(detail.address()->url().path().endsWith(u"/en/services/strategy-planning/"_s));
    EXPECT_TRUE(detail.header()->isVisible());
    EXPECT_EQ(detail.pageMenuButton()->text(), u"Strategic Planning"_s);
    ASSERT_NE(detail.preview(), nullptr);
    EXPECT_EQ(detail.preview()->destination(), ReaderDestination::web(*detail.address()));
    // The page starts below the header and its one pixel divider.
    EXPECT_EQ(detail.preview()->geometry().top(), SitePageDetail::headerHeight + 1);

    // Row 03 of the shown shelf: only the index moves, and the page is a fresh surface.
    const QPointer<LinkedContentView> first = detail.preview();
    QTest::mouseClick(listing.rows()[2], Qt::LeftButton);
    EXPECT_EQ(model().selectedShelf(), Shelf::services);
    EXPECT_EQ(model().selectedSitePage(), 2);
    EXPECT_TRUE(listing.rows()[2]->isSelected());
    EXPECT_FALSE(listing.rows()[0]->isSelected());
    // Delivers the pending deletion of the old preview, which the check on the next line depends
    // on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "another page gets a new surface";
    ASSERT_NE(detail.preview(), nullptr);
    EXPECT_TRUE(detail.address()->url().path().endsWith(u"/services/listing-mergers/"_s));

    // The header's menu changes the index only.
    ASSERT_EQ(detail.pageMenu()->actions().size(), 8);
    // The menu counts from 0 like the listing's rows, so the fifth action selects index 4.
    detail.pageMenu()->actions()[4]->trigger();
    EXPECT_EQ(model().selectedSitePage(), 4);
    EXPECT_EQ(model().selectedShelf(), Shelf::services);

    resizeTo(1320);
    // The preview is looked up on each try, as it was replaced by the menu's change of page and
    // the new one may not be visible yet.
    ASSERT_TRUE(eventually([&] { return detail.preview() && detail.preview()->isVisible(); }));
    nvl::testing::saveWindowScreenshot(*workspace, u"workspace-services"_s);

    // As a drawer, a row closes it.
    resizeTo(728);
    state().setDrawer(ReaderDrawer::listing);
    QCoreApplication::processEvents();
    ASSERT_TRUE(drawerShown());
    ASSERT_TRUE(listing.isVisible()) << "the drawer holds the site listing";
    QTest::mouseClick(listing.rows()[1], Qt::LeftButton);
    EXPECT_EQ(model().selectedSitePage(), 1);
    EXPECT_EQ(state().drawer(), std::nullopt);
    EXPECT_FALSE(drawerShown());

    // Solutions start on their first page; ten rows.
    model().setShelf(Shelf::solutions);
    QCoreApplication::processEvents();
    ASSERT_EQ(listing.rows().size(), 10);
    EXPECT_EQ(listing.rows()[9]->numberText(), u"10"_s);
    EXPECT_EQ(model().selectedSitePage(), 0);
    EXPECT_TRUE(listing.rows()[0]->isSelected());
    EXPECT_TRUE(detail.address()->url().path().endsWith(u"/en/services/project-sto/"_s));

    // An index past the last page shows the reader again.
    model().setSelectedSitePage(10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail.isVisible());
}

namespace {

// Counts how often a widget is hidden and shown.
class VisibilityCount final : public QObject
{
public:
    // Counts only from here on, so what happened while the workspace was being built does not
    // matter. Qt drops the filter by itself when this object is destroyed.
    explicit VisibilityCount(QWidget &widget) { widget.installEventFilter(this); }
    int hides = 0;
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        else if (event->type() == QEvent::Show)
            ++shows;
        // Returning false passes the event on, so watching the widget does not change how it
        // behaves.
        return false;
    }
};

TEST_F(ReaderWorkspaceWeb, OpeningAnotherEntryOrChangingTheLanguageKeepsTheReaderInPlace)
{
    ArticleWidget &article = workspace->articleWidget();
    auto *placeholder = workspace->findChild<ReaderPlaceholder *>(u"readerPlaceholder"_s);
    ASSERT_TRUE(placeholder);
    // Looking at the widgets only at the end would miss one that disappears and comes back within
    // the change. Counting the events catches even a short flicker.
    VisibilityCount articleShown(article);
    VisibilityCount placeholderShown(*placeholder);

    // The old article goes and the new one comes in one step of the model: the reader
    // never hides in between, and nothing else takes its place.
    model().select(entry(Language::en, firstLight), true);
    ASSERT_TRUE(model().article());
    EXPECT_TRUE(pageReady());
    model().setLanguage(Language::zh);
    // A change of language has the library listed again. The article in the new language is there
    // only once that has finished, so nothing is checked before.
    finishListing();
    ASSERT_TRUE(model().article());
    EXPECT_TRUE(pageReady());
    EXPECT_EQ(articleShown.hides, 0);
    EXPECT_EQ(placeholderShown.shows, 0);

    // With nothing left to read the reader gives way to the placeholder, a turn later.
    model().select(std::nullopt, false);
    // Both halves are tested together, so the wait ends only when the exchange is complete and not
    // in a moment when both or neither can be seen.
    EXPECT_TRUE(eventually([&] { return placeholder->isVisible() && !article.isVisible(); }));
    EXPECT_FALSE(workspace->articleToolbar()->isVisible());
}

} // namespace
