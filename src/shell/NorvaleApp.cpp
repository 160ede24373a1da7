#include "shell/NorvaleApp.h"

#include "dashboard/data/DesktopDashboardResult.h"
#include "model/ReaderModel.h"
#include "platform/ui/DesktopFilePanels.h"
#include "platform/ui/DesktopUrlOpener.h"
#include "shell/ReaderWindow.h"
#include "shell/WindowPalette.h"
#include "website/WebsiteTransport.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace nvl {

QString NorvaleApp::supportDirectory(const BundleInfo &bundle)
{
    const QString identifier = bundle.identifier.isEmpty() ? Bundle::identifier() : bundle.identifier;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + identifier;
}

NorvaleApp::Services NorvaleApp::desktopServices(const QString &resourceDirectory, const BundleInfo &bundle)
{
    // Neither folder is touched here: the storage and the model create what they write.
    LibraryStorage storage {
        .directory = QUrl::fromLocalFile(supportDirectory(bundle)),
        .seed = QUrl::fromLocalFile(resourceDirectory + u"/Library.sqlite"_s),
    };
    return Services {
        .storage = std::move(storage),
        .updates = UpdateClient(std::make_shared<WebsiteTransport>()),
        .readerClient = ReaderCatalogClient(),
        .bundle = bundle,
        .skillTransport = std::make_shared<WebsiteTransport>(),
        .urlOpener = std::make_shared<DesktopUrlOpener>(),
        .filePanels = std::make_shared<DesktopFilePanels>(),
    };
}

MainReaderView::Pages NorvaleApp::desktopPages(
    std::shared_ptr<FilePanels> panels, UserDefaults &defaults, DesktopAudio &audio)
{
    return MainReaderView::Pages {
        .reading = [panels = std::move(panels), &defaults, &audio](
                       ReaderModel &model, Appearance &appearance, QWidget *parent) -> QWidget * {
            return new ReaderWorkspaceView(model, *panels, appearance, defaults, audio, parent);
        },
        // The data nodes over the network, and the stored copy when neither answers.
        .dashboard = [](std::stop_token stop) { return DesktopDashboardResult::load(stop); },
    };
}

namespace {

// The window's automatic update checks run on the model's clock unless the pages name one.
MainReaderView::Pages withClock(MainReaderView::Pages pages, Clock &clock)
{
    if (!pages.clock)
        pages.clock = &clock;
    return pages;
}

} // namespace

NorvaleApp::NorvaleApp(
    Services services, UserDefaults &defaults, DesktopAudio &audio, MainReaderView::Pages pages, bool skipOpening)
    : m_model(std::make_unique<ReaderModel>(std::move(services.storage), std::move(services.updates),
        std::move(services.readerClient), services.bundle, std::move(services.skillTransport),
        std::move(services.urlOpener), *services.clock, nullptr, SystemDescription::running(),
        std::move(services.filePanels)))
    , m_appearance(defaults)
{
    // Before the window exists, so that everything it opens starts in its colours.
    m_appearance.applyToApplication(&WindowPalette::palette);
    m_window = std::make_unique<ReaderWindow>(*m_model, m_appearance, audio, defaults, services.bundle,
        withClock(std::move(pages), *services.clock), skipOpening);
}

void NorvaleApp::closeViews()
{
    delete m_window->takeCentralWidget();
}

// The window and its views go before the model they observe.
NorvaleApp::~NorvaleApp()
{
    m_window.reset();
}

} // namespace nvl
