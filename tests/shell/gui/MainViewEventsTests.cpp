#include "MainViewFixture.h"
#include "model/DesktopText.h"
#include "shell/MainViewEvents.h"
#include "shell/UpdateCheckLoop.h"
#include "shell/settings/DesktopSettingsView.h"
#include "support/GuiScreenshots.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <qcoro/qcorosignal.h>

namespace nvl::shelltest {

namespace {

using namespace std::chrono_literals;
using Sources = MainViewEvents::AlertSources;

ApplicationRelease release(
    const QString &version = u"9.4.1"_s, std::optional<QMap<QString, QString>> notes = std::nullopt)
{
    ApplicationRelease release;
    release.version = version;
    release.build = 9999;
    release.minimumMacOS = u"14.0"_s;
    release.download.url = Url(website().text() + u"/downloads/macos/Norvale-"_s + version + u".dmg"_s);
    release.download.sha256 = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
    release.download.bytes = 1000;
    release.notes = std::move(notes);
    return release;
}

DesktopAlert speech(const QString &message)
{
    return {DesktopAlert::Speech {message}};
}

DesktopAlert update(const ApplicationRelease &offer)
{
    return {DesktopAlert::Update {offer}};
}

// --- The alert's rules -------------------------------------------------------------

TEST(AlertRules, NothingCoversTheOpeningOrASheetAndANarrationErrorComesFirst)
{
    const QString failure = u"No voice"_s;
    const ApplicationRelease offer = release();
    struct Case
    {
        const char *name;
        Sources sources;
        std::optional<DesktopAlert> alert;
    };
    const std::optional<QString> none;
    const std::optional<ApplicationRelease> noOffer;
    // opening, settings sheet, preview sheet, narration error, update offer
    const auto sources = [](bool opening, bool settings, bool preview, std::optional<QString> narrationError,
                             std::optional<ApplicationRelease> updateAlert) {
        return Sources {opening, settings, preview, std::move(narrationError), std::move(updateAlert)};
    };
    const Case cases[] = {
        {"nothing set", sources(false, false, false, none, noOffer), std::nullopt},
        {"narration error", sources(false, false, false, failure, noOffer), speech(failure)},
        {"update offer", sources(false, false, false, none, offer), update(offer)},
        {"both sources: the narration error first", sources(false, false, false, failure, offer), speech(failure)},
        {"both sources under the opening video", sources(true, false, false, failure, offer), std::nullopt},
        {"both sources under the settings sheet", sources(false, true, false, failure, offer), std::nullopt},
        {"both sources under the preview sheet", sources(false, false, true, failure, offer), std::nullopt},
        {"an offer under the settings sheet", sources(false, true, false, none, offer), std::nullopt},
        {"an offer under the preview sheet", sources(false, false, true, none, offer), std::nullopt},
        {"a narration error under the opening video", sources(true, false, false, failure, noOffer), std::nullopt},
        {"nothing set under both sheets", sources(false, true, true, none, noOffer), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainViewEvents::activeAlert(c.sources), c.alert) << c.name;
}

TEST(AlertRules, TheUpdateAlertsTextsFallBackFromTheInterfaceLanguageToEnglishToAppHow)
{
    const QMap<QString, QString> japaneseAndEnglish {{u"ja"_s, u"日本語のメモ"_s}, {u"en"_s, u"English note"_s}};
    const QMap<QString, QString> chineseOnly {{u"zh"_s, u"中文说明"_s}};
    struct Case
    {
        const char *name;
        Language language;
        std::optional<QMap<QString, QString>> notes;
        QString message;
    };
    const Case cases[] = {
        {"the interface language's note", Language::ja, japaneseAndEnglish, u"日本語のメモ"_s},
        {"else the English note", Language::ko, japaneseAndEnglish, u"English note"_s},
        {"else appHow", Language::en, chineseOnly, Copy(Language::en)["appHow"_copy]},
        {"appHow without notes", Language::vi, std::nullopt, Copy(Language::vi)["appHow"_copy]},
        {"appHow with empty notes", Language::th, QMap<QString, QString> {}, Copy(Language::th)["appHow"_copy]},
    };
    for (const Case &c : cases) {
        const DesktopAlert alert = update(release(u"2.4.1"_s, c.notes));
        EXPECT_EQ(MainViewEvents::alertMessage(alert, c.language), c.message) << c.name;
        EXPECT_EQ(MainViewEvents::alertTitle(alert, c.language), Copy(c.language).format("newApp"_copy, u"2.4.1"_s))
            << c.name;
    }
    EXPECT_EQ(
        MainViewEvents::alertTitle(update(release(u"2.4.1"_s)), Language::ja), u"新しいバージョン 2.4.1 があります"_s);

    // A narration failure: the "Read aloud" pair and the failure's own message.
    EXPECT_EQ(MainViewEvents::alertTitle(speech(u"x"_s), Language::zh), u"朗读正文"_s);
    EXPECT_EQ(MainViewEvents::alertTitle(speech(u"x"_s), Language::en), u"Read aloud"_s);
    EXPECT_EQ(MainViewEvents::alertTitle(speech(u"x"_s), Language::id),
        DesktopText::get(Language::id, u"朗读正文"_s, u"Read aloud"_s));
    EXPECT_EQ(MainViewEvents::alertTitle(std::nullopt, Language::en), u"Read aloud"_s);
    EXPECT_EQ(MainViewEvents::alertMessage(speech(u"<b>No voice</b>"_s), Language::en), u"<b>No voice</b>"_s);
}

// --- The update loop ---------------------------------------------------------------

class CheckGate final : public QObject
{
    Q_OBJECT

public:
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Automatic checks that record when they start and, while `hold` is set, run until the
// gate opens.
struct FakeChecks
{
    explicit FakeChecks(ManualClock &clock)
        : clock(clock)
    {
    }

    ManualClock &clock;
    QList<std::chrono::milliseconds> started;
    int finished = 0;
    bool hold = false;
    CheckGate gate;

    UpdateCheckLoop::Check check()
    {
        return [this] { return run(this); };
    }

    static QCoro::Task<> run(FakeChecks *self)
    {
        self->started.append(self->clock.monotonic());
        if (self->hold)
            co_await qCoro(&self->gate, &CheckGate::opened);
        ++self->finished;
    }
};

// The platform reports the application's state through this signal.
void becomeActive(Qt::ApplicationState state = Qt::ApplicationActive)
{
    Q_EMIT qGuiApp->applicationStateChanged(state);
}

TEST(UpdateCheckLoop, ChecksAtStartThen900SecondsAfterEachCheckEndsAndOnActivation)
{
    ManualClock clock;
    FakeChecks checks(clock);
    auto loop = std::make_unique<UpdateCheckLoop>(clock, checks.check());
    EXPECT_TRUE(checks.started.isEmpty()) << "nothing before start";

    loop->start();
    EXPECT_EQ(checks.started, QList {0ms});
    loop->start();
    EXPECT_EQ(checks.started.size(), 1) << "a second start does nothing";

    clock.advance(899s);
    EXPECT_EQ(checks.started.size(), 1);
    clock.advance(1s);
    EXPECT_EQ(checks.started, (QList<std::chrono::milliseconds> {0ms, 900s}));

    // A check that takes 2,000 s: the next one comes 900 s after it ends.
    checks.hold = true;
    clock.advance(900s);
    ASSERT_EQ(checks.started.size(), 3);
    EXPECT_EQ(checks.started.last(), 1800s);
    EXPECT_FALSE(loop->waiting());
    clock.advance(2000s);
    EXPECT_EQ(checks.started.size(), 3) << "no check while one runs";
    checks.hold = false;
    checks.gate.open();
    ASSERT_TRUE(testing::spinUntil([&] { return checks.finished == 3; }));
    clock.advance(899s);
    EXPECT_EQ(checks.started.size(), 3);
    clock.advance(1s);
    ASSERT_EQ(checks.started.size(), 4);
    EXPECT_EQ(checks.started.last(), 4700s);

    // Becoming active checks at once and leaves the loop's rhythm alone.
    clock.advance(300s);
    becomeActive(Qt::ApplicationInactive);
    EXPECT_EQ(checks.started.size(), 4) << "only becoming active checks";
    becomeActive();
    ASSERT_EQ(checks.started.size(), 5);
    EXPECT_EQ(checks.started.last(), 5000s);
    clock.advance(599s);
    EXPECT_EQ(checks.started.size(), 5);
    clock.advance(1s);
    EXPECT_EQ(checks.started.last(), 5600s);

    // Destroyed: no wake-up is left, and a check still running schedules nothing.
    checks.hold = true;
    clock.advance(900s);
    ASSERT_EQ(checks.started.size(), 7);
    loop.reset();
    checks.gate.open();
    ASSERT_TRUE(testing::spinUntil([&] { return checks.finished == 7; }));
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(10'000s);
    becomeActive(Qt::ApplicationInactive);
    becomeActive();
    EXPECT_EQ(checks.started.size(), 7);
}

// --- The window's alert and sheets -------------------------------------------------

class MainViewEventsTest : public MainViewFixture
{
protected:
    MainViewEvents &events() const { return view().events(); }

    QPushButton *alertButton(const QString &name) const
    {
        QMessageBox *alert = events().alert();
        return alert ? alert->findChild<QPushButton *>(name) : nullptr;
    }
};

TEST_F(MainViewEventsTest, SheetsHoldTheAlertAndEachAnswerClearsOnlyTheSourceShown)
{
    start();
    model().setLanguage(Language::en);
    model().setShowSettings(true);
    QDialog *settings = events().settingsSheet();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_NE(settings->findChild<DesktopSettingsView *>(), nullptr);
    testing::saveScreenshot(*settings, u"main-view-settings-sheet"_s);

    // Both sources set under the sheet: no alert until it is dismissed.
    model().setUpdateAlert(release());
    failNarration();
    EXPECT_EQ(view().activeAlert(), std::nullopt);
    EXPECT_EQ(events().alert(), nullptr);
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_FALSE(model().showSettings());
    EXPECT_EQ(events().settingsSheet(), nullptr);

    // The narration error first, with one "done" button.
    QMessageBox *alert = events().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->text(), u"Read aloud"_s);
    EXPECT_EQ(view().alertTitle(), u"Read aloud"_s);
    EXPECT_EQ(alert->informativeText(), *audio().narrationError());
    EXPECT_EQ(alert->buttons().size(), 1);
    ASSERT_NE(alertButton(u"desktop-alert-done"_s), nullptr);
    EXPECT_EQ(alertButton(u"desktop-alert-done"_s)->text(), u"Done"_s);
    testing::saveScreenshot(*alert, u"main-view-alert-narration"_s);
    alertButton(u"desktop-alert-done"_s)->click();
    EXPECT_EQ(audio().narrationError(), std::nullopt);
    EXPECT_EQ(model().updateAlert(), release()) << "the offer is still pending";

    // Then the offer, raised at once.
    alert = events().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"New version 9.4.1 available"_s);
    EXPECT_EQ(alert->informativeText(), Copy(Language::en)["appHow"_copy]);
    ASSERT_NE(alertButton(u"desktop-alert-download"_s), nullptr);
    EXPECT_EQ(alertButton(u"desktop-alert-download"_s)->text(), u"Download"_s);
    EXPECT_EQ(alertButton(u"desktop-alert-later"_s)->text(), u"Later"_s);
    testing::saveScreenshot(*alert, u"main-view-alert-update"_s);

    // A sheet opened over it takes it away without answering; closing brings it back.
    model().setShowSettings(true);
    EXPECT_EQ(events().alert(), nullptr);
    EXPECT_EQ(model().updateAlert(), release());
    model().setShowSettings(false);
    ASSERT_NE(events().alert(), nullptr);

    // Escape is "later": the offer is cleared and nothing else shows.
    QTest::keyClick(events().alert(), Qt::Key_Escape);
    EXPECT_EQ(model().updateAlert(), std::nullopt);
    EXPECT_EQ(events().alert(), nullptr);
    EXPECT_TRUE(m_opener->opened.isEmpty());
}

std::string describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

TEST_F(MainViewEventsTest, TheSettingsSheetFitsTheSmallestWindowAndScrolls)
{
    start();
    view().resize(700, 560);
    QCoreApplication::processEvents();
    ASSERT_EQ(view().size(), QSize(700, 560));
    model().setShowSettings(true);
    QDialog *settings = events().settingsSheet();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_TRUE(view().geometry().contains(settings->geometry()))
        << "window " << describe(view().geometry()) << ", sheet " << describe(settings->geometry());
    auto *scroll = settings->findChild<QScrollArea *>(u"desktop-settings-scroll"_s);
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the cards below the fold cannot be reached";
    testing::saveScreenshot(*settings, u"main-view-settings-sheet-700x560"_s);

    // A larger window gives the sheet its ideal size, still over the window.
    view().resize(1100, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->size(), QSize(DesktopSettingsView::idealWidth, DesktopSettingsView::idealHeight));
    EXPECT_TRUE(view().geometry().contains(settings->geometry()))
        << "window " << describe(view().geometry()) << ", sheet " << describe(settings->geometry());
}

TEST_F(MainViewEventsTest, TheSettingsSheetIsTitledInTheLanguageAndFollowsIt)
{
    start();
    model().setLanguage(Language::th);
    model().setShowSettings(true);
    QDialog *settings = events().settingsSheet();
    ASSERT_NE(settings, nullptr);
    for (const auto &[language, title] : {std::pair {Language::th, u"การตั้งค่า"_s}, std::pair {Language::ja, u"設定"_s},
             std::pair {Language::ko, u"설정"_s}, std::pair {Language::vi, u"Cài đặt"_s},
             std::pair {Language::id, u"Pengaturan"_s}, std::pair {Language::zh, u"设置"_s},
             std::pair {Language::en, u"Settings"_s}}) {
        SCOPED_TRACE(raw(language).toStdString());
        model().setLanguage(language);
        EXPECT_EQ(settings->windowTitle(), title);
    }
}

TEST_F(MainViewEventsTest, TheSettingsSheetTakesTheWindowsForcedAppearance)
{
    start();
    m_appearance.setSetting(AppearanceSetting::dark);
    model().setShowSettings(true);
    QDialog *settings = events().settingsSheet();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Appearance::schemeOf(settings->palette()), ColorScheme::dark);
    testing::saveScreenshot(*settings, u"main-view-settings-sheet-dark"_s);
    m_appearance.setSetting(AppearanceSetting::light);
    EXPECT_EQ(Appearance::schemeOf(settings->palette()), ColorScheme::light) << "it follows a change while open";
}

TEST_F(MainViewEventsTest, SkipOpeningStillChecksAtOnceAndTheLoopTriesAgain900SecondsLater)
{
    start(true);
    EXPECT_FALSE(view().opening());
    ASSERT_TRUE(testing::spinUntil([&] { return m_site.requestedTargets().contains("/downloads/macos/update.json"); }))
        << "no automatic check at start";
    EXPECT_EQ(m_clock.monotonic(), 0ms);
    ASSERT_TRUE(testing::spinUntil([&] { return events().updateChecks().waiting(); }));

    // Without an offer there is no offer row and no alert.
    auto *offerRow = view().findChild<QPushButton *>(u"desktop-offer"_s);
    ASSERT_NE(offerRow, nullptr);
    EXPECT_FALSE(offerRow->isVisible());
    EXPECT_EQ(events().alert(), nullptr);

    // The check failed, so the model accepts the loop's next offer 900 s later.
    m_site.clearRequests();
    m_clock.advance(899s);
    EXPECT_TRUE(m_site.requestedTargets().isEmpty());
    m_clock.advance(1s);
    EXPECT_TRUE(testing::spinUntil([&] { return !m_site.requestedTargets().isEmpty(); }));
}

TEST_F(MainViewEventsTest, TheOfferRowRaisesTheUpdateAlertAndDownloadHandsTheReleaseOn)
{
    offerApplication();
    start(true, macOS());
    const QString title = model().copy().format("newApp"_copy, u"9.4.1"_s);
    // The automatic check at start announces the offer.
    ASSERT_TRUE(testing::spinUntil([&] { return events().alert() != nullptr; }));
    EXPECT_EQ(events().alert()->text(), title);
    alertButton(u"desktop-alert-later"_s)->click();
    EXPECT_EQ(model().updateAlert(), std::nullopt);
    EXPECT_EQ(events().alert(), nullptr);

    auto *offerRow = view().findChild<QPushButton *>(u"desktop-offer"_s);
    ASSERT_NE(offerRow, nullptr);
    EXPECT_TRUE(offerRow->isVisible());
    EXPECT_EQ(offerRow->text(), title);
    testing::saveScreenshot(*view().sidebar(), u"main-view-sidebar-offer"_s);

    offerRow->click();
    ASSERT_TRUE(model().appOffer());
    EXPECT_EQ(model().updateAlert(), model().appOffer());
    ASSERT_NE(events().alert(), nullptr);
    alertButton(u"desktop-alert-download"_s)->click();
    EXPECT_EQ(m_opener->opened, QList {model().appOffer()->download.url});
    EXPECT_EQ(model().updateAlert(), std::nullopt) << "the alert's dismissal clears the offer too";
    EXPECT_EQ(events().alert(), nullptr);
    EXPECT_TRUE(offerRow->isVisible()) << "the offer itself stays";
}

} // namespace

} // namespace nvl::shelltest

#include "MainViewEventsTests.moc"
