#include "platform/Bundle.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ReduceMotion.h"
#include "shell/DesktopOpeningSurface.h"
#include "shell/DesktopOpeningView.h"
#include "shell/OpeningPlayer.h"
#include "support/GuiScreenshots.h"
#include "workspace/BrandMark.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {
namespace {

// What a test player was asked to do; it outlives the player, which the view deletes.
struct PlayerLog
{
    int plays = 0;
    int pauses = 0;
    bool playing = false;
    QPointer<QVideoSink> sink;
};

class FakeOpeningPlayer final : public OpeningPlayer
{
public:
    explicit FakeOpeningPlayer(std::shared_ptr<PlayerLog> log)
        : m_log(std::move(log))
    {
    }

    void setVideoSink(QVideoSink *sink) override { m_log->sink = sink; }
    void play() override
    {
        ++m_log->plays;
        m_log->playing = true;
    }
    void pause() override
    {
        ++m_log->pauses;
        m_log->playing = false;
    }

    void end() { Q_EMIT ended(); }
    void fail() { Q_EMIT failed(); }

private:
    std::shared_ptr<PlayerLog> m_log;
};

// A frame of one colour, as a decoder would hand it to the sink.
QVideoFrame solidFrame(QSize size, QColor colour)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const QRgb pixel = colour.rgba();
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < size.width(); ++x)
            row[x] = pixel; // BGRA in memory is 0xAARRGGBB on a little-endian machine
    }
    frame.unmap();
    return frame;
}

// A 4:2:0 planar frame of one Y'CbCr value, as the FFmpeg backend hands decoded H.264 on.
QVideoFrame planarFrame(QSize size, int luma, int blue, int red)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_YUV420P));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int values[] = {luma, blue, red};
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? size.height() : (size.height() + 1) / 2;
        std::memset(frame.bits(plane), values[plane], size_t(rows) * size_t(frame.bytesPerLine(plane)));
    }
    frame.unmap();
    return frame;
}

bool near(QColor actual, QColor expected, int tolerance = 6)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(QColor colour)
{
    return u"(%1, %2, %3)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

class OpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ReduceMotion::setOverride(false);
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        m_appearance = std::make_unique<Appearance>(*m_defaults);
        m_appearance->setSetting(AppearanceSetting::light);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"bundle/Startup"_s));
    }

    void TearDown() override
    {
        m_host.reset();
        ReduceMotion::setOverride(std::nullopt);
    }

    QString startup(const QString &name) const { return m_dir.filePath(u"bundle/Startup/"_s + name); }

    // A stand-in clip (the test player never reads it).
    void putClip(const QString &name = u"km-opening.mp4"_s)
    {
        QFile file(startup(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not read");
    }

    // A poster of one colour.
    void putPoster(const QString &name, QColor colour)
    {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(startup(name)));
    }

    DesktopOpeningView::Surroundings surroundings()
    {
        return {
            .resourceDirectory = m_dir.filePath(u"bundle"_s),
            .clock = &m_clock,
            .makePlayer =
                [this](const QUrl &clip) {
                    m_clips.append(clip);
                    auto player = std::make_unique<FakeOpeningPlayer>(m_log);
                    m_player = player.get();
                    return player;
                },
        };
    }

    // The opening over a window's content: a text field that has the focus and the
    // window's own Escape shortcut, as the reading workspace has one.
    DesktopOpeningView &open(Language language = Language::en)
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(1100, 720);
        auto *layout = new QVBoxLayout(m_host.get());
        m_field = new QLineEdit(m_host.get());
        layout->addWidget(m_field);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_host.get());
        QObject::connect(escape, &QShortcut::activated, [this] { ++m_hostEscapes; });
        m_view = new DesktopOpeningView(
            language, [this] { ++m_finishes; }, *m_appearance, surroundings(), m_host.get());
        m_view->setGeometry(m_host->rect());
        return *m_view;
    }

    // Shows the window and waits until the opening, painted on screen, has started.
    void show()
    {
        m_host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        m_field->setFocus();
        EXPECT_TRUE(waitForStart());
    }

    bool waitForStart()
    {
        if (m_view->hasStarted())
            return true;
        QSignalSpy started(m_view, &DesktopOpeningView::started);
        return started.wait(20'000);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Appearance> m_appearance;
    ManualClock m_clock;
    std::shared_ptr<PlayerLog> m_log = std::make_shared<PlayerLog>();
    QList<QUrl> m_clips;
    QPointer<FakeOpeningPlayer> m_player;
    std::unique_ptr<QWidget> m_host;
    QPointer<DesktopOpeningView> m_view;
    QLineEdit *m_field = nullptr;
    int m_finishes = 0;
    int m_hostEscapes = 0;
};

// --- Completing once --------------------------------------------------------------

enum class WayOut { clipEnds, clipFails, cap, skip, escape, resignActive };

const char *name(WayOut way)
{
    switch (way) {
    case WayOut::clipEnds:
        return "the clip ends";
    case WayOut::clipFails:
        return "the clip fails";
    case WayOut::cap:
        return "the 1.6 s cap";
    case WayOut::skip:
        return "Skip";
    case WayOut::escape:
        return "Escape";
    case WayOut::resignActive:
        return "the application resigns active";
    }
    return "";
}

constexpr WayOut allWays[]
    = {WayOut::clipEnds, WayOut::clipFails, WayOut::cap, WayOut::skip, WayOut::escape, WayOut::resignActive};

class OpeningWayOutTest : public OpeningTest
{
protected:
    void take(WayOut way)
    {
        switch (way) {
        case WayOut::clipEnds:
            if (m_player)
                m_player->end();
            break;
        case WayOut::clipFails:
            if (m_player)
                m_player->fail();
            break;
        case WayOut::cap:
            m_clock.advance(DesktopOpeningView::cap);
            break;
        case WayOut::skip:
            m_view->skipButton()->click();
            break;
        case WayOut::escape:
            QTest::keyClick(m_field, Qt::Key_Escape);
            break;
        case WayOut::resignActive:
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            break;
        }
    }
};

TEST_F(OpeningWayOutTest, FinishesOnceWhicheverWayOutComesFirst)
{
    for (const WayOut first : allWays) {
        SCOPED_TRACE(name(first));
        m_finishes = 0;
        m_hostEscapes = 0;
        *m_log = {};
        putClip();
        open();
        show();
        ASSERT_NE(m_player, nullptr);
        EXPECT_TRUE(m_log->playing);
        EXPECT_EQ(m_log->sink, m_view->surface()->videoSink());
        EXPECT_EQ(m_finishes, 0);

        take(first);
        EXPECT_EQ(m_finishes, 1);
        EXPECT_TRUE(m_view->consumed());
        EXPECT_EQ(m_view->player(), nullptr);
        EXPECT_FALSE(m_log->playing);
        EXPECT_EQ(m_log->pauses, 1);
        EXPECT_EQ(m_log->sink, nullptr);
        // Escape went to the opening, not to the window's own shortcut.
        EXPECT_EQ(m_hostEscapes, 0);

        // Every other way after it (and the same one again) changes nothing, while the
        // player still exists and once it is gone.
        for (const WayOut then : allWays)
            take(then);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const WayOut then : allWays)
            take(then);
        EXPECT_EQ(m_finishes, 1);
        EXPECT_EQ(m_log->pauses, 1);
        EXPECT_EQ(m_log->plays, 1);
        // Once the opening is over, Escape is the window's again.
        EXPECT_EQ(m_hostEscapes, 2);
        EXPECT_EQ(m_clock.pendingTimers(), 0);
        m_host.reset();
    }
}

TEST_F(OpeningTest, TheCapCutsTheClipAtOnePointSixSeconds)
{
    putClip();
    open();
    show();
    EXPECT_EQ(m_clips, QList<QUrl> {QUrl::fromLocalFile(startup(u"km-opening.mp4"_s))});
    m_clock.advance(1599ms);
    EXPECT_EQ(m_finishes, 0);
    EXPECT_TRUE(m_log->playing);
    m_clock.advance(1ms);
    EXPECT_EQ(m_finishes, 1);
    EXPECT_FALSE(m_log->playing);
}

TEST_F(OpeningTest, TheCapCountsFromWhenTheOpeningIsShown)
{
    putClip();
    open();
    m_clock.advance(5s);
    EXPECT_EQ(m_finishes, 0);
    EXPECT_TRUE(m_clips.isEmpty());
    show();
    m_clock.advance(1599ms);
    EXPECT_EQ(m_finishes, 0);
    m_clock.advance(1ms);
    EXPECT_EQ(m_finishes, 1);
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// On a busy machine the window's first paint comes late: the clip and its cap wait for
// it, and the poster is what that paint shows.
TEST_F(OpeningTest, TheClipStartsOnceTheWindowHasPaintedThePoster)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "the clip");
        ReduceMotion::setOverride(reduced);
        m_finishes = 0;
        m_clips.clear();
        putClip();
        putPoster(u"km-opening-first.png"_s, Qt::red);
        putPoster(u"km-opening-last.png"_s, Qt::blue);
        DesktopOpeningView &view = open();
        PaintCounter counter;
        view.installEventFilter(&counter);
        int paintsWhenStarted = -1;
        QObject::connect(&view, &DesktopOpeningView::started, [&] { paintsWhenStarted = counter.paints; });

        // Shown, not yet painted: nothing plays and no cap counts.
        m_host->show();
        EXPECT_FALSE(view.hasStarted());
        EXPECT_TRUE(m_clips.isEmpty());
        EXPECT_EQ(m_clock.pendingTimers(), 0);

        ASSERT_TRUE(waitForStart());
        EXPECT_GE(paintsWhenStarted, 1) << "the clip started before the window was painted";
        EXPECT_EQ(m_clips.size(), reduced ? 0 : 1);
        EXPECT_EQ(m_clock.pendingTimers(), 1);
        // What the window painted before the clip: the poster of the moment.
        const QImage painted = view.grab().toImage();
        const QPoint centre = view.pictureRect().center().toPoint();
        const QColor poster = reduced ? QColor(Qt::blue) : QColor(Qt::red);
        EXPECT_TRUE(near(painted.pixelColor(centre), poster)) << describe(painted.pixelColor(centre)).toStdString();

        // The cap still ends it, counted from the start.
        m_clock.advance((reduced ? DesktopOpeningView::reducedCap : DesktopOpeningView::cap) - 1ms);
        EXPECT_EQ(m_finishes, 0);
        m_clock.advance(1ms);
        EXPECT_EQ(m_finishes, 1);
        m_host.reset();
    }
}

TEST_F(OpeningTest, AnotherPlayersEndDoesNotEndTheOpening)
{
    putClip();
    open();
    show();
    FakeOpeningPlayer other(std::make_shared<PlayerLog>());
    other.end();
    other.fail();
    EXPECT_EQ(m_finishes, 0);
    EXPECT_TRUE(m_log->playing);
    m_player->end();
    EXPECT_EQ(m_finishes, 1);
}

TEST_F(OpeningTest, BeingInactiveIsNoChangeFromActive)
{
    // Under a display without a window manager the application may never become active:
    // only a change from active to inactive ends the opening, never the state alone.
    putClip();
    open();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        GTEST_SKIP() << "the application is already active";
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(m_finishes, 0);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(m_finishes, 0);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(m_finishes, 1);
}

TEST_F(OpeningTest, AViewThatGoesAwayPausesItsPlayerAndDoesNotFinish)
{
    putClip();
    open();
    show();
    ASSERT_TRUE(m_log->playing);
    m_host.reset();
    EXPECT_FALSE(m_log->playing);
    EXPECT_EQ(m_log->pauses, 1);
    EXPECT_EQ(m_clock.pendingTimers(), 0);
    m_clock.advance(10s);
    EXPECT_EQ(m_finishes, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_player, nullptr);
}

TEST_F(OpeningTest, TheSkipButtonSaysSkipInTheInterfaceLanguage)
{
    putClip();
    EXPECT_EQ(open(Language::en).skipButton()->text(), u"Skip"_s);
    m_host.reset();
    EXPECT_EQ(open(Language::zh).skipButton()->text(), u"跳过"_s);
}

// --- Reduce motion, missing files ------------------------------------------------------

TEST_F(OpeningTest, ReduceMotionShowsTheLastPosterForAShortWhileAndPlaysNothing)
{
    ReduceMotion::setOverride(true);
    putClip();
    putPoster(u"km-opening-first.png"_s, Qt::red);
    putPoster(u"km-opening-last.png"_s, Qt::blue);
    DesktopOpeningView &view = open();
    show();
    EXPECT_TRUE(view.reduced());
    EXPECT_TRUE(m_clips.isEmpty());
    EXPECT_EQ(view.player(), nullptr);
    EXPECT_FALSE(view.surface()->isVisible());
    const QImage shown = view.grab().toImage();
    const QPoint centre = view.pictureRect().center().toPoint();
    EXPECT_TRUE(near(shown.pixelColor(centre), Qt::blue)) << describe(shown.pixelColor(centre)).toStdString();

    m_clock.advance(299ms);
    EXPECT_EQ(m_finishes, 0);
    m_clock.advance(1ms);
    EXPECT_EQ(m_finishes, 1);
}

TEST_F(OpeningTest, AMissingClipFinishesAtOnce)
{
    putPoster(u"km-opening-first.png"_s, Qt::red);
    open();
    show();
    EXPECT_EQ(m_finishes, 1);
    EXPECT_TRUE(m_clips.isEmpty());
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(OpeningTest, TheDarkSchemePlaysTheDarkClip)
{
    m_appearance->setSetting(AppearanceSetting::dark);
    putClip(u"km-opening-dark.mp4"_s);
    open();
    show();
    EXPECT_EQ(m_clips, QList<QUrl> {QUrl::fromLocalFile(startup(u"km-opening-dark.mp4"_s))});
    const QImage shown = m_view->grab().toImage();
    EXPECT_TRUE(near(shown.pixelColor(4, 4), DesktopOpeningView::background(ColorScheme::dark)));
}

TEST_F(OpeningTest, AMissingPosterShowsTheBrandUnderTheVideo)
{
    putClip();
    DesktopOpeningView &view = open();
    show();
    EXPECT_TRUE(view.poster().isNull());
    QWidget *brand = view.findChild<QWidget *>(u"desktop-opening-brand"_s);
    ASSERT_NE(brand, nullptr);
    EXPECT_TRUE(brand->isVisible());
    EXPECT_TRUE(view.pictureRect().contains(QRectF(brand->geometry())));
    // The video layer lies over the brand: later among the view's children, and shown.
    const QObjectList children = view.children();
    EXPECT_GT(children.indexOf(view.surface()), children.indexOf(brand));
    EXPECT_TRUE(view.surface()->isVisible());
    // The mark is drawn in the scheme's ink on the opening's background.
    const QImage shown = view.grab().toImage();
    const QRect mark = brand->findChild<BrandMark *>()->geometry().translated(brand->pos());
    bool inked = false;
    for (int x = mark.left(); x <= mark.right() && !inked; ++x)
        inked = near(shown.pixelColor(x, mark.center().y()), view.palette().color(QPalette::WindowText), 30);
    EXPECT_TRUE(inked);
    testing::saveScreenshot(view, u"opening-brand-fallback"_s);

    // With a poster there is no brand.
    putPoster(u"km-opening-first.png"_s, Qt::red);
    m_appearance->setSetting(AppearanceSetting::dark);
    m_appearance->setSetting(AppearanceSetting::light);
    EXPECT_FALSE(view.poster().isNull());
    EXPECT_FALSE(brand->isVisible());
}

TEST_F(OpeningTest, TheSchemeChangesTheBackgroundAndPosterButNotTheClip)
{
    putClip();
    putClip(u"km-opening-dark.mp4"_s);
    putPoster(u"km-opening-first.png"_s, Qt::red);
    putPoster(u"km-opening-dark-first.png"_s, Qt::green);
    DesktopOpeningView &view = open();
    show();
    const QPoint centre = view.pictureRect().center().toPoint();
    QImage shown = view.grab().toImage();
    EXPECT_TRUE(near(shown.pixelColor(4, 4), DesktopOpeningView::background(ColorScheme::light)));
    EXPECT_TRUE(near(shown.pixelColor(centre), Qt::red));

    m_appearance->setSetting(AppearanceSetting::dark);
    shown = view.grab().toImage();
    EXPECT_TRUE(near(shown.pixelColor(4, 4), DesktopOpeningView::background(ColorScheme::dark)));
    EXPECT_TRUE(near(shown.pixelColor(centre), Qt::green));
    EXPECT_EQ(m_clips.size(), 1);
    EXPECT_TRUE(m_log->playing);
}

// --- The picture ----------------------------------------------------------------------

TEST_F(OpeningTest, ThePictureIsSixteenByNineAtMostAThousandWideAndSkipSitsTopTrailing)
{
    putClip();
    DesktopOpeningView &view = open();
    show();
    struct Case
    {
        QSize window;
        QRectF picture;
    };
    const Case cases[] = {
        {{1320, 860}, {160, 148.75, 1000, 562.5}},
        {{700, 560}, {0, 83.125, 700, 393.75}},
        {{800, 300}, {133.33, 0, 533.33, 300}},
    };
    for (const Case &c : cases) {
        view.resize(c.window);
        const QRectF picture = view.pictureRect();
        EXPECT_NEAR(picture.x(), c.picture.x(), 0.01) << c.window.width();
        EXPECT_NEAR(picture.y(), c.picture.y(), 0.01) << c.window.width();
        EXPECT_NEAR(picture.width(), c.picture.width(), 0.01) << c.window.width();
        EXPECT_NEAR(picture.height(), c.picture.height(), 0.01) << c.window.width();
        const QRect skip = view.skipButton()->geometry();
        EXPECT_EQ(skip.top(), 28);
        EXPECT_EQ(c.window.width() - skip.right() - 1, 28);
    }
}

TEST_F(OpeningTest, FramesFromTheSinkArePaintedOverThePoster)
{
    putClip();
    putPoster(u"km-opening-first.png"_s, Qt::red);
    DesktopOpeningView &view = open();
    show();
    const QPoint centre = view.pictureRect().center().toPoint();
    EXPECT_TRUE(near(view.grab().toImage().pixelColor(centre), Qt::red));

    // The player hands a frame to the sink it was given.
    ASSERT_NE(m_log->sink, nullptr);
    QSignalSpy shown(view.surface(), &DesktopOpeningSurface::frameChanged);
    m_log->sink->setVideoFrame(solidFrame({160, 90}, QColor(20, 90, 200)));
    ASSERT_EQ(shown.count(), 1);
    const QImage picture = view.grab().toImage();
    EXPECT_TRUE(near(picture.pixelColor(centre), QColor(20, 90, 200)))
        << describe(picture.pixelColor(centre)).toStdString();
    // Outside the picture block the background shows.
    EXPECT_TRUE(near(picture.pixelColor(4, 4), DesktopOpeningView::background(ColorScheme::light)));
}

TEST_F(OpeningTest, PlanarFramesAreConvertedAsTheClipsAreEncoded)
{
    putClip();
    DesktopOpeningView &view = open();
    show();
    ASSERT_NE(m_log->sink, nullptr);
    // The light background in BT.601 video range, as ffmpeg encodes it: Y' 224, Cb 126, Cr 130.
    m_log->sink->setVideoFrame(planarFrame({320, 180}, 224, 126, 130));
    ASSERT_FALSE(view.surface()->frame().isNull());
    const QColor converted = view.surface()->frame().pixelColor(10, 10);
    EXPECT_TRUE(near(converted, DesktopOpeningView::background(ColorScheme::light), 3))
        << describe(converted).toStdString();
    // Black and white at the ends of the video range.
    m_log->sink->setVideoFrame(planarFrame({320, 180}, 16, 128, 128));
    EXPECT_EQ(view.surface()->frame().pixelColor(10, 10), QColor(0, 0, 0));
    m_log->sink->setVideoFrame(planarFrame({320, 180}, 235, 128, 128));
    EXPECT_EQ(view.surface()->frame().pixelColor(10, 10), QColor(255, 255, 255));
}

// --- The real clips ---------------------------------------------------------------------

// Qt's FFmpeg backend decodes the bundled clip: a frame reaches the sink.
TEST(OpeningMedia, AFrameOfTheBundledClipReachesTheSink)
{
    const QString clip = Bundle::resourcePath(u"Startup/km-opening.mp4"_s);
    ASSERT_TRUE(QFileInfo::exists(clip)) << clip.toStdString();
    MediaOpeningPlayer player(QUrl::fromLocalFile(clip));
    QVideoSink sink;
    QSignalSpy frames(&sink, &QVideoSink::videoFrameChanged);
    QSignalSpy failures(&player, &OpeningPlayer::failed);
    player.setVideoSink(&sink);
    player.play();
    ASSERT_TRUE(frames.count() > 0 || frames.wait(20'000)) << "no frame arrived";
    EXPECT_EQ(failures.count(), 0);
    const QVideoFrame frame = frames.first().first().value<QVideoFrame>();
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(frame.size(), QSize(960, 540));
    // The clip's corner is the opening's light background.
    const QImage image = frame.toImage();
    EXPECT_TRUE(near(image.pixelColor(8, 8), DesktopOpeningView::background(ColorScheme::light)))
        << describe(image.pixelColor(8, 8)).toStdString();
    player.pause();
}

TEST(OpeningMedia, TheBundleHoldsBothClipsAndTheirPosters)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        EXPECT_TRUE(QFileInfo(Bundle::resourcePath(u"Startup/"_s + DesktopOpeningView::clipName(scheme))).size() > 0);
        for (const bool reduced : {false, true}) {
            const QImage poster(Bundle::resourcePath(u"Startup/"_s + DesktopOpeningView::posterName(scheme, reduced)));
            ASSERT_FALSE(poster.isNull());
            EXPECT_EQ(poster.size(), QSize(960, 540));
            EXPECT_TRUE(near(poster.pixelColor(8, 8), DesktopOpeningView::background(scheme)));
        }
    }
}

// The opening as the program shows it, 0.8 s into the bundled clip (the real player, the
// cap on a clock that does not move).
TEST_F(OpeningTest, ScreenshotAtPointEightSeconds)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        m_appearance->setSetting(scheme == ColorScheme::dark ? AppearanceSetting::dark : AppearanceSetting::light);
        QWidget host;
        host.resize(1320, 860);
        int finishes = 0;
        auto *view = new DesktopOpeningView(
            Language::en, [&finishes] { ++finishes; }, *m_appearance,
            {.resourceDirectory = Bundle::resourceDirectory(), .clock = &m_clock, .makePlayer = {}}, &host);
        view->setGeometry(host.rect());
        // The window as it stands when the first frame from 0.8 s on has been taken,
        // grabbed inside that frame's delivery (later frames may still be on their way
        // after the pause).
        QImage shown;
        qint64 shownAt = -1;
        QObject::connect(view->surface(), &DesktopOpeningSurface::frameChanged, view, [&, view] {
            if (!shown.isNull() || view->surface()->frameTime() < 800'000 || !view->player())
                return;
            view->player()->pause();
            shownAt = view->surface()->frameTime();
            shown = host.grab().toImage();
        });
        QSignalSpy started(view, &DesktopOpeningView::started);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(view->hasStarted() || started.wait(20'000));
        ASSERT_NE(view->player(), nullptr);
        QSignalSpy frames(view->surface(), &DesktopOpeningSurface::frameChanged);
        while (shown.isNull())
            ASSERT_TRUE(frames.wait(20'000)) << "the clip stopped before 0.8 s";
        EXPECT_EQ(finishes, 0);
        // The frame of 0.8 s itself unless the decoder dropped it.
        EXPECT_LT(shownAt, 1'000'000) << "the first frame from 0.8 s on starts at " << shownAt << " µs";
        testing::saveScreenshot(shown, scheme == ColorScheme::dark ? u"opening-0.8s-dark"_s : u"opening-0.8s-light"_s);
        // Background outside the picture, the clip's own background inside it.
        EXPECT_TRUE(near(shown.pixelColor(4, 4), DesktopOpeningView::background(scheme)));
        const QPoint inside = view->pictureRect().topLeft().toPoint() + QPoint(12, 12);
        EXPECT_TRUE(near(shown.pixelColor(inside), DesktopOpeningView::background(scheme), 8))
            << describe(shown.pixelColor(inside)).toStdString();
        EXPECT_EQ(view->skipButton()->text(), u"Skip"_s);
    }
}

} // namespace
} // namespace nvl
