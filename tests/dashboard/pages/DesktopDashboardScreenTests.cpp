/*
 * Drives the dashboard screen through a fake loader and checks what it shows, keeps and rebuilds
 * while loading, switching pages, filtering and changing language. The fixture owns the loader and
 * the screen: a test either puts a result in fake.immediate before a load begins, or leaves it
 * empty and answers the pending request by hand. Overrides of motion and text size, and a report
 * builder, have to be set before the screen is shown to count for its first load. Work on the
 * thread pool and on the window's loop is awaited by spinning the loop, and small event filters
 * and timers record the order in which things happen. A few tests at the end work on single
 * widgets or plain functions without the fixture.
 */
#include "DashboardPagesFixture.h"
#include "dashboard/charts/DesktopDashboardSourceFlow.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DesktopDashboardNeuralMark.h"
#include "dashboard/pages/DashboardAudiencePage.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardStatusStrip.h"
#include "dashboard/pages/DashboardWorldSites.h"
#include "dashboard/pages/DesktopDashboardView.h"
#include "platform/ui/FittedText.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/TextSize.h"
#include "support/GuiLayoutWork.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMutex>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using testing::validMinSnapshot;
using View = DesktopDashboardContentView;
namespace theme = DesktopDashboardTheme;

// Holds every thread of the global pool from its making until it is released: work started
// meanwhile waits behind it. It may be made on a thread of the pool.
class HeldPool
{
public:
    // Queues as many blocking jobs as the pool has threads; with 4 threads, 4 jobs each wait for
    // one permit. A thread busy at the time takes its job when its present work ends. Each job
    // holds its own reference to the semaphore, so one that starts late still finds it alive after
    // this object is gone.
    HeldPool()
    {
        for (int thread = 0; thread < m_threads; ++thread)
            QThreadPool::globalInstance()->start([gate = m_gate] { gate->acquire(); });
    }
    // Lets the pool go even when a failed ASSERT leaves the test early; otherwise the blocked
    // threads would stall the tests that follow.
    ~HeldPool() { release(); }
    // A copy would share the semaphore but carry its own count, and both would then release
    // permits for the same jobs.
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    // The count is swapped for 0 as it is used, so a second call does nothing: with 4 threads the
    // first call frees 4 permits, and the destructor's call afterwards frees 0.
    void release() { m_gate->release(std::exchange(m_threads, 0)); }

private:
    // Both the number of jobs to start and the number of permits still owed. It is read once, so
    // the two agree even if the pool's limit changes later.
    int m_threads = QThreadPool::globalInstance()->maxThreadCount();
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

// Owns one screen at a time and the loader that feeds it. Showing again within a test replaces the
// screen, so plain widget pointers taken from the earlier one must not be used afterwards.
class DashboardScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pins motion to "not reduced" so that the animated paths run whatever the machine's own
        // setting is. A test that wants another value sets it before it shows the screen.
        ReduceMotion::setOverride(false);
        TextSizeSetting::setOverride(std::nullopt);
    }

    void TearDown() override
    {
        // The screen goes first, so that no live widget is left to react when the overrides are
        // lifted.
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        TextSizeSetting::setOverride(std::nullopt);
    }

    // Builds a screen on the fake loader, shows it and waits for the window to be exposed. The new
    // screen is constructed before the assignment destroys the old one, so both exist for a moment
    // when a test calls this in a loop.
    View &show(QSize size = {1320, 860}, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        view = std::make_unique<View>(language, fake.loader());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Shows the screen with `result` already loaded.
    View &showLoaded(DesktopDashboardResult result = resultOf(validMinSnapshot()), QSize size = {1320, 860},
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        // The result stays in the loader after this load, so a later refresh() is answered by it
        // too. Tests that want to answer a refresh by hand reset it first.
        fake.immediate = std::move(result);
        View &shown = show(size, language);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a reference.
        EXPECT_TRUE(testing::loadSettled(shown));
        EXPECT_TRUE(shown.result().has_value());
        return shown;
    }

    // Searches only below the screen; with no name it finds by type alone. A page that is kept but
    // not on show sits outside that tree, so null here means "not among the screen's widgets", not
    // "destroyed".
    template<typename T = QWidget> T *child(const QString &name = {}) const { return view->findChild<T *>(name); }

    // False for a missing widget as well as for a hidden one. isVisibleTo() looks only at the
    // hidden state of the widgets up to the screen, so the answer does not depend on whether the
    // window itself is on show.
    bool visible(const QString &name) const
    {
        const QWidget *widget = child(name);
        return widget && widget->isVisibleTo(view.get());
    }

    // Reads the label whether or not its row is visible, so tests check the row's visibility
    // separately. The label has to exist: there is no null check.
    QString statusRowText() const { return child<QLabel>(u"dashboard-status-text"_s)->text(); }
    QString statusTone() const { return child(u"dashboard-status-row"_s)->property("tone").toString(); }

    // The names of the page area's parts, top to bottom.
    QStringList pageParts() const
    {
        // Layout items without a widget, such as spacers, are skipped, while hidden widgets are
        // listed. An exact match of this list therefore also proves that no part of the page
        // before was left in the layout.
        QStringList names;
        QLayout *layout = view->pageArea()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget *widget = layout->itemAt(i)->widget())
                names << widget->objectName();
        }
        return names;
    }

    // Declared before the screen so that it is destroyed after it: the screen holds a loader
    // obtained from this object.
    FakeLoader fake;
    std::unique_ptr<View> view;
};

// --- Loading -------------------------------------------------------------------------------

TEST_F(DashboardScreen, FirstFrameShowsTheLoadingPanelWithRefreshDisabled)
{
    // Nothing is set in fake.immediate, so the one request made on showing stays pending and the
    // loading state can be examined at leisure.
    show();
    ASSERT_EQ(fake.requests.size(), 1);
    EXPECT_TRUE(visible(u"dashboard-loading"_s));
    EXPECT_FALSE(visible(u"dashboard-report-status"_s));
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_EQ(view->statusWord(), u"loading"_s);

    // Drawn at 0.48: the circle's fill is fainter than when enabled.
    auto fillOf = [&] {
        // Draws the button alone onto a transparent image, so the alpha read back is the button's
        // own and not that of a window background. The sampled pixel (8, 22) lies 14 pixels left
        // of the centre, inside the circle's radius of 22.
        QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->refreshButton()->render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(8, 22);
    };
    const QColor disabled = fillOf();
    testing::deliver(*view, *fake.last(), resultOf(validMinSnapshot()));
    ASSERT_TRUE(view->refreshButton()->isEnabled());
    const QColor enabled = fillOf();
    // Compares the two drawings rather than fixed colours: if the enabled fill has alpha 1.0, the
    // disabled one has to lie between 0.46 and 0.50.
    EXPECT_NEAR(disabled.alphaF(), 0.48 * enabled.alphaF(), 0.02);
}

TEST_F(DashboardScreen, FailedFirstLoadShowsTheFailurePanelWhoseButtonLoadsAgain)
{
    show();
    // With no earlier result to fall back on, a failed load swaps the loading panel for the
    // failure panel. Compare a failed refresh, which keeps the page and adds a status row.
    testing::deliverError(*fake.last(), testing::cannotLoad());
    EXPECT_TRUE(visible(u"dashboard-load-error"_s));
    EXPECT_FALSE(visible(u"dashboard-loading"_s));
    EXPECT_TRUE(view->refreshFailed());
    EXPECT_TRUE(view->refreshButton()->isEnabled());

    // The panel's button starts an ordinary refresh. The load made on showing is the first request
    // and this one the second, while refreshID is 1, as it does not count the load made on
    // showing.
    QTest::mouseClick(child<QPushButton>(u"dashboard-load-error-refresh"_s), Qt::LeftButton);
    EXPECT_EQ(fake.requests.size(), 2);
    EXPECT_EQ(view->refreshID(), 1);
    EXPECT_TRUE(visible(u"dashboard-loading"_s));
    testing::deliver(*view, *fake.last(), resultOf(validMinSnapshot()));
    EXPECT_TRUE(visible(u"dashboard-report-status"_s));
    EXPECT_FALSE(visible(u"dashboard-load-error"_s));
    EXPECT_EQ(view->statusWord(), u"ready"_s);
    EXPECT_FALSE(visible(u"dashboard-status-row"_s));
}

TEST_F(DashboardScreen, FailedRefreshKeepsTheSnapshotWithTheAmberRowUntilTheNextSuccess)
{
    showLoaded();
    view->selectSite(u"asset"_s);
    view->setPage(DashboardPage::audience);
    // Without this the result left by showLoaded() would answer the refresh at once, and there
    // would be no pending request to fail.
    fake.immediate.reset();
    view->refresh();
    testing::deliverError(*fake.last(), std::make_exception_ptr(std::runtime_error("no route")));
    ASSERT_TRUE(view->result().has_value());
    // The word turns to "cached" although the result was loaded fresh: after a failed refresh the
    // snapshot on show is an old one, and it is announced as such.
    EXPECT_EQ(view->statusWord(), u"cached"_s);
    EXPECT_TRUE(visible(u"dashboard-status-row"_s));
    EXPECT_EQ(statusTone(), u"amber"_s);
    EXPECT_EQ(statusRowText(), u"Previous snapshot remains available"_s);
    EXPECT_EQ(view->site(), u"asset"_s);
    EXPECT_EQ(view->page(), DashboardPage::audience);

    // One success is enough to clear the failure: the word goes back to "ready" and the row
    // disappears, while the chosen website outlives both the failure and the new result.
    view->refresh();
    testing::deliver(*view, *fake.last(), resultOf(validMinSnapshot()));
    EXPECT_EQ(view->statusWord(), u"ready"_s);
    EXPECT_FALSE(visible(u"dashboard-status-row"_s));
    EXPECT_EQ(view->site(), u"asset"_s);
}

// The two flags go into the loaded result; the word, tone and text are what the screen has to say
// for them.
struct SourceCase
{
    const char *name;
    bool cached;
    bool fallback;
    QString word;
    QString tone;
    QString text;
};

TEST_F(DashboardScreen, SaysWhereTheSnapshotCameFrom)
{
    const SourceCase cases[] {
        {"cached", true, false, u"cached"_s, u"amber"_s, u"Previous snapshot remains available"_s},
        {"fallback", false, true, u"fallback"_s, u"cyan"_s, u"Connected to the fallback node"_s},
    };
    for (const SourceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a screen of its own, so the second cannot inherit the amber row of the
        // first.
        showLoaded(resultOf(validMinSnapshot(), c.cached, c.fallback));
        EXPECT_FALSE(view->isLoading());
        EXPECT_EQ(view->statusWord(), c.word);
        EXPECT_TRUE(visible(u"dashboard-status-row"_s));
        EXPECT_EQ(statusTone(), c.tone);
        EXPECT_EQ(statusRowText(), c.text);
        // The strip's accessible value has to be the same word as statusWord(), so a screen reader
        // hears the state that the row shows by colour and text.
        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(child(u"dashboard-report-status"_s));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->text(QAccessible::Value), c.word);
    }
}

TEST_F(DashboardScreen, RefreshingOverACachedResultSpinsInAmber)
{
    showLoaded(resultOf(validMinSnapshot(), true));
    fake.immediate.reset();
    view->refresh();
    EXPECT_EQ(view->statusWord(), u"loading"_s);
    // While the refresh runs, the tone still comes from the cached result on show, but the text
    // and the word already tell of the load. Tone and text thus have different sources and can
    // disagree with the pairs seen when nothing is loading.
    EXPECT_EQ(statusTone(), u"amber"_s);
    EXPECT_EQ(statusRowText(), u"Syncing analytics snapshot"_s);
    EXPECT_TRUE(child<DashboardSpinner>()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->refreshButton()->isEnabled());
}

TEST_F(DashboardScreen, DropsTheLateResultOfAReplacedRun)
{
    show();
    const std::shared_ptr<testing::PendingLoad> first = fake.last();
    // Makes the fake answer even after it was told to stop. That way it is the screen's own check
    // for a replaced run that is tested, not the loader's good behaviour.
    first->ignoresStop = true;
    view->refresh();
    ASSERT_EQ(fake.requests.size(), 2);
    EXPECT_TRUE(first->stop.stop_requested());

    testing::deliver(*view, *fake.last(), resultOf(validMinSnapshot()));
    ASSERT_TRUE(view->result().has_value());
    EXPECT_FALSE(view->isLoading());

    // The replaced run answers last, with another snapshot, as if it had missed its stop.
    DesktopDashboardSnapshot late = validMinSnapshot();
    // Another time zone marks the late snapshot, so the comparison below can tell which of the two
    // results the screen kept.
    late.timeZone = u"Europe/Paris"_s;
    testing::deliver(*view, *first, resultOf(late));
    EXPECT_EQ(view->result()->snapshot.timeZone, validMinSnapshot().timeZone);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->statusWord(), u"ready"_s);
}

TEST_F(DashboardScreen, ACancelledRunChangesNothing)
{
    showLoaded();
    fake.immediate.reset();
    view->refresh();
    const std::shared_ptr<testing::PendingLoad> running = fake.last();
    // A cancellation is not a failure: the screen neither raises refreshFailed() nor ends its
    // loading state. As no other run follows here, isLoading() stays true although this run has
    // given its answer.
    testing::deliverError(*running, std::make_exception_ptr(DesktopDashboardCancelled()));
    EXPECT_TRUE(view->isLoading());
    EXPECT_FALSE(view->refreshFailed());
}

TEST_F(DashboardScreen, DeletingTheScreenDuringALoadTouchesNothingAfterwards)
{
    show();
    const std::shared_ptr<testing::PendingLoad> running = fake.last();
    // The run goes on after the screen has asked it to stop, so its result really arrives when the
    // screen no longer exists.
    running->ignoresStop = true;
    // Destroying the screen has to request the stop of its running load. The test's own shared
    // pointer keeps the pending load alive so that this can still be checked.
    view.reset();
    EXPECT_TRUE(running->stop.stop_requested());
    // No screen to hand it to: only the loader's end is waited for.
    running->succeed(resultOf(validMinSnapshot()));
    EXPECT_TRUE(testing::spinUntil([&] { return running->delivered; })) << "the loader never handed its result on";
    // A failing one, too, finds no screen.
    show();
    const std::shared_ptr<testing::PendingLoad> failing = fake.last();
    view.reset();
    testing::deliverError(*failing, testing::cannotLoad());
    // There is nothing left to inspect: the test passes by getting here without a crash.
    SUCCEED();
}

// --- Status strip ---------------------------------------------------------------------------

TEST_F(DashboardScreen, ShowsTheQualityLineOnlyForRaisedFlagsInOrder)
{
    struct Case
    {
        QStringList flags;
        QString line;
    };
    // The empty list expects no line at all. Four flags give four names joined by " · ", and a
    // single flag gives its name with no separator.
    const Case cases[] {
        {{}, {}},
        {{u"subjectToThresholding"_s, u"dataLossFromOtherRow"_s, u"sampled"_s, u"truncated"_s},
            u"Privacy threshold · Data loss in other rows · Sampled · Truncated"_s},
        {{u"sampled"_s}, u"Sampled"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        fake.immediate = resultOf(validMinSnapshot());
        // Built by hand and not by show(), because the report builder has to be in place before
        // showing starts the load whose result is turned into a report.
        view = std::make_unique<View>(DesktopDashboardLanguage::en, fake.loader());
        // Calls the real report() and replaces only its flags, so the rest of the screen gets
        // ordinary data. The flags are captured by value because the builder is also called on a
        // worker thread.
        view->setReportBuilder(
            [flags = c.flags](const DesktopDashboardSnapshot &snapshot, const QString &site, const QString &language,
                const std::optional<QString> &contentSite, const std::optional<QString> &section) {
                DesktopDashboardReport built = report(snapshot, site, language, contentSite, section);
                built.qualityFlags = flags;
                return built;
            });
        view->resize(1320, 860);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(testing::loadSettled(*view));
        EXPECT_EQ(visible(u"dashboard-quality"_s), !c.flags.isEmpty());
        if (!c.flags.isEmpty()) {
            EXPECT_EQ(child<QLabel>(u"dashboard-quality"_s)->text(), c.line);
        }
    }
}

// One loaded result, given by its node and time zone and shown in one language, with the whole
// region line expected for it.
struct RegionCase
{
    const char *name;
    DesktopDashboardLanguage language;
    DesktopDashboardNode node;
    QString zone;
    QString line;
};

TEST_F(DashboardScreen, NamesTheNodeTheTimeAndTheZone)
{
    // All four are generated at 02:00 UTC. Asia/Shanghai is eight hours ahead, which gives 10:00;
    // "Mars/Base" and "<b>x</b>" name no zone, so the time stays at 2:00 while the text is still
    // printed as it came. The English times have a narrow no-break space before AM.
    const RegionCase cases[] {
        {"en", DesktopDashboardLanguage::en, DesktopDashboardNode::hongKong, u"Asia/Shanghai"_s,
            u"Hong Kong · Updated Mar 31, 2025, 10:00\u202FAM · Asia/Shanghai"_s},
        {"zh", DesktopDashboardLanguage::zh, DesktopDashboardNode::beijing, u"Asia/Shanghai"_s,
            u"北京 · 更新于 2025年3月31日 10:00 · Asia/Shanghai"_s},
        {"unknown zone", DesktopDashboardLanguage::en, DesktopDashboardNode::beijing, u"Mars/Base"_s,
            u"Beijing · Updated Mar 31, 2025, 2:00\u202FAM · Mars/Base"_s},
        {"markup", DesktopDashboardLanguage::en, DesktopDashboardNode::beijing, u"<b>x</b>"_s,
            u"Beijing · Updated Mar 31, 2025, 2:00\u202FAM · <b>x</b>"_s},
    };
    for (const RegionCase &c : cases) {
        SCOPED_TRACE(c.name);
        DesktopDashboardSnapshot snapshot = validMinSnapshot();
        snapshot.generatedAt = QDateTime(QDate(2025, 3, 31), QTime(2, 0), Qt::UTC);
        snapshot.timeZone = c.zone;
        snapshot.dateRange = {.start = u"2025-03-01"_s, .end = u"2025-03-30"_s};
        showLoaded(resultOf(snapshot, false, false, c.node), {1320, 860}, c.language);
        auto *region = child<QLabel>(u"dashboard-region"_s);
        EXPECT_EQ(region->text(), c.line);
        // The zone's text comes from the snapshot, so the label must not read it as rich text:
        // "<b>x</b>" has to appear letter for letter.
        EXPECT_EQ(region->textFormat(), Qt::PlainText);
        EXPECT_EQ(child<QLabel>(u"dashboard-period"_s)->text(), u"2025-03-01  —  2025-03-30"_s);
    }
}

// --- Layout ---------------------------------------------------------------------------------

TEST_F(DashboardScreen, SetsTheMarginsByTheScrollAreasWidth)
{
    // 690 and 689 stand on either side of the limit. As the same screen is resized through the
    // list, it crosses the limit downwards and upwards again, so a margin that is set only once
    // would be caught.
    const std::pair<int, int> cases[] {{690, 25}, {689, 20}, {1320, 25}, {700, 25}};
    showLoaded();
    for (auto [width, margin] : cases) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        // A resize only posts its layout requests. Sending them now brings the layout up to date
        // without running the whole event loop.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The expected margins hold only if the viewport is as wide as the window. A scroll bar
        // that took up room would make 690 fall below the limit.
        ASSERT_EQ(view->scrollArea()->viewport()->width(), width);
        EXPECT_EQ(view->column()->layout()->contentsMargins().left(), margin);
        EXPECT_EQ(view->column()->layout()->contentsMargins().right(), margin);
        EXPECT_EQ(view->wide(), width >= 690);
    }
}

TEST_F(DashboardScreen, CentresAColumnOf1140InAWideScrollArea)
{
    // The braces make a default-constructed result; they do not select the default argument with
    // its minimal snapshot. The column is at most 1140 wide, so 1400 - 1140 = 260 is left over,
    // half of it on each side: x is 130.
    showLoaded({}, {1400, 860});
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(view->column()->width(), 1140);
    EXPECT_EQ(view->column()->x(), 130);
}

TEST_F(DashboardScreen, PinsTheControlsToTheTopWhenScrolledFar)
{
    // A window only 360 high leaves much more content than fits, so the scroll bar has a range to
    // work with.
    showLoaded({}, {1000, 360});
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    // The placeholder holds the controls' place in the scrolled column, while the controls
    // themselves are positioned apart from it. Unscrolled, the two share the same y.
    const int top = view->controlsPlaceholder()->y();
    EXPECT_EQ(view->controls()->y(), top);
    // The bar has to reach beyond the placeholder, or the controls would never arrive at the top
    // and the checks below would say nothing.
    ASSERT_GT(bar->maximum(), top);
    bar->setValue(bar->maximum());
    // Once the placeholder has scrolled past the upper edge, the controls stop at 0 instead of
    // following it. They keep its size, so pinning changes neither their own shape nor the space
    // reserved in the column.
    EXPECT_EQ(view->controls()->y(), 0);
    EXPECT_EQ(view->controls()->height(), view->controlsPlaceholder()->height());
    EXPECT_EQ(view->controls()->width(), view->controlsPlaceholder()->width());
}

TEST_F(DashboardScreen, APageChangeBringsTheControlsToTheTop)
{
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "animated");
        // Set before the screen is made, so that the page change below already meets this setting.
        ReduceMotion::setOverride(reduce);
        showLoaded({}, {1000, 360});
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_GT(view->controls()->y(), 0);
        view->setPage(DashboardPage::terminals);
        // With reduced motion the scroll bar is set directly, so the position checked below has to
        // be right as soon as setPage() returns.
        if (reduce) {
            EXPECT_NE(view->scrollAnimation()->state(), QAbstractAnimation::Running);
        } else {
            EXPECT_EQ(view->scrollAnimation()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(view->scrollAnimation()->duration(), 240);
            EXPECT_EQ(view->scrollAnimation()->easingCurve().type(), QEasingCurve::OutCubic);
            // Attaching the spy after the animation has started loses nothing, as the animation
            // advances only when the event loop runs, and that is first inside wait(). The 5000 ms
            // are a generous limit for an animation of 240.
            QSignalSpy finished(view->scrollAnimation(), &QAbstractAnimation::finished);
            ASSERT_TRUE(finished.wait(5000));
        }
        EXPECT_EQ(view->controls()->y(), 0);
        EXPECT_EQ(view->scrollArea()->verticalScrollBar()->value(), view->controlsPlaceholder()->y());
    }
}

// --- Controls -------------------------------------------------------------------------------

TEST_F(DashboardScreen, ListsTheChipsInTheSnapshotsOrder)
{
    showLoaded();
    QStringList ids;
    for (const DesktopDashboardSnapshot::Site &site : validMinSnapshot().sites)
        ids << site.id;
    // Makes sure of the snapshot's own order first, so that a changed test snapshot fails here and
    // not as a seeming fault in the chips.
    ASSERT_EQ(ids, (QStringList {u"personal"_s, u"asset"_s, u"union"_s}));
    QStringList chips;
    for (auto *chip : child(u"dashboard-filters"_s)->findChildren<DashboardChip *>())
        chips << chip->objectName();
    // The chip for all websites stands in front of the snapshot's own and is the one checked at
    // the start.
    EXPECT_EQ(chips,
        (QStringList {u"dashboard-site-all"_s, u"dashboard-site-personal"_s, u"dashboard-site-asset"_s,
            u"dashboard-site-union"_s}));
    for (auto *chip : child(u"dashboard-filters"_s)->findChildren<DashboardChip *>()) {
        EXPECT_GE(chip->height(), 44);
        EXPECT_EQ(chip->isChecked(), chip->objectName() == u"dashboard-site-all");
    }
}

TEST_F(DashboardScreen, ChoosingTheSelectedSiteAgainStillResetsTheFilters)
{
    showLoaded();
    // Moves every value that a site choice resets away from its default, so that each check below
    // can fail on its own.
    view->setContentFilters(u"en"_s, u"asset"_s, u"blog"_s);
    view->setHighlightedSource(u"google"_s);
    view->setPage(DashboardPage::content);
    // The site is "all" already, so this press changes neither the site nor the chip. The reset
    // has to follow from the press itself and not from a change of selection.
    QTest::mouseClick(child<DashboardChip>(u"dashboard-site-all"_s), Qt::LeftButton);
    EXPECT_EQ(view->site(), u"all"_s);
    EXPECT_EQ(view->contentLanguage(), u"all"_s);
    EXPECT_EQ(view->contentSite(), std::nullopt);
    EXPECT_EQ(view->contentSection(), std::nullopt);
    EXPECT_EQ(view->highlightedSource(), std::nullopt);
    // The page is not a filter and stays where it was.
    EXPECT_EQ(view->page(), DashboardPage::content);

    QTest::mouseClick(child<DashboardChip>(u"dashboard-site-union"_s), Qt::LeftButton);
    EXPECT_EQ(view->site(), u"union"_s);
    EXPECT_TRUE(child<DashboardChip>(u"dashboard-site-union"_s)->isChecked());
    EXPECT_FALSE(child<DashboardChip>(u"dashboard-site-all"_s)->isChecked());
}

TEST_F(DashboardScreen, APageChangeKeepsTheSiteAndTheFilters)
{
    showLoaded();
    view->selectSite(u"asset"_s);
    view->setContentFilters(u"ja"_s, u"asset"_s, u"blog"_s);
    // Pressed with the mouse and not set by a call, so the button has to be within reach in the
    // layout. The failure message prints its size and position, since a button laid out empty or
    // elsewhere would miss the click.
    auto *world = child<DashboardPageButton>(u"dashboard-view-world"_s);
    QTest::mouseClick(world, Qt::LeftButton);
    EXPECT_EQ(view->page(), DashboardPage::world)
        << world->width() << "x" << world->height() << " at " << world->mapTo(view.get(), QPoint()).x();
    EXPECT_EQ(view->site(), u"asset"_s);
    EXPECT_EQ(view->contentLanguage(), u"ja"_s);
    EXPECT_EQ(view->contentSite(), u"asset"_s);
    EXPECT_EQ(view->contentSection(), u"blog"_s);
    EXPECT_TRUE(child<DashboardPageButton>(u"dashboard-view-world"_s)->isChecked());
    EXPECT_FALSE(child<DashboardPageButton>(u"dashboard-view-overview"_s)->isChecked());
}

// The rail's buttons choose one page as radio buttons do: pressed again, by pointer or key,
// the button of the page on show stays chosen.
TEST_F(DashboardScreen, ThePageOnShowStaysChosenWhenItsButtonIsPressedAgain)
{
    showLoaded();
    auto *overview = child<DashboardPageButton>(u"dashboard-view-overview"_s);
    ASSERT_TRUE(overview->isChecked());
    QTest::mouseClick(overview, Qt::LeftButton);
    EXPECT_TRUE(overview->isChecked());
    // The Space key goes through the button's own key handling, another way to toggle it off than
    // the mouse click above.
    overview->setFocus();
    QTest::keyClick(overview, Qt::Key_Space);
    EXPECT_TRUE(overview->isChecked());
    EXPECT_EQ(view->page(), DashboardPage::overview);
    // Counted over all the page buttons, so a second checked one is caught as well as none at all.
    const QList<DashboardPageButton *> buttons = view->controls()->findChildren<DashboardPageButton *>();
    EXPECT_EQ(
        std::count_if(buttons.cbegin(), buttons.cend(), [](const auto *button) { return button->isChecked(); }), 1);
}

TEST_F(DashboardScreen, AnAccessibilitySizeScrollsThePageRailSideways)
{
    // The size is chosen before the screen is made and changed only between two screens; the test
    // does not cover a change under a live one.
    TextSizeSetting::setOverride(TextSize::accessibility2);
    showLoaded({}, {700, 560});
    // The same object name stands for a scroll area at this size and for a plain widget at the
    // usual one. That is why the lookup by type succeeds here, while further down it gives null
    // and the untyped lookup does not.
    auto *rail = child<QScrollArea>(u"dashboard-view-rail"_s);
    ASSERT_NE(rail, nullptr);
    // The buttons keep a fixed width of 148 instead of sharing the 700 pixels of the window, which
    // is what makes sideways scrolling necessary.
    for (auto *button : rail->findChildren<DashboardPageButton *>())
        EXPECT_EQ(button->width(), 148);
    EXPECT_GT(view->mastheadSize(), 32);
    // The masthead leaves its mark out.
    EXPECT_TRUE(child(u"dashboard-title"_s)->parentWidget()->findChildren<DesktopDashboardNeuralMark *>().isEmpty());

    TextSizeSetting::setOverride(std::nullopt);
    showLoaded({}, {700, 560});
    EXPECT_EQ(child<QScrollArea>(u"dashboard-view-rail"_s), nullptr);
    ASSERT_NE(child(u"dashboard-view-rail"_s), nullptr);
    EXPECT_DOUBLE_EQ(view->mastheadSize(), 32);
    EXPECT_EQ(child(u"dashboard-title"_s)->parentWidget()->findChildren<DesktopDashboardNeuralMark *>().size(), 1);
}

// --- Router ---------------------------------------------------------------------------------

TEST_F(DashboardScreen, LaysOutEachPageWithItsSlotsAndTheFooter)
{
    showLoaded();
    const std::pair<DashboardPage, QStringList> cases[] {
        {DashboardPage::overview, {u"dashboard-kpis"_s, u"dashboard-overview"_s, u"dashboard-footer"_s}},
        {DashboardPage::content, {u"dashboard-content-scope"_s, u"dashboard-content"_s, u"dashboard-footer"_s}},
        {DashboardPage::audience, {u"dashboard-audience"_s, u"dashboard-footer"_s}},
        {DashboardPage::terminals, {u"dashboard-terminals"_s, u"dashboard-footer"_s}},
        {DashboardPage::world, {u"dashboard-world-map"_s, u"dashboard-footer"_s}},
    };
    // One screen goes through all the pages, so each comparison also shows that the parts of the
    // page before have left. The footer comes last on each of them.
    for (const auto &[page, parts] : cases) {
        SCOPED_TRACE(raw(page).toStdString());
        view->setPage(page);
        EXPECT_EQ(pageParts(), parts);
        for (const QString &part : parts)
            EXPECT_TRUE(visible(part)) << part.toStdString();
    }
}

// Counts the changes of colours and font that reach `root` or a widget inside it.
struct ChangeCount final : QObject
{
    explicit ChangeCount(QWidget &root)
        : root(root)
    {
        // A filter on the application sees the events of every widget, including those that are
        // moved in or created later. Qt drops the filter by itself when this object is destroyed.
        QApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool change = event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only the root and its descendants count, so palette or font events elsewhere in the
        // window do not disturb the result.
        if (change && widget && (widget == &root || root.isAncestorOf(widget)))
            ++count;
        // False lets the event go on to its widget: this object only watches.
        return false;
    }
    QWidget &root;
    int count = 0;
};

// A page shown again is the one made before: its widgets are made once per report,
// language, width and website. Another page's widgets are not among the screen's while it
// waits. The world map alone is made afresh whenever its page is shown.
TEST_F(DashboardScreen, APageShownAgainIsTheOneMadeBeforeUntilItsInputsChange)
{
    showLoaded();
    // A QPointer turns null when its widget is destroyed. Together with child() it tells three
    // states apart: on show, kept aside (child() null, pointer set) and destroyed (pointer null).
    const QPointer<QWidget> kpis = child(u"dashboard-kpis"_s);
    ASSERT_FALSE(kpis.isNull());
    view->setPage(DashboardPage::content);
    const QPointer<QWidget> content = child(u"dashboard-content"_s);
    ASSERT_FALSE(content.isNull());
    EXPECT_EQ(child(u"dashboard-kpis"_s), nullptr);
    EXPECT_FALSE(kpis.isNull()) << "kept while another page shows";
    // Moved back, its widgets see no change of colours or font (which would make them lay
    // out and draw their texts again).
    ChangeCount changes(*kpis);
    view->setPage(DashboardPage::overview);
    EXPECT_EQ(child(u"dashboard-kpis"_s), kpis.data());
    EXPECT_TRUE(visible(u"dashboard-kpis"_s));
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(child(u"dashboard-content"_s), nullptr);
    view->setPage(DashboardPage::content);
    EXPECT_EQ(child(u"dashboard-content"_s), content.data());
    EXPECT_EQ(pageParts(), (QStringList {u"dashboard-content-scope"_s, u"dashboard-content"_s, u"dashboard-footer"_s}));

    view->setPage(DashboardPage::world);
    const QPointer<DesktopDashboardWorldMap> map = child<DesktopDashboardWorldMap>();
    ASSERT_FALSE(map.isNull());
    view->setPage(DashboardPage::terminals);
    // The pointer is null right after the switch, so the map is destroyed during setPage() and not
    // by a deferred deletion.
    EXPECT_TRUE(map.isNull()) << "the world map goes with its page";
    view->setPage(DashboardPage::world);
    EXPECT_NE(child<DesktopDashboardWorldMap>(), nullptr);

    // Another website: every page is made again for its report.
    view->selectSite(u"asset"_s);
    // Both pages go at once, the one on show as well as those kept aside, since each was made from
    // the report of the earlier website.
    EXPECT_TRUE(kpis.isNull());
    EXPECT_TRUE(content.isNull());
    view->setPage(DashboardPage::overview);
    const QPointer<QWidget> assetKpis = child(u"dashboard-kpis"_s);
    ASSERT_FALSE(assetKpis.isNull());
    // Another language and another width, likewise.
    view->setLanguage(DesktopDashboardLanguage::zh);
    EXPECT_TRUE(assetKpis.isNull());
    const QPointer<QWidget> zhKpis = child(u"dashboard-kpis"_s);
    // 600 is below the limit of 690, so wide() turns false. It is this change of class that makes
    // the pages again.
    view->resize(600, 860);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_FALSE(view->wide());
    EXPECT_TRUE(zhKpis.isNull());
    EXPECT_TRUE(visible(u"dashboard-kpis"_s));
}

// While the window is idle the pages not on show are made, a part at a time: a switch then
// shows the page made before it. A world map made so shows once: its page shown again has
// a map made afresh.
TEST_F(DashboardScreen, MakesTheOtherPagesWhileIdle)
{
    showLoaded(resultOf(testing::typicalSnapshot()));
    const std::pair<DashboardPage, QString> ahead[] {{DashboardPage::content, u"dashboard-content"_s},
        {DashboardPage::audience, u"dashboard-audience"_s}, {DashboardPage::terminals, u"dashboard-terminals"_s},
        {DashboardPage::world, u"dashboard-world-map"_s}};
    auto allKept = [&] {
        return std::all_of(
            std::begin(ahead), std::end(ahead), [&](const auto &each) { return view->isKept(each.first); });
    };
    // Spinning lets the loop run idle, which is when the screen makes these pages. The overview is
    // not in the list because it is on show already.
    ASSERT_TRUE(testing::spinUntil(allKept));
    // Searches every widget of the application, because a page made ahead is not yet below the
    // screen and child() cannot find it.
    auto made = [](const QString &name) -> QWidget * {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == name)
                return widget;
        }
        return nullptr;
    };
    for (const auto &[page, name] : ahead) {
        SCOPED_TRACE(raw(page).toStdString());
        QWidget *before = made(name);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(child(name), nullptr) << "not among the screen's widgets before it shows";
        view->setPage(page);
        // The same pointer as before the switch proves that the waiting page itself was shown and
        // not a second one made for the occasion.
        EXPECT_EQ(child(name), before);
        EXPECT_TRUE(visible(name));
        EXPECT_TRUE(visible(u"dashboard-footer"_s));
    }
    // The world page comes last in the list, so it is still on show after the loop.
    const QPointer<QWidget> map = child(u"dashboard-world-map"_s);
    ASSERT_FALSE(map.isNull());
    view->setPage(DashboardPage::content);
    EXPECT_TRUE(map.isNull()) << "the world map goes with its page";
    EXPECT_EQ(pageParts(), (QStringList {u"dashboard-content-scope"_s, u"dashboard-content"_s, u"dashboard-footer"_s}));
    EXPECT_TRUE(testing::spinUntil([&] { return view->isKept(DashboardPage::world); })) << "made afresh";
    // Another language: made again, ahead as well.
    view->setLanguage(DesktopDashboardLanguage::zh);
    // A new language drops the kept pages at once; making them again is left to the idle loop.
    // Between the two, isKept() is false.
    EXPECT_FALSE(view->isKept(DashboardPage::audience));
    EXPECT_TRUE(testing::spinUntil(allKept));
}

// The pages that take the layouts made off the window's thread wait for them without waking
// the window, and are made as soon as the layouts are.
TEST_F(DashboardScreen, PagesWaitingForTheLayoutsAreMadeWhenTheyAreMade)
{
    showLoaded(resultOf(testing::typicalSnapshot()));
    // Only the screen's direct children: the timers that could wake it. They must not be missing,
    // since none_of() over an empty list is true and idle() would then prove nothing.
    const QList<QTimer *> timers = view->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(timers.isEmpty());
    const auto idle = [&] {
        return std::none_of(timers.cbegin(), timers.cend(), [](const QTimer *timer) { return timer->isActive(); });
    };
    // A page that draws nothing ahead on the pool, and no paint at all: the raster engine
    // hands large blends to the pool, which is held next.
    view->setPage(DashboardPage::terminals);
    // The pool may be held only once the first report's pages are made and no timer is running.
    // Work left over from it would mix with what is measured next.
    ASSERT_TRUE(testing::spinUntil([&] {
        return std::all_of(allDashboardPages.begin(), allDashboardPages.end(), [&](DashboardPage page) {
            return page == DashboardPage::world || view->isKept(page);
        }) && idle();
    }));
    view->setUpdatesEnabled(false);
    HeldPool pool;
    // A new report: its layouts wait behind the held pool.
    view->selectSite(u"union"_s);
    // The overview and content pages can be made without the prepared layouts, the audience and
    // world pages cannot. That idle() holds in the same moment shows that the screen is not
    // polling for the layouts with a timer.
    EXPECT_TRUE(testing::spinUntil([&] {
        return view->isKept(DashboardPage::overview) && view->isKept(DashboardPage::content) && idle();
    })) << "the other pages are made, and nothing is timed while the layouts are made";
    EXPECT_FALSE(view->isKept(DashboardPage::audience));
    EXPECT_FALSE(view->isKept(DashboardPage::world));

    // Freeing the pool lets the layouts be made, and their completion is what sets the two waiting
    // pages going.
    pool.release();
    view->setUpdatesEnabled(true);
    EXPECT_TRUE(testing::spinUntil(
        [&] { return view->isKept(DashboardPage::audience) && view->isKept(DashboardPage::world); }));
}

// Made by a worker of the pool, or by the window itself when it comes first, the layouts tell
// a receiver on the window's thread that they are made, there.
TEST(DashboardPreparedLayouts, TellTheWindowsThreadWhenTheyAreMade)
{
    const auto built = std::make_shared<const DesktopDashboardReport>(
        report(testing::typicalSnapshot(), u"all"_s, u"all"_s, std::nullopt, std::nullopt));
    for (const bool windowFirst : {false, true}) {
        SCOPED_TRACE(windowFirst ? "made by the window" : "made by a worker");
        // Holding the pool keeps the worker from finishing first. Without it isMade() could
        // already be true at the check below, and the case of the window coming first could not be
        // set up.
        HeldPool pool;
        QObject receiver;
        QList<QThread *> told;
        const auto prepared = DashboardPreparedLayouts::start(built, DesktopDashboardLanguage::en, false);
        // The receiver decides the thread: a signal sent from a worker is queued to the receiver's
        // thread and needs the loop to run, while one sent on that same thread calls the function
        // directly.
        QObject::connect(
            prepared.get(), &DashboardPreparedLayouts::made, &receiver, [&] { told.append(QThread::currentThread()); });
        EXPECT_FALSE(prepared->isMade());
        if (windowFirst) {
            // Asking for the layouts before a worker has got to them makes them here, on the
            // calling thread. The signal is then delivered directly, so one entry is in the list
            // before the loop has run.
            EXPECT_FALSE(prepared->layouts().worldMap.rows.isEmpty());
            EXPECT_EQ(told.size(), 1);
        }
        pool.release();
        EXPECT_TRUE(testing::spinUntil([&] { return !told.isEmpty(); }));
        // The whole list is compared, so it checks the number of calls as well as the thread: one
        // entry, from the receiver's own thread.
        EXPECT_EQ(told, QList<QThread *> {receiver.thread()});
        EXPECT_TRUE(prepared->isMade());
    }
}

// A page made ahead comes laid out whole at the page area's width, and a page shown again
// keeps its layout: showing either lays out nothing inside its parts (no layout runs, no
// word-wrapped text is measured again) and only moves them into place.
TEST_F(DashboardScreen, APageShownLaysOutNothingInsideItsParts)
{
    showLoaded(resultOf(testing::typicalSnapshot()));
    const DashboardPage pages[] {DashboardPage::content, DashboardPage::audience, DashboardPage::terminals};
    ASSERT_TRUE(testing::spinUntil([&] {
        return std::all_of(std::begin(pages), std::end(pages), [&](DashboardPage page) { return view->isKept(page); });
    }));
    // Content, audience and terminals first appear as pages made ahead; content, overview and
    // audience come round again as pages shown before. Both kinds have to be free of layout work.
    const DashboardPage turns[] {DashboardPage::content, DashboardPage::overview, DashboardPage::audience,
        DashboardPage::terminals, DashboardPage::content, DashboardPage::overview, DashboardPage::audience};
    for (DashboardPage page : turns) {
        SCOPED_TRACE(raw(page).toStdString());
        // Clears away what the turn before left in the event queue, so that it is not counted
        // against this page.
        QApplication::sendPostedEvents();
        testing::LayoutWork work;
        view->setPage(page);
        // Layout requests posted by the switch run only when they are sent, so they have to be
        // sent while the counter is still alive.
        QApplication::sendPostedEvents();
        QWidget *area = view->pageArea();
        // The page area itself is left out because putting the parts in place is its own work;
        // anything below it would be a part laid out again.
        const QStringList inside
            = work.within([area](const QWidget &widget) { return &widget != area && area->isAncestorOf(&widget); });
        EXPECT_TRUE(inside.isEmpty()) << inside.size() << " times, first "
                                      << inside.mid(0, 8).join(u"; "_s).toStdString();
        EXPECT_TRUE(visible(u"dashboard-footer"_s));
    }
}

// Showing a page and drawing it hold the window apart: the new page is drawn once the loop
// has turned after its showing, not in the same go.
TEST_F(DashboardScreen, APageShownIsDrawnAfterTheLoopHasTurned)
{
    showLoaded(resultOf(testing::typicalSnapshot()));
    ASSERT_TRUE(testing::spinUntil([&] { return view->isKept(DashboardPage::content); }));
    // A zero timer beats whenever the loop turns.
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&beats] { ++beats; });
    beat.start(0);
    // Notes the beat at which something inside the page area is first painted after the switch.
    // The value -1 means "not yet" for both numbers, so paints before the switch and all later
    // ones are passed over.
    struct PagePainted final : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::Paint && switched >= 0 && painted < 0 && widget && area->isAncestorOf(widget))
                painted = *beats;
            return false;
        }
        QWidget *area = nullptr;
        int *beats = nullptr;
        int switched = -1;
        int painted = -1;
    } watch;
    watch.area = view->pageArea();
    watch.beats = &beats;
    QApplication::instance()->installEventFilter(&watch);
    // Queued so that the switch happens inside a turn of the loop, as it does for a real click.
    // Called directly, it would run before any turn that the painting could be compared with.
    QMetaObject::invokeMethod(
        view.get(),
        [&] {
            watch.switched = beats;
            view->setPage(DashboardPage::content);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(testing::spinUntil([&] { return watch.painted >= 0; }));
    // The beats have to differ. If the switch came at beat 5, painting in the same go would also
    // be noted as 5 and fail, while 6 or later passes.
    EXPECT_GT(watch.painted, watch.switched);
    EXPECT_TRUE(visible(u"dashboard-content"_s));
}

// The audience page shows the highlighted source and the events it was made with; a change
// made while another page shows makes it again.
TEST_F(DashboardScreen, TheAudiencePageFollowsAHighlightChosenWhileItWaited)
{
    showLoaded(resultOf(testing::typicalSnapshot()));
    view->setPage(DashboardPage::audience);
    const QPointer<DesktopDashboardSourceFlow> flow = child<DesktopDashboardSourceFlow>();
    ASSERT_FALSE(flow.isNull());
    ASSERT_FALSE(flow->flow().rows().isEmpty());
    // A copy of the name, as the flow it is read from is destroyed before the name is used for the
    // last time.
    const QString source = flow->flow().rows().first().source;
    view->setPage(DashboardPage::overview);
    // The page is kept aside at this point and is not updated in place. The difference is found
    // when the page is shown, and it is made again, which the null pointer below confirms.
    view->setHighlightedSource(source);
    view->setPage(DashboardPage::audience);
    auto *shown = child<DesktopDashboardSourceFlow>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->selected(), source);
    EXPECT_TRUE(flow.isNull());

    const QPointer<QWidget> page = child(u"dashboard-audience"_s);
    // The counterpart: leaving and coming back with neither input changed has to give the very
    // same widget, or the page would be made again at each visit.
    view->setPage(DashboardPage::overview);
    view->setPage(DashboardPage::audience);
    EXPECT_EQ(child(u"dashboard-audience"_s), page.data()) << "nothing changed meanwhile";
    view->setPage(DashboardPage::overview);
    view->setExpandedEvents(!view->expandedEvents());
    view->setPage(DashboardPage::audience);
    EXPECT_TRUE(page.isNull());
    ASSERT_NE(child(u"dashboard-audience"_s), nullptr);
    EXPECT_TRUE(dashboardAudiencePageShows(*child(u"dashboard-audience"_s), source, view->expandedEvents()));
}

TEST_F(DashboardScreen, BuildsTheReportOncePerChangeOfItsInputs)
{
    int builds = 0;
    fake.immediate = resultOf(validMinSnapshot());
    view = std::make_unique<View>(DesktopDashboardLanguage::en, fake.loader());
    view->setReportBuilder(
        [&builds](const DesktopDashboardSnapshot &snapshot, const QString &site, const QString &language,
            const std::optional<QString> &contentSite, const std::optional<QString> &section) {
            ++builds;
            return report(snapshot, site, language, contentSite, section);
        });
    view->resize(1320, 860);
    view->show();
    ASSERT_TRUE(testing::loadSettled(*view));
    ASSERT_TRUE(view->result().has_value());

    // The load has built a report of its own; counting starts afresh so that only the filter
    // change is seen.
    builds = 0;
    view->setContentFilters(u"en"_s, std::nullopt, std::nullopt);
    EXPECT_EQ(builds, 1);
    builds = 0;
    // None of these is an input of the report. The language set here is that of the dashboard's
    // texts, whereas the language given to the builder is the content filter.
    view->setPage(DashboardPage::content);
    view->setDetail(DashboardDetail::sections);
    view->setDetail(std::nullopt);
    view->setPage(DashboardPage::overview);
    view->setLanguage(DesktopDashboardLanguage::zh);
    EXPECT_EQ(builds, 0);
    // Reading the report returns the one already built, so the count has to stay at 0 afterwards
    // too.
    EXPECT_EQ(view->report()->sites.size(), 3);
    EXPECT_EQ(builds, 0);
}

// A loaded result is taken with its report, built on a worker thread: the report of the
// largest snapshots holds a thread for tens of milliseconds. With content filters set, the
// strip's report (the website's alone) is built there too, and the window builds none.
TEST_F(DashboardScreen, BuildsALoadedResultsReportsOffTheWindowsThread)
{
    // The builder may run on workers of the pool, possibly two at a time, so the list of threads
    // is guarded.
    QMutex mutex;
    QList<QThread *> threads;
    fake.immediate = resultOf(validMinSnapshot());
    view = std::make_unique<View>(DesktopDashboardLanguage::en, fake.loader());
    view->setReportBuilder([&](const DesktopDashboardSnapshot &snapshot, const QString &site, const QString &language,
                               const std::optional<QString> &contentSite, const std::optional<QString> &section) {
        QMutexLocker locked(&mutex);
        threads.append(QThread::currentThread());
        return report(snapshot, site, language, contentSite, section);
    });
    view->resize(1320, 860);
    view->show();
    ASSERT_TRUE(testing::loadSettled(*view));
    ASSERT_TRUE(view->result().has_value());
    // Without content filters the strip and the page can use the same report, so a single build is
    // enough.
    ASSERT_EQ(threads.size(), 1);
    EXPECT_NE(threads.first(), view->thread());

    view->setContentFilters(u"en"_s, std::nullopt, std::nullopt);
    // Cleared after the filter change, because that change builds a report as well, outside the
    // load that is examined next.
    threads.clear();
    // Marked as cached so that the test can tell the new result from the first one, whose snapshot
    // is the same.
    fake.immediate = resultOf(validMinSnapshot(), true);
    view->refresh();
    ASSERT_TRUE(testing::loadSettled(*view));
    ASSERT_TRUE(view->result()->cached);
    EXPECT_EQ(view->statusWord(), u"cached"_s);
    // One report with the content filter and one without it for the strip, both made away from the
    // window's thread.
    ASSERT_EQ(threads.size(), 2);
    EXPECT_NE(threads.at(0), view->thread());
    EXPECT_NE(threads.at(1), view->thread());
    EXPECT_EQ(view->contentLanguage(), u"en"_s);
    EXPECT_EQ(view->report()->sites.size(), 3);
    EXPECT_EQ(threads.size(), 2) << "the window built a report again";
}

// What the screen shows at one turn of the window's loop.
struct Turn
{
    bool loadingShown = false;
    bool controlsShown = false;
    QStringList pageShown;
    // Controls and footers anywhere, made ahead and not yet shown included.
    qsizetype controlsMade = 0;
    qsizetype footersMade = 0;
};

// Notes what the screen shows at each turn of the window's loop while it is alive.
class TurnLog final
{
public:
    explicit TurnLog(const View &view)
    {
        m_beat.setInterval(0);
        // The view is captured by reference, so the log must not outlive it. The connection ends
        // with the timer, which is a member here.
        QObject::connect(&m_beat, &QTimer::timeout, [this, &view] { note(view); });
        m_beat.start();
    }

    QList<Turn> turns;

private:
    // The loading panel and the controls may not exist yet, so both are checked for null and then
    // count as not shown.
    void note(const View &view)
    {
        Turn turn;
        const QWidget *loading = view.findChild<QWidget *>(u"dashboard-loading"_s);
        turn.loadingShown = loading && loading->isVisibleTo(&view);
        turn.controlsShown = view.controls() && view.controls()->isVisibleTo(&view);
        if (view.pageArea()->isVisibleTo(&view)) {
            QLayout *layout = view.pageArea()->layout();
            for (int i = 0; i < layout->count(); ++i) {
                if (QWidget *part = layout->itemAt(i)->widget(); part && part->isVisibleTo(&view))
                    turn.pageShown << part->objectName();
            }
        }
        // Counts every set of controls below the screen, hidden ones included. That is how
        // controls that are made but not yet shown become noticeable.
        turn.controlsMade = view.findChildren<QWidget *>(u"dashboard-controls"_s).size();
        // Footers are looked for in the whole application, because a page being made ahead is not
        // yet among the screen's widgets.
        const QWidgetList widgets = QApplication::allWidgets();
        turn.footersMade = std::count_if(widgets.cbegin(), widgets.cend(),
            [](const QWidget *widget) { return widget->objectName() == u"dashboard-footer"_s; });
        turns << turn;
    }

    QTimer m_beat;
};

// A loaded result's controls and page are made a piece at a time, while the loading panel
// stays on show, and shown together: no turn shows a part of them.
TEST_F(DashboardScreen, ALoadedResultShowsWholeOnceItsControlsAndPageAreMade)
{
    show();
    const QStringList overview {u"dashboard-kpis"_s, u"dashboard-overview"_s, u"dashboard-footer"_s};
    // The log starts before the result is delivered, so that it sees the turns in which the
    // controls and page are being made.
    TurnLog log(*view);
    testing::deliver(*view, *fake.last(), resultOf(validMinSnapshot()));
    ASSERT_TRUE(testing::spinUntil([&] { return !log.turns.isEmpty() && log.turns.last().controlsShown; }));

    bool madeWhileLoading = false;
    bool footerMadeWhileLoading = false;
    for (const Turn &turn : std::as_const(log.turns)) {
        // Each turn has to be one of two states: the loading panel alone, or the controls together
        // with the complete page. Any mixture fails in one branch or the other.
        if (turn.loadingShown) {
            EXPECT_FALSE(turn.controlsShown);
            EXPECT_TRUE(turn.pageShown.isEmpty()) << turn.pageShown.join(u' ').toStdString();
            madeWhileLoading = madeWhileLoading || turn.controlsMade > 0;
            footerMadeWhileLoading = footerMadeWhileLoading || turn.footersMade > 0;
        } else {
            EXPECT_TRUE(turn.controlsShown);
            EXPECT_EQ(turn.pageShown, overview);
        }
    }
    // The loop above would also pass if everything were made and shown in a single turn. These two
    // flags prove that some of the making took place earlier, behind the loading panel.
    EXPECT_TRUE(madeWhileLoading) << "the controls were made in the turn that showed them";
    EXPECT_TRUE(footerMadeWhileLoading) << "the page was made in the turn that showed it";
    EXPECT_EQ(view->findChildren<QWidget *>(u"dashboard-controls"_s).size(), 1);
}

// Notes the sizes the overview's parts are given once the screen shows a result.
class PartSizes final : public QObject
{
public:
    explicit PartSizes(const View &view)
        : m_view(view)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Takes the filter away explicitly, so that no event reaches this object while it is being
    // destroyed.
    ~PartSizes() override { QCoreApplication::instance()->removeEventFilter(this); }

    QMap<QString, QList<QSize>> sizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        static const QStringList parts {u"dashboard-kpis"_s, u"dashboard-overview"_s, u"dashboard-footer"_s};
        // Sizes given while the parts are still being made ahead do not count. Recording begins
        // only when the controls exist and can really be seen, which is when the result is on
        // show.
        if (event->type() == QEvent::Resize && parts.contains(watched->objectName()) && m_view.controls()
            && m_view.controls()->isVisible())
            sizes[watched->objectName()] << static_cast<QResizeEvent *>(event)->size();
        return false;
    }

private:
    const View &m_view;
};

// A loaded result's page is laid out once, at the height the column takes with it: no part
// is squeezed into the page area's old height first and grown again.
TEST_F(DashboardScreen, ALoadedResultsPageIsLaidOutOnceWhenShown)
{
    show();
    PartSizes log(*view);
    testing::deliver(*view, *fake.last(), resultOf(validMinSnapshot()));
    QTest::qWait(0);
    ASSERT_EQ(pageParts(), (QStringList {u"dashboard-kpis"_s, u"dashboard-overview"_s, u"dashboard-footer"_s}));
    for (const QString &name : pageParts()) {
        const QWidget *part = child(name);
        // Every size noted has to be the final one, so an intermediate squeeze to the old height
        // would be found. A part with no entry passes: it had its final size before it was shown.
        for (const QSize &size : log.sizes.value(name)) {
            EXPECT_EQ(size.height(), part->height()) << name.toStdString();
            EXPECT_EQ(size.width(), part->width()) << name.toStdString();
        }
    }
}

// A page chosen while a refreshed result's controls and page are being made is the page
// shown for that result, with its button chosen.
TEST_F(DashboardScreen, APageChosenWhileAResultIsMadeReadyIsTheOneShown)
{
    showLoaded(resultOf(validMinSnapshot()));
    // Leaves the refresh pending, so that the test can pick the moment between the arrival of the
    // result and its showing.
    fake.immediate.reset();
    view->refresh();
    testing::PendingLoad &load = *fake.last();
    load.succeed(resultOf(validMinSnapshot(), true));
    // Two sets of controls mean that the old one is still on show and the new one is already made:
    // the very stage at which the page is to be changed.
    ASSERT_TRUE(testing::spinUntil([&] { return view->findChildren<QWidget *>(u"dashboard-controls"_s).size() == 2; }))
        << "the new result's controls were never made ahead";
    ASSERT_TRUE(view->isLoading());
    view->setPage(DashboardPage::terminals);
    ASSERT_TRUE(testing::loadSettled(*view));

    // The first result was not cached, so this shows that the refreshed one has taken over and
    // that the checks below are about it.
    ASSERT_TRUE(view->result()->cached);
    EXPECT_EQ(pageParts(), (QStringList {u"dashboard-terminals"_s, u"dashboard-footer"_s}));
    EXPECT_TRUE(view->isKept(DashboardPage::terminals));
    // The controls of the earlier result have to be gone, or a lookup by name could find a button
    // of the wrong set.
    EXPECT_EQ(view->findChildren<QWidget *>(u"dashboard-controls"_s).size(), 1);
    const auto *chosen = view->controls()->findChild<QAbstractButton *>(u"dashboard-view-terminals"_s);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isChecked());
    EXPECT_FALSE(view->controls()->findChild<QAbstractButton *>(u"dashboard-view-overview"_s)->isChecked());
}

// The audience page's flow and the world page's map report are made once per report and
// language, and every showing of a page takes them.
TEST_F(DashboardScreen, PagesTakeTheFlowAndMapReportMadeOncePerReport)
{
    showLoaded(resultOf(testing::typicalSnapshot()));
    const DashboardReportLayouts *layouts = view->reportLayouts();
    ASSERT_NE(layouts, nullptr);
    ASSERT_FALSE(layouts->sourceFlow->rows().isEmpty());
    // The second round shows both pages again, so a flow or report that was made anew at each
    // showing would be noticed.
    for (int round = 0; round < 2; ++round) {
        view->setPage(DashboardPage::audience);
        auto *flow = child<DesktopDashboardSourceFlow>();
        ASSERT_NE(flow, nullptr);
        // The flow is held by pointer, so this asks for the same object and not merely for an
        // equal one. The map's report is compared by value, also with one worked out anew from
        // worldSites().
        EXPECT_EQ(flow->sharedFlow(), layouts->sourceFlow);
        view->setPage(DashboardPage::world);
        auto *map = child<DesktopDashboardWorldMap>();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->report(), layouts->worldMap);
        EXPECT_EQ(map->report(), DesktopDashboardMapReport({}, view->worldSites()));
        EXPECT_EQ(view->reportLayouts(), layouts);
    }
    // The world page is on show at this point, so its map is replaced during the call and has to
    // take the report made for the new language.
    view->setLanguage(DesktopDashboardLanguage::zh);
    EXPECT_EQ(view->worldSites(), dashboardWorldSites(*view->report(), DesktopDashboardLanguage::zh));
    EXPECT_EQ(child<DesktopDashboardWorldMap>()->report(), view->reportLayouts()->worldMap);
}

TEST_F(DashboardScreen, HandsTheWorldMapOneSitePerWebsiteInScope)
{
    showLoaded();
    // All three websites of the snapshot while "all" is chosen; choosing one narrows the list to
    // that one.
    EXPECT_EQ(view->worldSites().size(), 3);
    view->selectSite(u"union"_s);
    const QList<DashboardWorldSite> one = view->worldSites();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().id, u"union"_s);
    EXPECT_EQ(one.first().name, u"ZURAROVEDAZ"_s);
}

TEST(DashboardWorldSites, KeepTheCountryRowsOfEachSite)
{
    DesktopDashboardReport built;
    DesktopDashboardSnapshot::Site asset;
    asset.id = u"asset"_s;
    asset.domain = u"asset.example"_s;
    DesktopDashboardSnapshot::Site unionSite;
    unionSite.id = u"union"_s;
    built.sites = {asset, unionSite};
    // The second row belongs to "unionx", which begins with the id of a listed site without being
    // equal to it. It has to be dropped, so ids are matched whole and not by their beginning.
    built.countryFlows = {
        {.siteID = u"asset"_s, .country = u"Japan"_s, .value = 7},
        {.siteID = u"union"_s + u"x"_s, .country = u"Chile"_s, .value = 1},
        {.siteID = u"asset"_s, .country = u"(not set)"_s, .value = std::nullopt},
    };
    const QList<DashboardWorldSite> sites = dashboardWorldSites(built, DesktopDashboardLanguage::en);
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].domain, u"asset.example"_s);
    EXPECT_EQ(sites[0].name, u"PELLAR Asset"_s);
    const QList<DashboardWorldRegion> expected {
        {.country = u"Japan"_s, .code = u"Japan"_s, .value = 7},
        {.country = u"(not set)"_s, .code = u"(not set)"_s, .value = std::nullopt},
    };
    // The rows keep their order, and the one without a value stays with an empty value instead of
    // turning into 0 or being left out. The union site has no row of its own and ends up with an
    // empty list.
    EXPECT_EQ(sites[0].regions, expected);
    EXPECT_TRUE(sites[1].regions.isEmpty());
}

TEST_F(DashboardScreen, TheMethodologyButtonOpensAWindowModalSheet)
{
    showLoaded();
    QTest::mouseClick(child<QPushButton>(u"dashboard-methodology"_s), Qt::LeftButton);
    EXPECT_EQ(view->detail(), DashboardDetail::methodology);
    QDialog *sheet = view->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(720, 620));
    EXPECT_NE(sheet->findChild<QWidget *>(u"dashboard-detail-methodology"_s), nullptr);
    // Rejecting the dialog is how a user closes it. The screen has to follow by clearing both
    // detail() and sheet(), otherwise it would go on believing that the sheet is open.
    sheet->reject();
    EXPECT_EQ(view->detail(), std::nullopt);
    EXPECT_EQ(view->sheet(), nullptr);
}

TEST_F(DashboardScreen, ALanguageChangeRerendersInPlaceKeepingTheSelections)
{
    showLoaded();
    view->selectSite(u"asset"_s);
    view->setPage(DashboardPage::terminals);
    // Kept as a pointer so that the comparison after the change shows that the label was given new
    // text and not replaced.
    auto *title = child<QLabel>(u"dashboard-title"_s);
    EXPECT_EQ(title->text(), u"Platform overview"_s);
    view->setLanguage(DesktopDashboardLanguage::zh);
    EXPECT_EQ(child<QLabel>(u"dashboard-title"_s), title);
    EXPECT_EQ(title->text(), u"平台运营概览"_s);
    EXPECT_EQ(child<DashboardPageButton>(u"dashboard-view-terminals"_s)->text(), u"终端数据"_s);
    EXPECT_EQ(view->site(), u"asset"_s);
    EXPECT_EQ(view->page(), DashboardPage::terminals);
    // Still the request made on showing: a new language is drawn from the loaded snapshot and
    // loads nothing.
    EXPECT_EQ(fake.requests.size(), 1);
}

TEST_F(DashboardScreen, AScreenReaderHearsTheHeadingTheFiguresAndNamesInTheLanguage)
{
    // The masthead title is a heading; the status strip and the trend plot are named in the
    // dashboard's language, never by their identifiers; a metric block's figure is its
    // element's value.
    const struct
    {
        DesktopDashboardLanguage language;
        QString title;
        QString status;
        QString plot;
        QString engaged;
    } cases[] {
        {DesktopDashboardLanguage::en, u"Platform overview"_s, u"Report status"_s, u"Daily sessions by platform"_s,
            u"Engaged sessions"_s},
        {DesktopDashboardLanguage::zh, u"平台运营概览"_s, u"报表状态"_s, u"每日会话 · 按平台对照"_s, u"感兴趣会话"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language.code().toStdString());
        showLoaded(resultOf(testing::typicalSnapshot()), {1320, 860}, c.language);
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(child(u"dashboard-title"_s));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->role(), QAccessible::Heading);
        EXPECT_EQ(title->text(QAccessible::Name), c.title);
        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(child(u"dashboard-report-status"_s));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->text(QAccessible::Name), c.status);
        QAccessibleInterface *plot = QAccessible::queryAccessibleInterface(child(u"dashboard-trend-chart"_s));
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->text(QAccessible::Name), c.plot);
        // The expected figure is formatted by the screen itself, so the test does not depend on
        // how numbers are written in either language.
        const QString engaged = view->number(view->report()->metrics.engagedSessions);
        QWidget *metric = nullptr;
        // Finds the block by its accessible name among the direct children of the grid. If the
        // name is wrong, no cell matches and the ASSERT below stops the test before the null
        // pointer is used.
        for (QWidget *cell : child(u"dashboard-quality-grid"_s)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (cell->accessibleName() == c.engaged)
                metric = cell;
        }
        ASSERT_NE(metric, nullptr);
        QAccessibleInterface *block = QAccessible::queryAccessibleInterface(metric);
        EXPECT_EQ(block->text(QAccessible::Name), c.engaged);
        EXPECT_EQ(block->text(QAccessible::Value), engaged);
        EXPECT_TRUE(block->text(QAccessible::Description).isEmpty()) << "the figure is read as a description";
        EXPECT_EQ(block->childCount(), 0) << "label and figure are one element";
    }
}

TEST(DesktopDashboardView, PicksTheDashboardLanguageOfTheSameCode)
{
    // Runs over every language of the application, so adding one without a dashboard language of
    // the same code makes this fail.
    for (Language language : allLanguages)
        EXPECT_EQ(DesktopDashboardView::dashboardLanguage(language).code(), raw(language));
}

// --- Round button ---------------------------------------------------------------------------

TEST(DashboardHudButton, IsACircleThatOnlyTakesClicksInside)
{
    DashboardHudButton button(u"arrow.clockwise"_s, u"Refresh"_s, u"dashboard-refresh"_s);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, {}, {}, QWidget::DrawChildren);
    // Both points are inside the square of 44 but outside the circle: (1, 1) is about 29.7 pixels
    // from the centre and (42, 42) about 28.3, against a radius of 22.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(42, 42).alpha(), 0);
    // The border at the circle's edge is the line colour, the inside the surface.
    const QColor edge = image.pixelColor(22, 0);
    EXPECT_GT(edge.alpha(), 100);
    EXPECT_NEAR(edge.red() * 255 / std::max(1, edge.alpha()), theme::line.red(), 12);
    EXPECT_NEAR(edge.blue() * 255 / std::max(1, edge.alpha()), theme::line.blue(), 12);
    // 17 pixels left of the centre, within the border, the surface colour has to be there unmixed.
    EXPECT_EQ(image.pixelColor(5, 22), theme::surface);

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // (2, 2) belongs to the widget's rectangle but is about 28.3 pixels from the centre, so the
    // click has to be refused. The click in the middle shows that the button does work.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicked.size(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(22, 22));
    EXPECT_EQ(clicked.size(), 1);
}

TEST(DashboardBlocks, MetricShrinksItsValueToTwoThirds)
{
    // The block is made without a parent, so the test owns it.
    std::unique_ptr<QWidget> metric(dashboardMetric(u"Views"_s, u"12,345,678,901,234"_s, {}));
    // At a width of 120 there is little room for a number of 18 characters, the case for which the
    // value may shrink.
    metric->resize(120, 90);
    metric->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(metric.get()));
    auto *value = metric->findChild<FittedText *>(u"dashboard-metric-value"_s);
    ASSERT_NE(value, nullptr);
    // The limit in the code is 0.65, slightly below two thirds: a value of 20 points could go down
    // to 13 and no further.
    EXPECT_DOUBLE_EQ(value->minimumScale(), 0.65);
    EXPECT_GE(metric->height(), 76);
    EXPECT_EQ(dashboardNote(u"<i>note</i>"_s)->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace nvl
