#include "library/Site.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/web/ReaderWebWindow.h"
#include "reader/web/WebWait.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using nvl::testing::jsonLiteral;
using nvl::testing::ReaderWebWindow;
using nvl::testing::waitUntil;
using nvl::testing::WebArticleFixture;

namespace {

// The page script's work seen from a real view: position reports, restoring, wheel
// directions, image preview links and in-page links.
class PageScriptWeb : public ::testing::Test
{
protected:
    ArticleViewCoordinator &coordinator() const { return window.coordinator(); }
    QWebEngineView &view() const { return *window.view(); }
    QVariant read(const QString &source) const { return window.evaluate(source).value_or(QVariant()); }

    ArticleView values(const RecordKey &key) const { return window.values(window.library().document(key)); }

    // Loads `values` as a new document (a page of another key first when it is shown
    // already), so the page script runs on it; the reports start empty.
    ::testing::AssertionResult load(const ArticleView &values)
    {
        if (coordinator().pageKey().startsWith(values.document.entry.key.id() + u'|')) {
            const RecordKey spacer = values.document.entry.key == WebArticleFixture::otherKey()
                ? WebArticleFixture::mainKey()
                : WebArticleFixture::otherKey();
            if (::testing::AssertionResult shown = window.show(this->values(spacer)); !shown)
                return shown;
        }
        window.clearReports();
        return window.show(values);
    }

    // The position reports of the shown page that came before a marker report posted now
    // through the same bridge (messages of one page arrive in order).
    QList<ReaderWebWindow::Progress> reportsSoFar()
    {
        const double marker = 0.987654321;
        const QJsonObject body {{u"token"_s, coordinator().token()}, {u"fraction"_s, marker}};
        read(u"window.__nvlBridge.post("_s + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))
            + u")"_s);
        const auto isMarker = [&](const ReaderWebWindow::Progress &report) { return report.fraction == marker; };
        if (!waitUntil([&] { return std::any_of(window.progress.cbegin(), window.progress.cend(), isMarker); })) {
            ADD_FAILURE() << "the marker report never came";
            return {};
        }
        QList<ReaderWebWindow::Progress> reports;
        for (const ReaderWebWindow::Progress &report : window.progress) {
            if (isMarker(report))
                break;
            reports.append(report);
        }
        return reports;
    }

    // The fraction the page reports for where it stands now.
    double currentFraction() const
    {
        return read(u"(() => { const root = document.scrollingElement;"
                    " const range = Math.max(0, root.scrollHeight - root.clientHeight);"
                    " return range > 0 ? root.scrollTop / range : 0; })()"_s)
            .toDouble();
    }

    // Scrolls to `top` and waits for the page's own report of that place, which comes only
    // once scrolling has paused there: a scroll that an earlier wheel event still had in
    // store moves the page away, and it is brought back.
    ::testing::AssertionResult restAt(int top)
    {
        const QString place = QString::number(top);
        const QString moveThere = u"(() => { if (Math.round(window.scrollY) === "_s + place
            + u") return true; window.scrollTo({top: "_s + QString::number(top + 30)
            + u", behavior: 'instant'}); window.scrollTo({top: "_s + place
            + u", behavior: 'instant'}); return false; })()"_s;
        const bool resting = waitUntil([&] {
            if (!read(moveThere).toBool())
                return false;
            const double fraction = currentFraction();
            return !window.progress.isEmpty() && window.progress.last().fraction == fraction;
        });
        if (!resting) {
            return ::testing::AssertionFailure()
                << "the page never rested at " << top << "; it stands at " << read(u"window.scrollY"_s).toDouble();
        }
        return ::testing::AssertionSuccess();
    }

    // One real wheel event over the middle of the view, through the view's input widget.
    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = view().focusProxy();
        ASSERT_NE(target, nullptr) << "the web view has no input widget";
        const QPointF position(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(position, target->mapToGlobal(position), QPoint(), angle, Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // The same, sent only once the page has seen every earlier one: the engine merges wheel
    // events that wait for the page into one, whatever their directions.
    void wheelAlone(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const qsizetype seen = wheelDistances().size();
        ASSERT_NO_FATAL_FAILURE(wheel(angle, modifiers));
        ASSERT_TRUE(waitUntil([&] { return wheelDistances().size() > seen; })) << "the page never saw the wheel";
    }

    // Distances a wheel event travels in the page, recorded from the first call on.
    void recordWheelDistances()
    {
        read(u"(() => { if (window.__nvlTestWheel) return; window.__nvlTestWheel = [];"
             " window.addEventListener('wheel', (event) => window.__nvlTestWheel.push(event.deltaY),"
             " {passive: true}); })()"_s);
    }
    QList<double> wheelDistances() const
    {
        QList<double> distances;
        for (const QVariant &value : read(u"window.__nvlTestWheel || []"_s).toList())
            distances.append(value.toDouble());
        return distances;
    }

    ReaderWebWindow &window = ReaderWebWindow::shared();
};

// -- Position reports -------------------------------------------------------------------

TEST_F(PageScriptWeb, ReportsOnceOnLoadAndOnceAfterAScrollBurst)
{
    ASSERT_TRUE(load(values(WebArticleFixture::mainKey())));
    const QList<ReaderWebWindow::Progress> onLoad = reportsSoFar();
    ASSERT_EQ(onLoad.size(), 1) << "one report for the loaded page";
    EXPECT_EQ(onLoad.first().fraction, 0);
    EXPECT_EQ(onLoad.first().anchor, std::nullopt);
    EXPECT_EQ(onLoad.first().shareSection, std::nullopt);
    EXPECT_EQ(onLoad.first().key, WebArticleFixture::mainKey());

    // The times of the page's scroll events, to tell one burst from several.
    read(u"(() => { window.__nvlTestScrolls = [];"
         " window.addEventListener('scroll', () => window.__nvlTestScrolls.push(performance.now()),"
         " {passive: true}); })()"_s);
    const auto pausesOver = [&](double limit) {
        QList<double> times;
        for (const QVariant &time : read(u"window.__nvlTestScrolls"_s).toList())
            times.append(time.toDouble());
        int pauses = 0;
        for (qsizetype index = 1; index < times.size(); ++index)
            pauses += times[index] - times[index - 1] > limit;
        return std::pair {pauses, times.size()};
    };
    // Two bursts, the second sent once the first has been reported. The page reports
    // after 110 ms without a scroll event. Whether a pause the machine put inside a burst
    // was long enough for a report is the machine's timing; a burst's reports are at most
    // one plus its pauses over 80 ms, and each burst has its own.
    for (int burst = 0; burst < 2; ++burst) {
        read(u"window.__nvlTestScrolls = []"_s);
        window.clearReports();
        const double before = currentFraction();
        for (int step = 0; step < 6; ++step)
            ASSERT_NO_FATAL_FAILURE(wheel(QPoint(0, -120)));
        // A report with the place where the burst ended comes once scrolling has paused.
        ASSERT_TRUE(waitUntil([&] {
            const double fraction = currentFraction();
            return fraction > before && !window.progress.isEmpty() && window.progress.last().fraction == fraction;
        })) << "no report for where burst "
            << burst << " ended";
        const QList<ReaderWebWindow::Progress> afterBurst = reportsSoFar();
        ASSERT_FALSE(afterBurst.isEmpty());
        EXPECT_EQ(afterBurst.last().fraction, currentFraction());
        const auto [pauses, events] = pausesOver(80);
        EXPECT_GE(events, 1);
        EXPECT_LE(afterBurst.size(), 1 + pauses)
            << afterBurst.size() << " reports for " << events << " scroll events in burst " << burst;
    }
}

struct RestoreCase
{
    const char *name;
    RecordKey key;
    std::optional<ReadingAnchor> anchor;
    double resume;
    // Where the page must stand: `heading` at `headingTop` px from the viewport top, or,
    // without a heading, at `rangeShare` of the scroll range minus `fromEnd` px.
    QString heading;
    double headingTop = 0;
    double rangeShare = 0;
    double fromEnd = 0;
    // What the first report says.
    std::optional<ReadingAnchor> reportedAnchor = {};
    std::optional<QString> reportedShare = {};
};

TEST_F(PageScriptWeb, RestoresTheAnchorWithinItsSectionElseTheFraction)
{
    const RecordKey restore = WebArticleFixture::restoreKey();
    const RestoreCase cases[] = {
        // The next public heading is 300 px below: the view stops 40 px above it. The
        // heading without a public anchor between them does not count; it is the visible
        // section, which is not shared.
        {"offset past the next public heading", restore, ReadingAnchor {u"measured"_s, 500}, 0.5, u"measured"_s, -260,
            0, 0, ReadingAnchor {u"measured"_s, 260}, std::nullopt},
        {"offset within the section", restore, ReadingAnchor {u"measured"_s, 120}, 0.5, u"measured"_s, -120, 0, 0,
            ReadingAnchor {u"measured"_s, 120}, u"measured"_s},
        // A heading 20 px below the top counts as reached (36 px): the aside is the
        // visible section now.
        {"a heading near the top is reached", restore, ReadingAnchor {u"measured"_s, 180}, 0.5, u"measured"_s, -180, 0,
            0, ReadingAnchor {u"measured"_s, 180}, std::nullopt},
        // The last public heading is limited by the end of the page.
        {"last public heading", restore, ReadingAnchor {u"last"_s, 100000}, 0, {}, 0, 1, 40},
        {"anchor without a public anchor", restore, ReadingAnchor {u"aside-note"_s, 10}, 0.5, {}, 0, 0.5, 0},
        {"public anchor missing from the page", restore, ReadingAnchor {u"ghost"_s, 10}, 0.25, {}, 0, 0.25, 0},
        {"no anchor", restore, std::nullopt, 0.75, {}, 0, 0.75, 0},
        {"a page that does not scroll", WebArticleFixture::otherKey(), std::nullopt, 0.5, {}, 0, 0, 0},
    };
    for (const RestoreCase &restoring : cases) {
        SCOPED_TRACE(restoring.name);
        ArticleView shown = values(restoring.key);
        shown.resumeAnchor = restoring.anchor;
        shown.resume = restoring.resume;
        ASSERT_TRUE(load(shown));
        ASSERT_TRUE(waitUntil([&] { return !window.progress.isEmpty(); })) << "no report on load";
        const ReaderWebWindow::Progress first = window.progress.first();

        const QVariantList place = read(u"(() => { const root = document.scrollingElement;"
                                        " return [root.scrollTop, Math.max(0, root.scrollHeight - root.clientHeight)];"
                                        " })()"_s)
                                       .toList();
        ASSERT_EQ(place.size(), 2);
        const double top = place[0].toDouble();
        const double range = place[1].toDouble();
        if (!restoring.heading.isEmpty()) {
            const double headingTop = read(
                u"document.getElementById("_s + jsonLiteral(restoring.heading) + u").getBoundingClientRect().top"_s)
                                          .toDouble();
            EXPECT_NEAR(headingTop, restoring.headingTop, 1);
        } else {
            EXPECT_NEAR(top, std::round(range * restoring.rangeShare - restoring.fromEnd), 1) << "range " << range;
        }
        EXPECT_EQ(first.fraction, range > 0 ? top / range : 0);
        if (restoring.key == WebArticleFixture::otherKey()) {
            EXPECT_EQ(range, 0) << "the page meant not to scroll does";
        }
        if (restoring.reportedAnchor) {
            ASSERT_TRUE(first.anchor);
            EXPECT_EQ(first.anchor->id, restoring.reportedAnchor->id);
            EXPECT_NEAR(first.anchor->offset, restoring.reportedAnchor->offset, 1);
            EXPECT_EQ(first.shareSection, restoring.reportedShare);
        }
    }
}

TEST_F(PageScriptWeb, TheMeasuredHeadingsStandWhereTheRestoreCasesSayTheyDo)
{
    ASSERT_TRUE(load(values(WebArticleFixture::restoreKey())));
    const QVariantList tops = read(
        u"['measured', 'aside-note', 'next'].map((id) => document.getElementById(id).getBoundingClientRect().top)"_s)
                                  .toList();
    ASSERT_EQ(tops.size(), 3);
    EXPECT_EQ(tops[2].toDouble() - tops[0].toDouble(), 300);
    EXPECT_EQ(tops[1].toDouble() - tops[0].toDouble(), 200);
}

// -- Wheel directions -------------------------------------------------------------------

struct WheelStep
{
    int pixels; // positive scrolls down
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool sideways = false; // as far across as down
    bool synthetic = false; // dispatched by a script, not by the reader's wheel
};

struct DirectionCase
{
    const char *name;
    int startAt; // px from the top
    QList<WheelStep> steps; // each case ends in a step that reports, so all before it were seen
    QList<bool> hides; // the direction reports expected, in order (true hides)
};

TEST_F(PageScriptWeb, WheelDirectionsAreReportedPastTheirThresholdsOnly)
{
    ASSERT_TRUE(load(values(WebArticleFixture::mainKey())));
    recordWheelDistances();
    // Qt gives the engine pixel distances of 1/2 px per unit of wheel angle.
    ASSERT_NO_FATAL_FAILURE(wheel(QPoint(0, -2)));
    ASSERT_TRUE(waitUntil([&] { return !wheelDistances().isEmpty(); })) << "no wheel event reached the page";
    ASSERT_NEAR(wheelDistances().first(), 1, 1e-3) << "unexpected wheel scale";

    // The engine hands the page one wheel event at a time, once the one before has been
    // dealt with (with its scroll animation, some 0.4 s later), and merges the events that
    // wait meanwhile: travel adds up within one delivered event, so each step here is one.
    const DirectionCase cases[] = {
        {"down 40 in one event hides", 200, {{40}}, {true}},
        {"down 38 hides nothing", 200, {{38}, {-18}}, {false}},
        {"up 18 reveals", 200, {{-18}}, {false}},
        {"up 16 reveals nothing", 200, {{-16}, {40}}, {true}},
        {"up near the top reveals", 6, {{-2}}, {false}},
        {"down to less than 60 from the top hides nothing", 0, {{50}, {-18}}, {false}},
        {"sideways wheel is ignored", 200, {{60, Qt::NoModifier, true}, {-18}}, {false}},
        {"a script's wheel event is ignored", 200, {{400, Qt::NoModifier, false, true}, {-18}}, {false}},
        {"the reader's own reveal after a hide", 200, {{40}, {-18}}, {true, false}},
        // Last: should the engine zoom on it, no later case is disturbed.
        {"the control key's wheel is ignored", 200, {{60, Qt::ControlModifier}, {-18}}, {false}},
    };
    for (const DirectionCase &directions : cases) {
        SCOPED_TRACE(directions.name);
        ASSERT_TRUE(restAt(directions.startAt));
        window.clearReports();
        for (const WheelStep &step : directions.steps) {
            if (step.synthetic) {
                read(u"document.scrollingElement.dispatchEvent(new WheelEvent('wheel', {deltaY: "_s
                    + QString::number(step.pixels) + u", bubbles: true}))"_s);
                continue;
            }
            const int angle = -2 * step.pixels;
            // Sideways: as far across as down, which is not mostly vertical.
            ASSERT_NO_FATAL_FAILURE(
                wheelAlone(step.sideways ? QPoint(angle, angle) : QPoint(0, angle), step.modifiers));
        }
        ASSERT_TRUE(waitUntil([&] { return window.scrolls.size() >= directions.hides.size(); }))
            << "expected " << directions.hides.size() << " direction reports, got " << window.scrolls.size();
        QList<bool> hides;
        for (const ReaderWebWindow::Scroll &report : window.scrolls) {
            hides.append(report.hide);
            EXPECT_EQ(report.key, WebArticleFixture::mainKey());
            EXPECT_EQ(report.width, view().width());
        }
        EXPECT_EQ(hides, directions.hides);
    }
    // The engine zooms the page on the control key's wheel; the tests after this one share
    // the window and lay out at the zoom of 1.
    window.page()->setZoomFactor(1);
    EXPECT_TRUE(waitUntil([&] { return read(u"window.devicePixelRatio"_s).toDouble() == 1; }))
        << "the page stays zoomed";
}

// -- Image preview links ----------------------------------------------------------------

// The encoding of a URI component: UTF-8, with letters, digits and - _ . ! ~ * ' ( ) kept.
QString uriComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

TEST_F(PageScriptWeb, ArticleImagesBecomePreviewLinks)
{
    ASSERT_TRUE(load(values(WebArticleFixture::imagesKey())));
    const QString png = window.library().pngDigest();
    const QString svg = window.library().svgDigest();
    const QString preview = coordinator().previewTitle();
    ASSERT_EQ(preview, u"Image preview"_s);
    const QString site = website().text();
    const QString image = u"nvl://image/"_s + png + u"?title="_s;
    const QString longTitle = WebArticleFixture::longAlt().left(200);
    const QString splitTitle = WebArticleFixture::splitAlt().left(199);

    struct Case
    {
        QString image; // id of the img element
        QString href; // of the enclosing link; empty: none
        QString linkID = {}; // the enclosing link's own id, when it had one
        QString label = {}; // aria-label of a preview link; empty: not a preview link
    };
    const Case cases[] = {
        {u"bare"_s, image + uriComponent(preview), {}, preview + u" · "_s + preview},
        {u"in-viewer"_s,
            image + u"Hills%20at%20noon&figure=figure%202%2Fa&svg="_s + svg + u"&source="_s
                + uriComponent(site + u"/en/blog/field-notes/viewer.html?image=2"_s),
            u"viewer-link"_s, preview + u" · Hills at noon"_s},
        {u"in-page-link"_s, site + u"/en/blog/field-notes/"_s, u"page-link"_s},
        {u"in-file-link"_s, image + u"Elsewhere"_s, u"file-link"_s, preview + u" · Elsewhere"_s},
        {u"long-alt"_s,
            image + uriComponent(longTitle) + u"&source="_s + uriComponent(site + u"/en/viewer-wide.html#hills"_s), {},
            preview + u" · "_s + longTitle},
        {u"split-alt"_s, image + uriComponent(splitTitle), {}, preview + u" · "_s + splitTitle},
        {u"bad-digest"_s, {}},
        {u"first-of-two"_s, site + u"/viewer.html"_s, u"two-images"_s},
    };
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.image.toStdString());
        const QVariantMap link = read(u"(() => { const link = document.getElementById("_s + jsonLiteral(expected.image)
            + u").closest('a'); return link ? {href: link.getAttribute('href'), id: link.id,"
              " className: link.className, label: link.getAttribute('aria-label')} : {}; })()"_s)
                                     .toMap();
        EXPECT_EQ(link.value(u"href"_s).toString(), expected.href);
        EXPECT_EQ(link.value(u"id"_s).toString(), expected.linkID);
        const bool isPreview = !expected.label.isEmpty();
        EXPECT_EQ(link.value(u"className"_s).toString(), isPreview ? u"reader-image"_s : QString());
        EXPECT_EQ(link.value(u"label"_s).toString(), expected.label);
    }

    // A click on a preview link hands it to the model.
    const QVariantList point = read(u"(() => { const image = document.getElementById('bare');"
                                    " image.scrollIntoView({block: 'center', behavior: 'instant'});"
                                    " const box = image.getBoundingClientRect();"
                                    " return [box.left + box.width / 2, box.top + box.height / 2]; })()"_s)
                                   .toList();
    ASSERT_EQ(point.size(), 2);
    QTest::mouseClick(view().focusProxy(), Qt::LeftButton, Qt::NoModifier,
        QPoint(qRound(point[0].toDouble()), qRound(point[1].toDouble())));
    ASSERT_TRUE(waitUntil([&] { return !window.links.isEmpty(); })) << "the preview link never reached onLink";
    EXPECT_EQ(window.links.first().toString(QUrl::FullyEncoded), image + uriComponent(preview));
    EXPECT_EQ(view().url(), coordinator().page()) << "the view left the page";
}

// -- In-page links ----------------------------------------------------------------------

TEST_F(PageScriptWeb, FragmentLinksScrollWithoutNavigating)
{
    ASSERT_TRUE(load(values(WebArticleFixture::imagesKey())));
    QSignalSpy urls(&view(), &QWebEngineView::urlChanged);
    QSignalSpy loads(window.page(), &QWebEnginePage::loadStarted);

    struct Case
    {
        QString link;
        QString fragment; // what the view's address ends in afterwards
        QString target; // the element the page shows at its top and focuses; empty: none
    };
    const Case cases[] = {
        {u"encoded-fragment"_s, {}, u"café"_s},
        // No such element: the click is the web view's, which moves to the fragment.
        {u"missing-fragment"_s, u"nowhere"_s, {}},
    };
    for (const Case &link : cases) {
        SCOPED_TRACE(link.link.toStdString());
        ASSERT_TRUE(restAt(0));
        const QVariantList point = read(u"(() => { const link = document.getElementById("_s + jsonLiteral(link.link)
            + u"); link.scrollIntoView({block: 'center', behavior: 'instant'}); const box = link.getClientRects()[0];"
              " return [box.left + box.width / 2, box.top + box.height / 2]; })()"_s)
                                       .toList();
        ASSERT_EQ(point.size(), 2);
        QTest::mouseClick(view().focusProxy(), Qt::LeftButton, Qt::NoModifier,
            QPoint(qRound(point[0].toDouble()), qRound(point[1].toDouble())));
        if (link.target.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return view().url().fragment() == link.fragment; }))
                << "the web view did not take the click: " << view().url().toString().toStdString();
            continue;
        }
        const QString inPlace = u"(() => { const target = document.getElementById("_s + jsonLiteral(link.target)
            + u"); const margin = parseFloat(getComputedStyle(target).scrollMarginTop);"
              " return Math.abs(target.getBoundingClientRect().top - margin) < 1"
              " && document.activeElement === target && target.getAttribute('tabindex') === '-1'; })()"_s;
        ASSERT_TRUE(waitUntil([&] { return read(inPlace).toBool(); })) << "the link did not bring its target";
        EXPECT_EQ(view().url(), coordinator().page()) << "the address changed";
        EXPECT_EQ(urls.count(), 0);
    }
    EXPECT_EQ(loads.count(), 0);
}

} // namespace
