/*
 * Drives the model's library installation from both of its sources: the package offered by the
 * fake website and a file chosen in the import panel. Offers are published before the model checks
 * for updates; a test then installs, waits for the installation and its listing, and reads status,
 * database, offers and files. A gate in front of the update transport can hold one request, so
 * that tests can look at the model while a check or a download is under way. The rest covers
 * rejected packages, a cancelled panel and a model destroyed before its panel closes.
 */
#include "library/Site.h"
#include "model/ReaderModelFixture.h"
#include "support/TaskOutcome.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QObject>
#include <qcoro/qcorosignal.h>

namespace nvl {

// GoogleTest finds PrintTo through the namespace of the printed type, so this stands in nvl and
// not beside the tests. A failed status comparison then shows the key's text.
inline void PrintTo(const CopyKey &key, std::ostream *out)
{
    *out << key.text.toStdString();
}

} // namespace nvl

namespace nvl::modeltest {

namespace {

using testing::spinUntil;

// The fake website serves its answers under these request targets, and a gate compares its own
// target with the one taken from a URL.
const QByteArray releaseTarget = "/release.json";
const QByteArray manifestTarget = "/downloads/macos/update.json";
const QString newRelease = u"2026.09.27-1"_s;
const QString newBuiltAt = u"2026-09-27T08:15:30Z"_s;
const QByteArray packageTarget = "/downloads/macos/Library-2026.09.27-1.sqlite";
const QString newBlogTitle = u"Fixture blog, second edition"_s;

// Holds the requests for one target until it is opened, so that a test can act while the
// model waits for that answer.
class Gate : public QObject
{
    Q_OBJECT

public:
    explicit Gate(QByteArray target)
        : target(std::move(target))
    {
    }

    void open()
    {
        // Set before the signal goes out, so that a request arriving later passes straight through
        // instead of waiting for a signal that has already been sent.
        opened = true;
        Q_EMIT openedNow();
    }

    const QByteArray target;
    // Turns true when a request reaches the closed gate and stays true afterwards. Tests spin on
    // it to know that the model is held at that point.
    bool waiting = false;
    bool opened = false;

Q_SIGNALS:
    // The held coroutine waits for this signal, which is why the class needs Q_OBJECT and the file
    // includes its own .moc at the end.
    void openedNow();
};

// The update transport with a gate in front of one target.
class GatedTransport final : public UpdateTransport
{
public:
    // The gate is shared because the test keeps its own pointer, to open it while the transport
    // belongs to the model.
    GatedTransport(std::shared_ptr<UpdateTransport> inner, std::shared_ptr<Gate> gate)
        : m_inner(std::move(inner))
        , m_gate(std::move(gate))
    {
    }

    QCoro::Task<QByteArray> data(Url url, qint64 limit) override
    {
        co_await pass(url);
        co_return co_await m_inner->data(std::move(url), limit);
    }

    QCoro::Task<QString> download(Url url, qint64 bytes) override
    {
        co_await pass(url);
        co_return co_await m_inner->download(std::move(url), bytes);
    }

private:
    // Taking the URL by reference works because data and download keep it in their own coroutine
    // frames and move it on only after this has returned.
    QCoro::Task<> pass(const Url &url)
    {
        // The coroutine holds its own reference, so the gate outlives the wait even if the
        // transport is destroyed meanwhile.
        const std::shared_ptr<Gate> gate = m_gate;
        // Requests for other targets pass untouched, so a test with a gate on the package can
        // still run a whole update check.
        if (testing::FakeWebsite::targetOf(url) != gate->target || gate->opened)
            co_return;
        gate->waiting = true;
        co_await qCoro(gate.get(), &Gate::openedNow);
    }

    std::shared_ptr<UpdateTransport> m_inner;
    std::shared_ptr<Gate> m_gate;
};

// Gives the check a result, because the tests keep its outcome as a TaskOutcome<bool>. The value
// only says that the call ended, not what it found. The model must outlive the task, which holds
// it by reference.
QCoro::Task<bool> checked(ReaderModel &model)
{
    co_await model.checkUpdates(true);
    co_return true;
}

// True here means only that the call returned; it does so for a failed installation and without
// any offer too. Success shows in the status and the database.
QCoro::Task<bool> installedOffer(ReaderModel &model)
{
    co_await model.installOfferedLibrary();
    co_return true;
}

// The build time, and by default the release id, equal the meta values that newPackage writes, so
// website and package describe the same release.
QJsonObject releaseJson(const QString &releaseId = newRelease)
{
    return {{u"releaseId"_s, releaseId}, {u"builtAt"_s, newBuiltAt}, {u"target"_s, u"international"_s},
        {u"domain"_s, website().text()}, {u"source"_s, QJsonObject {{u"commit"_s, testing::fixtureCommit()}}}};
}

class ReaderModelInstallTest : public ReaderModelTest
{
protected:
    // The model package a day later, under the new release, with the English fixture blog
    // entry renamed (or left out).
    package::PackageContent newPackage(bool withBlog = true, const QString &releaseId = newRelease) const
    {
        package::PackageContent content = modelPackageContent();
        // Runs from the end, so that removeAt does not shift entries still to be visited. After
        // the removal the reference to the entry is no longer valid and must not be used.
        for (qsizetype i = content.entries.size() - 1; i >= 0; --i) {
            package::PackageEntry &entry = content.entries[i];
            if (entry.locale != u"en"_s || entry.id != fixtureBlog)
                continue;
            if (withBlog)
                entry.title = newBlogTitle;
            else
                content.entries.removeAt(i);
        }
        // Comes after the loop, because leaving the entry out changes what there is to count.
        testing::updateCounts(content);
        content.setMeta(u"releaseId"_s, releaseId);
        content.setMeta(u"builtAt"_s, newBuiltAt);
        return content;
    }

    // Writes a package file of the user's.
    QString writeUserPackage(const package::PackageContent &content, const QString &name = u"Mine.sqlite"_s)
    {
        return testing::writeFixturePackage(m_dir, content, name).toLocalFile();
    }

    // Publishes `content` as the library package on offer for the newer website release.
    void offerPackage(const package::PackageContent &content)
    {
        // The offered file is written to a folder of its own that vanishes with this call, while
        // the website keeps the bytes. The test folder, which files() lists, therefore does not
        // contain it.
        QTemporaryDir folder;
        QFile file(testing::writeFixturePackage(folder, content, u"Offered.sqlite"_s).toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        m_site.put(packageTarget, file.readAll(), "application/octet-stream");
        const testing::FakeWebsite::Pin pin = m_site.pin(packageTarget);
        const QJsonObject download {{u"url"_s, pin.url.text()}, {u"sha256"_s, pin.sha256}, {u"bytes"_s, pin.bytes}};
        // The application offer keeps the check from the download page; nothing runs here.
        const QJsonObject application {{u"version"_s, u"2.4.1"_s}, {u"build"_s, 58}, {u"minimumMacOS"_s, u"14.0"_s},
            {u"download"_s,
                QJsonObject {{u"url"_s, QString(website().text() + u"/downloads/macos/Norvale-2.4.1.dmg"_s)},
                    {u"sha256"_s, pin.sha256}, {u"bytes"_s, 1000}}}};
        // The manifest announces newRelease whatever the package says about itself. A test uses
        // this to offer a package whose own release id differs.
        m_site.putJson(manifestTarget,
            QJsonObject {{u"schema"_s, 1}, {u"application"_s, application},
                {u"library"_s, QJsonObject {{u"releaseId"_s, newRelease}, {u"download"_s, download}}}});
        m_site.putJson(releaseTarget, releaseJson());
    }

    // Starts in English with the fixture blog entry open.
    ReaderModel &startReadingBlog()
    {
        writeState(englishState());
        ReaderModel &model = start();
        model.select(entry(Language::en, fixtureBlog), false);
        return model;
    }

    // Needs a started model. The offers it finds are those published on the website by then, so
    // offerPackage has to come first.
    bool check()
    {
        const testing::TaskOutcome<bool> outcome = testing::finish(checked(*m_model));
        EXPECT_TRUE(outcome.finished) << outcome.describe();
        return outcome.finished;
    }

    // Waits until the installation has ended and its listing has arrived.
    void finishInstallation()
    {
        // The installation is awaited first: its listing follows from the new package, so a wait
        // for the listing alone could end while the old one still stands.
        waitUntil([this] { return !m_model->installingLibrary(); });
        ASSERT_FALSE(m_model->installingLibrary()) << "the installation did not end";
        finishListing();
    }

    // Imports `file` through the import panel.
    void import(const QString &file)
    {
        m_model->chooseLibrary();
        ASSERT_TRUE(m_panels->isOpen()) << "no import panel";
        m_panels->answer(QUrl::fromLocalFile(file));
        finishInstallation();
    }

    QString installedPath() const { return storage().installedURL().toLocalFile(); }

    // The files in the test folder, where downloads land.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// --- Installing ------------------------------------------------------------------------

TEST_F(ReaderModelInstallTest, InstallsTheOfferedPackageAndKeepsTheOpenEntry)
{
    offerPackage(newPackage());
    ReaderModel &model = startReadingBlog();
    check();
    ASSERT_EQ(model.status(), "libraryAvailable"_copy);
    ASSERT_TRUE(model.libraryOffer() && model.websiteOffer());
    // Taken after the offer and the start, so that a difference at the end can only come from the
    // installation.
    const QStringList filesBefore = files();
    QList<CopyKey> statuses;
    // Connected after the check, so the list holds only the statuses of the installation.
    // Comparing the whole list also catches a repeated or an extra status.
    QObject::connect(&model, &ReaderModel::changed, &model, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::status)
            statuses.append(model.status());
    });

    ASSERT_TRUE(testing::finish(installedOffer(model)).finished);
    finishInstallation();

    EXPECT_EQ(statuses, (QList<CopyKey> {"libraryProgress"_copy, "libraryDone"_copy}));
    EXPECT_EQ(model.database()->revision().releaseID, newRelease);
    // Opens the installed file on its own, because the model's database alone would not prove that
    // the package reached its place on disk.
    EXPECT_EQ(LibraryDatabase(QUrl::fromLocalFile(installedPath()), false).revision().releaseID, newRelease);
    EXPECT_EQ(model.libraryOffer(), std::nullopt);
    EXPECT_EQ(model.websiteOffer(), std::nullopt);
    EXPECT_TRUE(titles(model.entries()).contains(newBlogTitle)) << "the listing still shows the old package";
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, key(Language::en, fixtureBlog));
    EXPECT_EQ(model.active()->title, newBlogTitle) << "the open entry was not read again from the new package";
    EXPECT_EQ(files(), filesBefore) << "the download was left behind";
}

TEST_F(ReaderModelInstallTest, WithoutTheOpenEntryTheFirstListedEntryOpens)
{
    // This package lacks the entry that is open, so the model cannot read it again and has to
    // choose another.
    const QString file = writeUserPackage(newPackage(false));
    ReaderModel &model = startReadingBlog();
    import(file);

    EXPECT_EQ(model.status(), "libraryDone"_copy);
    ASSERT_FALSE(model.entries().isEmpty());
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, model.entries().first().key);
    EXPECT_TRUE(QFileInfo::exists(file)) << "the user's file was removed";
}

TEST_F(ReaderModelInstallTest, WithoutTheOpenEntryNothingOpensDuringASearch)
{
    const QString file = writeUserPackage(newPackage(false));
    ReaderModel &model = startReadingBlog();
    model.setQuery(u"light"_s);
    finishSearch();
    // Selected after the search has ended, so that an entry missing from the new package is
    // certainly open when the import begins.
    model.select(entry(Language::en, fixtureBlog), false);

    m_model->chooseLibrary();
    ASSERT_TRUE(m_panels->answer(QUrl::fromLocalFile(file)));
    // Waits only for the installation, unlike import(), so that the model is read once at this
    // point and again after finishSearch() has moved the clock and let the repeated search deliver
    // its hits.
    waitUntil([&] { return !model.installingLibrary(); });
    ASSERT_EQ(model.status(), "libraryDone"_copy);
    EXPECT_EQ(model.active(), std::nullopt);
    finishSearch();
    EXPECT_EQ(model.active(), std::nullopt) << "a search hit opened";
}

TEST_F(ReaderModelInstallTest, ImportingTheInstalledPackageAgainFailsAndKeepsTheFile)
{
    const QString file = writeUserPackage(newPackage());
    ReaderModel &model = startReadingBlog();
    import(file);
    ASSERT_EQ(model.status(), "libraryDone"_copy);
    // The pointer is kept to show that the failed second import leaves the model with the very
    // same database object, not with one opened anew.
    const std::shared_ptr<const LibraryDatabase> installed = model.database();

    import(file);
    EXPECT_EQ(model.status(), "libraryFailed"_copy);
    EXPECT_EQ(model.database(), installed);
    EXPECT_TRUE(QFileInfo::exists(file)) << "the user's file was removed";
    EXPECT_FALSE(model.installingLibrary());
}

TEST_F(ReaderModelInstallTest, RejectedDownloadChangesNothingAndIsRemoved)
{
    struct Case
    {
        const char *name;
        bool flipByte; // the download no longer matches its digest
        QString packageRelease; // the release the package itself announces
    };
    const std::vector<Case> cases {
        {"damaged download", true, newRelease},
        {"package of another release", false, u"2026.09.27-2"_s},
    };
    for (const Case &rejected : cases) {
        SCOPED_TRACE(rejected.name);
        // The previous round's model goes first and its workers finish, so nothing of it still
        // touches the website or the folder while the next round is set up.
        m_model.reset();
        settleWorkers();
        // In the second case the download matches its digest, but the package calls itself
        // 2026.09.27-2 while the manifest offers 2026.09.27-1.
        offerPackage(newPackage(true, rejected.packageRelease));
        // The manifest already carries the digest of the undamaged file, so changing a byte now
        // makes the two disagree.
        if (rejected.flipByte)
            m_site.flipByte(packageTarget, 100);
        ReaderModel &model = startReadingBlog();
        check();
        ASSERT_TRUE(model.libraryOffer());
        const std::shared_ptr<const LibraryDatabase> before = model.database();
        const QStringList filesBefore = files();

        ASSERT_TRUE(testing::finish(installedOffer(model)).finished);
        finishInstallation();
        EXPECT_EQ(model.status(), "libraryFailed"_copy);
        EXPECT_EQ(model.database(), before);
        EXPECT_FALSE(QFileInfo::exists(installedPath())) << "something was installed";
        EXPECT_TRUE(model.libraryOffer()) << "a failed installation cleared the offer";
        EXPECT_EQ(files(), filesBefore) << "the download was left behind";
        // Lifts the damage, so that the next case can fail only for its release id.
        m_site.clearAllFaults();
    }
}

// --- What runs beside an installation --------------------------------------------------

TEST_F(ReaderModelInstallTest, InstallationMayStartDuringACheckButNoCheckDuringAnInstallation)
{
    const QString file = writeUserPackage(newPackage());
    offerPackage(newPackage());
    auto gate = std::make_shared<Gate>(releaseTarget);
    // The wrapper must be set before the model starts, because the transport is built at that
    // moment.
    m_wrapUpdates = [gate](std::shared_ptr<UpdateTransport> inner) {
        return std::make_shared<GatedTransport>(std::move(inner), gate);
    };
    ReaderModel &model = startReadingBlog();

    // The check waits for the website release while the import runs.
    const auto check = testing::start(checked(model));
    // Only the gate shows that the check is really inside its request; without this wait the
    // import might run before it.
    ASSERT_TRUE(spinUntil([&] { return gate->waiting; }));
    ASSERT_TRUE(model.checking());
    import(file);
    EXPECT_EQ(model.status(), "libraryDone"_copy);
    EXPECT_EQ(model.database()->revision().releaseID, newRelease);
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return check->finished; }));
    EXPECT_FALSE(model.checking());
}

TEST_F(ReaderModelInstallTest, CheckAskedForDuringAnInstallationReturnsAtOnce)
{
    offerPackage(newPackage());
    // Holds the package download only. The check below asks for other targets and therefore
    // finishes, and the installation then stops at the gate.
    auto gate = std::make_shared<Gate>(packageTarget);
    m_wrapUpdates = [gate](std::shared_ptr<UpdateTransport> inner) {
        return std::make_shared<GatedTransport>(std::move(inner), gate);
    };
    ReaderModel &model = startReadingBlog();
    check();
    ASSERT_TRUE(model.libraryOffer());

    const auto install = testing::start(installedOffer(model));
    ASSERT_TRUE(spinUntil([&] { return gate->waiting; }));
    ASSERT_TRUE(model.installingLibrary());
    // Cleared so that the list below speaks for the second check alone. The held download does not
    // appear either, since it has not yet passed the gate to the website.
    m_site.clearRequests();
    const auto blocked = testing::start(checked(model));
    // No event loop runs between the start and this line, so the task can be finished only if the
    // check returned without waiting for anything.
    EXPECT_TRUE(blocked->finished) << "the check did not return at once";
    EXPECT_FALSE(model.checking());
    EXPECT_EQ(model.status(), "libraryProgress"_copy);
    EXPECT_TRUE(m_site.requestedTargets().isEmpty());

    // Neither does a second installation or an import start meanwhile.
    model.chooseLibrary();
    // The refusal shows in the panel itself: the model does not even ask for a file while it
    // installs.
    EXPECT_FALSE(m_panels->isOpen());

    gate->open();
    ASSERT_TRUE(spinUntil([&] { return install->finished; }));
    finishInstallation();
    EXPECT_EQ(model.status(), "libraryDone"_copy);
}

// --- Nothing to do ---------------------------------------------------------------------

TEST_F(ReaderModelInstallTest, WithoutOffersNothingIsInstalled)
{
    ReaderModel &model = startReadingBlog();
    const std::shared_ptr<const LibraryDatabase> before = model.database();
    // Drops whatever the start requested, so that the empty list at the end concerns the install
    // call alone.
    m_site.clearRequests();
    ASSERT_TRUE(testing::finish(installedOffer(model)).finished);
    EXPECT_FALSE(model.installingLibrary());
    EXPECT_EQ(model.status(), "checkIdle"_copy);
    EXPECT_EQ(model.database(), before);
    EXPECT_TRUE(m_site.requestedTargets().isEmpty());
}

TEST_F(ReaderModelInstallTest, ImportPanelTakesOnePackageAndCancellingChangesNothing)
{
    ReaderModel &model = startReadingBlog();
    const std::shared_ptr<const LibraryDatabase> before = model.database();
    int changes = 0;
    QObject::connect(&model, &ReaderModel::changed, &model, [&changes] { ++changes; });

    model.chooseLibrary();
    ASSERT_EQ(m_panels->openRequests.size(), 1);
    // The expected title is the English one because the reading state is in English, so a panel
    // titled in another language fails here.
    EXPECT_EQ(m_panels->openRequests.first(),
        (FilePanels::OpenRequest {Copy(Language::en)["importLibrary"_copy], {u"*.sqlite"_s}}));
    ASSERT_TRUE(m_panels->answer(std::nullopt));
    // Gives work that the cancelled panel might have started the time to finish, so that its
    // changes would be counted.
    settleWorkers();
    EXPECT_EQ(changes, 0) << "the cancelled panel changed the model";
    EXPECT_EQ(model.status(), "checkIdle"_copy);
    EXPECT_EQ(model.database(), before);
}

TEST_F(ReaderModelInstallTest, PanelClosingAfterTheModelIsGoneInstallsNothing)
{
    const QString file = writeUserPackage(newPackage());
    startReadingBlog().chooseLibrary();
    ASSERT_TRUE(m_panels->isOpen());
    // The fixture shares the panels with the model, so the open panel outlives it. The answer
    // below then arrives with no model left to install anything.
    m_model.reset();
    ASSERT_TRUE(m_panels->answer(QUrl::fromLocalFile(file)));
    // Without this wait the installed file could be missing merely because a worker had not
    // written it yet.
    settleWorkers();
    EXPECT_FALSE(QFileInfo::exists(installedPath()));
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace

} // namespace nvl::modeltest

#include "ReaderModelInstallTests.moc"
