#include "library/Site.h"
#include "model/ReaderModelFixture.h"
#include "platform/Json.h"
#include "support/TaskOutcome.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nvl {

inline void PrintTo(const CopyKey &key, std::ostream *out)
{
    *out << key.text.toStdString();
}

} // namespace nvl

namespace nvl::modeltest {

namespace {

using namespace std::chrono_literals;
using testing::spinUntil;

const QByteArray releaseTarget = "/release.json";
const QByteArray manifestTarget = "/downloads/macos/update.json";
const QByteArray pageTarget = "/zh/apps/";
const QString digest = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
const SystemDescription sonoma = SystemDescription::macOS(14, 5, 0);
// A website release built a day after the fixture package.
const QString newerRelease = u"2026.09.27-1"_s;
const QString newerBuiltAt = u"2026-09-27T08:15:30Z"_s;

// checkUpdates() as a task with a value, for testing::finish.
QCoro::Task<bool> checked(ReaderModel &model, bool manual)
{
    co_await model.checkUpdates(manual);
    co_return true;
}

QJsonObject payloadJson(const QString &path)
{
    return {{u"url"_s, QString(website().text() + path)}, {u"sha256"_s, digest}, {u"bytes"_s, 1000}};
}

QJsonObject applicationJson(qint64 build = 58, const QString &version = u"2.4.1"_s)
{
    return {{u"version"_s, version}, {u"build"_s, build}, {u"minimumMacOS"_s, u"14.0"_s},
        {u"download"_s, payloadJson(u"/downloads/macos/Norvale-"_s + version + u".dmg"_s)}};
}

QJsonObject libraryJson(const QString &releaseId = newerRelease)
{
    return {{u"releaseId"_s, releaseId},
        {u"download"_s, payloadJson(u"/downloads/macos/Library-"_s + releaseId + u".sqlite"_s)}};
}

QJsonObject releaseJson(const QString &releaseId = newerRelease, const QString &builtAt = newerBuiltAt)
{
    return {{u"releaseId"_s, releaseId}, {u"builtAt"_s, builtAt}, {u"target"_s, u"international"_s},
        {u"domain"_s, website().text()}, {u"source"_s, QJsonObject {{u"commit"_s, testing::fixtureCommit()}}}};
}

// The download page with one stable image of `version` for macOS 14.0 and later; its
// images carry no build number.
QByteArray downloadPage(const QString &version = u"2.0.0"_s)
{
    const QJsonObject image {{u"url"_s, QString(u"/downloads/apps/macos/Norvale-"_s + version + u".dmg"_s)},
        {u"version"_s, version}, {u"format"_s, u"DMG"_s}, {u"minimum"_s, u"macOS 14.0+"_s}, {u"channel"_s, u"stable"_s},
        {u"architectures"_s, QJsonArray {u"x64"_s, u"arm64"_s}}, {u"bytes"_s, 123456789}, {u"sha256"_s, digest}};
    const QByteArray configuration
        = json::write(QJsonObject {{u"releases"_s, QJsonObject {{u"macos"_s, QJsonArray {image}}}}});
    return "<!doctype html><html><body><script type=\"application/json\" id=\"app-download-config\">" + configuration
        + "</script></body></html>";
}

class ReaderModelUpdatesTest : public ReaderModelTest
{
protected:
    // Runs a check to its end; false when it did not end.
    bool check(bool manual)
    {
        const testing::TaskOutcome<bool> outcome = testing::finish(checked(*m_model, manual));
        EXPECT_TRUE(outcome.finished) << outcome.describe();
        return outcome.finished;
    }

    // Runs an automatic check and tells whether it asked the website for anything.
    bool automaticCheckFetches()
    {
        m_site.clearRequests();
        check(false);
        return !m_site.requestedTargets().isEmpty();
    }

    void putManifest(const QJsonObject &manifest) { m_site.putJson(manifestTarget, manifest); }
    void putRelease(const QJsonObject &release = releaseJson()) { m_site.putJson(releaseTarget, release); }
    void putPage(const QByteArray &page = downloadPage()) { m_site.put(pageTarget, page, "text/html; charset=utf-8"); }

    // A website whose update manifest offers the application build 58 and nothing else.
    void offerApplication(qint64 build = 58)
    {
        putManifest({{u"schema"_s, 1}, {u"application"_s, applicationJson(build)}});
        putRelease(releaseJson(testing::fixtureReleaseID(), testing::fixtureBuiltAt()));
    }

    ApplicationRelease release(const QString &version, std::optional<qint64> build, const QString &minimum) const
    {
        ApplicationRelease release;
        release.version = version;
        release.build = build;
        release.minimumMacOS = minimum;
        release.download.url = Url(website().text() + u"/downloads/macos/Norvale-"_s + version + u".dmg"_s);
        release.download.sha256 = digest;
        release.download.bytes = 1000;
        return release;
    }
};

// --- When automatic checks run ---------------------------------------------------------

TEST_F(ReaderModelUpdatesTest, FailedAutomaticCheckIsRetriedAfterFifteenMinutes)
{
    // Neither a manifest nor a download page: every check fails.
    ReaderModel &model = start();
    ASSERT_TRUE(automaticCheckFetches());
    EXPECT_EQ(model.status(), "checkError"_copy);
    EXPECT_FALSE(model.checking());

    m_clock.advance(899s);
    EXPECT_FALSE(automaticCheckFetches()) << "retried 899 s after a failed check";
    EXPECT_EQ(model.status(), "checkError"_copy);
    m_clock.advance(1s);
    EXPECT_TRUE(automaticCheckFetches()) << "not retried 900 s after a failed check";
}

TEST_F(ReaderModelUpdatesTest, FailedManualCheckHoldsAutomaticChecksForFourHours)
{
    ReaderModel &model = start();
    check(true);
    ASSERT_EQ(model.status(), "checkError"_copy);

    m_clock.advance(900s);
    EXPECT_FALSE(automaticCheckFetches()) << "a failed manual check allowed the quick retry";
    m_clock.advance(14'399s - 900s);
    EXPECT_FALSE(automaticCheckFetches()) << "ran 14,399 s after the manual check";
    m_clock.advance(1s);
    EXPECT_TRUE(automaticCheckFetches()) << "did not run 14,400 s after the manual check";
}

TEST_F(ReaderModelUpdatesTest, AutomaticChecksAreSpacedOnTheMonotonicClock)
{
    putManifest({{u"schema"_s, 1}});
    putPage();
    putRelease();
    ReaderModel &model = start();
    ASSERT_TRUE(automaticCheckFetches());
    ASSERT_EQ(model.status(), "websiteNew"_copy);

    m_clock.advance(600s);
    model.setUpdateAlert(std::nullopt);
    EXPECT_FALSE(automaticCheckFetches()) << "ran 10 minutes after a successful check";
    EXPECT_EQ(model.status(), "websiteNew"_copy);

    // Setting the wall clock back two days does not hold the next check.
    m_clock.setWallTime(m_clock.now().addDays(-2));
    m_clock.advance(14'400s - 600s);
    EXPECT_TRUE(automaticCheckFetches()) << "the wall clock set back held the check";
}

TEST_F(ReaderModelUpdatesTest, OnlyManualChecksRunWithAutomaticCheckingOff)
{
    putRelease();
    putManifest({{u"schema"_s, 1}});
    putPage();
    ReaderModel &model = start();
    model.setAutoCheck(false);
    EXPECT_FALSE(automaticCheckFetches());
    EXPECT_EQ(model.status(), "checkIdle"_copy);
    check(true);
    EXPECT_EQ(model.status(), "websiteNew"_copy);

    m_site.clearRequests();
    model.setAutoCheck(true);
    EXPECT_TRUE(spinUntil([&] { return !model.checking(); }));
    EXPECT_TRUE(m_site.requestedTargets().isEmpty()) << "switching on ran a check within four hours of the last";
    m_clock.advance(ReaderModel::saveDelay);
    ASSERT_TRUE(savedState());
    EXPECT_TRUE(savedState()->automaticallyCheck);
}

// --- What a check offers ---------------------------------------------------------------

TEST_F(ReaderModelUpdatesTest, WithoutAManifestTheDownloadPageIsConsulted)
{
    m_system = sonoma;
    putRelease(releaseJson(testing::fixtureReleaseID(), testing::fixtureBuiltAt()));
    putPage();
    ReaderModel &model = start();
    check(true);
    EXPECT_EQ(model.status(), "appHow"_copy);
    ASSERT_TRUE(model.appOffer());
    EXPECT_EQ(model.appOffer()->version, u"2.0.0"_s);
    EXPECT_EQ(model.appOffer()->build, std::nullopt);

    m_site.remove(pageTarget);
    check(true);
    EXPECT_EQ(model.status(), "checkError"_copy) << "a missing download page is a failed check";
    EXPECT_EQ(model.appOffer(), std::nullopt);
}

TEST_F(ReaderModelUpdatesTest, StatusFollowsTheOffersInOrder)
{
    struct Case
    {
        const char *name;
        QJsonObject manifest;
        std::optional<QJsonObject> release;
        CopyKey status;
        bool appOffer;
        bool libraryOffer;
        bool websiteOffer;
    };
    const QJsonObject both {{u"schema"_s, 1}, {u"application"_s, applicationJson()}, {u"library"_s, libraryJson()}};
    const QJsonObject library {{u"schema"_s, 1}, {u"library"_s, libraryJson()}};
    const QJsonObject nothing {{u"schema"_s, 1}};
    const std::vector<Case> cases {
        {"application and library offer", both, releaseJson(), "appHow"_copy, true, true, true},
        {"library offer", library, releaseJson(), "libraryAvailable"_copy, false, true, true},
        {"newer website release alone", nothing, releaseJson(), "websiteNew"_copy, false, false, true},
        {"release of the installed package", library, releaseJson(testing::fixtureReleaseID(), newerBuiltAt),
            "checkOkay"_copy, false, false, false},
        {"no release", library, std::nullopt, "checkError"_copy, false, false, false},
    };
    // A manifest without an application sends the check to the download page.
    putPage(downloadPage(u"1.0.0"_s));
    m_system = sonoma;
    for (const Case &statusCase : cases) {
        SCOPED_TRACE(statusCase.name);
        m_model.reset();
        settleWorkers();
        m_site.remove(releaseTarget);
        putManifest(statusCase.manifest);
        if (statusCase.release)
            putRelease(*statusCase.release);
        ReaderModel &model = start();
        check(true);
        EXPECT_EQ(model.status(), statusCase.status);
        EXPECT_EQ(model.appOffer().has_value(), statusCase.appOffer);
        EXPECT_EQ(model.libraryOffer().has_value(), statusCase.libraryOffer);
        EXPECT_EQ(model.websiteOffer().has_value(), statusCase.websiteOffer);
    }
}

TEST_F(ReaderModelUpdatesTest, NoApplicationIsOfferedOnThisSystem)
{
    putManifest({{u"schema"_s, 1}, {u"application"_s, applicationJson()}});
    putRelease(releaseJson(testing::fixtureReleaseID(), testing::fixtureBuiltAt()));
    ReaderModel &model = start();
    check(true);
    EXPECT_EQ(model.appOffer(), std::nullopt);
    EXPECT_EQ(model.updateAlert(), std::nullopt);
    EXPECT_EQ(model.status(), "checkOkay"_copy);
}

TEST_F(ReaderModelUpdatesTest, FailedCheckClearsOffersAndKeepsANewerWebsiteRelease)
{
    m_system = sonoma;
    putManifest({{u"schema"_s, 1}, {u"application"_s, applicationJson()}, {u"library"_s, libraryJson()}});
    putRelease();
    ReaderModel &model = start();
    check(true);
    ASSERT_TRUE(model.appOffer() && model.libraryOffer() && model.websiteOffer());

    m_site.put(manifestTarget, {"{}", "application/json", 500, {}, {}});
    check(true);
    EXPECT_EQ(model.status(), "checkError"_copy);
    EXPECT_EQ(model.appOffer(), std::nullopt);
    EXPECT_EQ(model.libraryOffer(), std::nullopt);
    ASSERT_TRUE(model.websiteOffer());
    EXPECT_EQ(model.websiteOffer()->releaseId, newerRelease);
}

// --- The update alert ------------------------------------------------------------------

struct AlertCase
{
    const char *name;
    qint64 promptedBuild;
    std::optional<QString> promptedVersion;
    std::optional<qint64> secondsAgo; // when it was announced; nothing when never
    bool manual;
    bool raised;
};

TEST_F(ReaderModelUpdatesTest, AutomaticChecksAnnounceTheSameOfferOncePerDay)
{
    const std::vector<AlertCase> cases {
        {"same offer 86,400 s ago", 58, u"2.4.1"_s, 86'400, false, false},
        {"same offer 86,401 s ago", 58, u"2.4.1"_s, 86'401, false, true},
        {"another build", 57, u"2.4.1"_s, 10, false, true},
        {"another version", 58, u"2.4.0"_s, 10, false, true},
        {"no version recorded", 58, std::nullopt, 10, false, true},
        {"never announced", 58, u"2.4.1"_s, std::nullopt, false, true},
        {"manual check", 58, u"2.4.1"_s, 10, true, true},
    };
    m_system = sonoma;
    offerApplication();
    for (const AlertCase &alertCase : cases) {
        SCOPED_TRACE(alertCase.name);
        m_model.reset();
        settleWorkers();
        ReadingState state = englishState();
        state.promptedBuild = alertCase.promptedBuild;
        state.promptedVersion = alertCase.promptedVersion;
        if (alertCase.secondsAgo)
            state.promptedAt = m_clock.now().addSecs(-*alertCase.secondsAgo);
        writeState(state);
        ReaderModel &model = start();
        check(alertCase.manual);
        ASSERT_EQ(model.status(), "appHow"_copy);
        EXPECT_EQ(model.updateAlert().has_value(), alertCase.raised);
        model.flush();
        const std::optional<ReadingState> saved = savedState();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->promptedAt, alertCase.raised ? std::optional(m_clock.now()) : state.promptedAt);
        if (alertCase.raised) {
            EXPECT_EQ(model.updateAlert(), model.appOffer());
            EXPECT_EQ(saved->promptedBuild, 58);
            EXPECT_EQ(saved->promptedVersion, u"2.4.1"_s);
        }
    }
}

TEST_F(ReaderModelUpdatesTest, OfferWithoutABuildIsRecordedAsBuildZero)
{
    m_system = sonoma;
    putRelease(releaseJson(testing::fixtureReleaseID(), testing::fixtureBuiltAt()));
    putPage();
    ReaderModel &model = start();
    check(false);
    ASSERT_TRUE(model.updateAlert());
    model.flush();
    ASSERT_TRUE(savedState());
    EXPECT_EQ(savedState()->promptedBuild, 0);
    EXPECT_EQ(savedState()->promptedVersion, u"2.0.0"_s);

    // The next automatic check matches the stored 0 and stays quiet.
    model.setUpdateAlert(std::nullopt);
    m_clock.advance(ReaderModel::pollInterval);
    ASSERT_TRUE(automaticCheckFetches());
    EXPECT_EQ(model.status(), "appHow"_copy);
    EXPECT_EQ(model.updateAlert(), std::nullopt);
}

// --- Downloading the application -------------------------------------------------------

TEST_F(ReaderModelUpdatesTest, DownloadAppOpensOnlyAnInstallableRelease)
{
    struct Case
    {
        const char *name;
        ApplicationRelease release;
        SystemDescription system;
        bool opened;
    };
    const std::vector<Case> cases {
        {"newer build for this system", release(u"2.4.1"_s, 58, u"14.0"_s), sonoma, true},
        {"needs a later system", release(u"2.4.1"_s, 58, u"15.0"_s), sonoma, false},
        {"same build", release(u"2.4.1"_s, 42, u"14.0"_s), sonoma, false},
        {"older version without a build", release(u"1.2.2"_s, std::nullopt, u"14.0"_s), sonoma, false},
        {"invalid release", release(u"2.4"_s, 58, u"14.0"_s), sonoma, false},
        {"running on Linux", release(u"2.4.1"_s, 58, u"14.0"_s), SystemDescription::running(), false},
    };
    for (const Case &downloadCase : cases) {
        SCOPED_TRACE(downloadCase.name);
        m_model.reset();
        settleWorkers();
        m_opener->opened.clear();
        m_system = downloadCase.system;
        ReaderModel &model = start();
        model.downloadApp(downloadCase.release);
        EXPECT_EQ(
            m_opener->opened, downloadCase.opened ? QList<Url> {downloadCase.release.download.url} : QList<Url> {});
    }
}

} // namespace

} // namespace nvl::modeltest
