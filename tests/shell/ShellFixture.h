#pragma once

// The application composed as main() composes it, over the bundled seed library in a
// temporary support folder, the fake website in memory and a manual clock, with the
// window shown.

#include "audio/DesktopAudio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "model/ReaderModel.h"
#include "platform/Bundle.h"
#include "platform/ManualClock.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "shell/MainReaderView.h"
#include "shell/MenuCommands.h"
#include "shell/NorvaleApp.h"
#include "shell/ReaderWindow.h"
#include "support/BuildTree.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/GuiWindows.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedFilePanels.h"
#include "support/TaskOutcome.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace nvl::shelltest {

using namespace Qt::StringLiterals;

// Every notification posted while it lives, in order.
class PostedNotifications
{
public:
    PostedNotifications()
    {
        m_connection = QObject::connect(&NotificationHub::instance(), &NotificationHub::posted,
            [this](const QString &name, const QVariantMap &payload) {
                posts.append({name, payload});
            });
    }
    ~PostedNotifications() { QObject::disconnect(m_connection); }

    int count(const QString &name) const
    {
        return int(std::count_if(posts.begin(), posts.end(), [&](const auto &post) { return post.first == name; }));
    }

    QList<std::pair<QString, QVariantMap>> posts;

private:
    QMetaObject::Connection m_connection;
};

class ShellFixture : public ::testing::Test
{
protected:
    // The bundle information of the build's own Info.json.
    static BundleInfo buildBundle() { return Bundle::readInfo(Bundle::resourcePath(u"Info.json"_s)); }

    NorvaleApp::Services services(const BundleInfo &bundle)
    {
        auto transport = std::make_shared<testing::FakeTransport>(m_site, m_dir.path());
        return NorvaleApp::Services {
            .storage = storage(),
            .updates = UpdateClient(transport),
            .readerClient = ReaderCatalogClient(transport->readFunction()),
            .bundle = bundle,
            .skillTransport = transport,
            .urlOpener = std::make_shared<testing::RecordingUrlOpener>(),
            .filePanels = std::make_shared<testing::ScriptedFilePanels>(),
            .clock = &m_clock,
        };
    }

    LibraryStorage storage() const
    {
        return LibraryStorage {
            .directory = QUrl::fromLocalFile(m_dir.filePath(u"support"_s)),
            .seed = QUrl::fromLocalFile(nvl::testing::seedLibraryPath()),
        };
    }

    // Composes the application with the desktop's pages and shows its window, as
    // "norvale --skip-opening" does.
    NorvaleApp &start(const BundleInfo &bundle = buildBundle())
    {
        NorvaleApp::Services composed = services(bundle);
        MainReaderView::Pages pages = NorvaleApp::desktopPages(composed.filePanels, m_defaults, audio());
        return start(std::move(composed), std::move(pages));
    }

    // The same with other pages.
    NorvaleApp &start(const BundleInfo &bundle, MainReaderView::Pages pages)
    {
        return start(services(bundle), std::move(pages));
    }

    NorvaleApp &start(NorvaleApp::Services composed, MainReaderView::Pages pages)
    {
        // No window test reaches a network: the dashboard gets the fixture's snapshot.
        pages.dashboard = fakeDashboardLoader();
        m_app = std::make_unique<NorvaleApp>(std::move(composed), m_defaults, audio(), std::move(pages), m_skipOpening);
        m_app->window().show();
        EXPECT_TRUE(nvl::testing::waitForExposed(&m_app->window()));
        return *m_app;
    }

    // The dashboard's loader in window tests: m_dashboardDocument (valid-min unless a test
    // gives another before start()) from the Hong Kong node, at once.
    DesktopDashboardLoader fakeDashboardLoader() const
    {
        return [document = m_dashboardDocument](std::stop_token) -> QCoro::Task<DesktopDashboardResult> {
            const snapshots::SiteHosts hosts {assetWebsiteHost(), unionWebsiteHost(), websiteHost()};
            co_return DesktopDashboardResult {.snapshot = DesktopDashboardSnapshot::decode(document(hosts))};
        };
    }

    // Waits until the model has opened the entry it reopens at start.
    void waitForFirstEntry()
    {
        ASSERT_TRUE(testing::spinUntil([this] { return model().active().has_value() && !model().listing(); }))
            << "no entry was opened at start";
    }

    // Makes the window the active one, so that its shortcuts reach it.
    void activate() { ASSERT_TRUE(nvl::testing::activateWindow(window())); }

    void waitForListing()
    {
        ASSERT_TRUE(testing::spinUntil([this] { return !model().listing(); })) << "the listing never arrived";
    }

    // The audio service the window is composed with: the process's own, as main() has,
    // unless a test gives another before start().
    DesktopAudio &audio() const { return m_audioService ? *m_audioService : DesktopAudio::shared(); }

    ReaderModel &model() const { return m_app->model(); }
    ReaderWindow &window() const { return m_app->window(); }
    MainReaderView &view() const { return m_app->window().mainView(); }
    QAction *action(const QString &name) const { return window().commands().action(name); }

    // The top-level entries of a shelf in the model's language, as the library lists them.
    QList<Entry> shelfEntries(Shelf shelf) const
    {
        return model().database()->browse(model().language(), shelf, QString(), std::nullopt, false);
    }

    QTemporaryDir m_dir;
    testing::FakeWebsite m_site;
    ManualClock m_clock;
    UserDefaults m_defaults {m_dir.filePath(u"UserDefaults.json"_s)};
    DesktopAudio *m_audioService = nullptr;
    std::unique_ptr<NorvaleApp> m_app;
    // False starts with the opening video, as "norvale" without "--skip-opening" does.
    bool m_skipOpening = true;
    // The snapshot document the fake dashboard loader hands the window.
    std::function<QByteArray(const snapshots::SiteHosts &)> m_dashboardDocument
        = [](const snapshots::SiteHosts &hosts) { return snapshots::validMin(hosts); };
};

} // namespace nvl::shelltest
