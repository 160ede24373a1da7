#pragma once

#include "library/LibraryStorage.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FilePanels.h"
#include "platform/UrlOpener.h"
#include "platform/ui/Appearance.h"
#include "shell/MainReaderView.h"
#include "website/ReaderCatalogClient.h"
#include "website/UpdateClient.h"
#include "website/UpdateTransport.h"

#include <QString>
#include <memory>

namespace nvl {

class DesktopAudio;
class ReaderModel;
class ReaderWindow;
class UserDefaults;

// The application: the long-lived services, the one reader model over them and the
// window. main() builds it from desktopServices(); tests build it from fakes.
class NorvaleApp
{
public:
    // What the model is built from.
    struct Services
    {
        LibraryStorage storage;
        UpdateClient updates;
        ReaderCatalogClient readerClient;
        BundleInfo bundle;
        std::shared_ptr<UpdateTransport> skillTransport;
        std::shared_ptr<UrlOpener> urlOpener;
        std::shared_ptr<FilePanels> filePanels;
        Clock *clock = &Clock::system();
    };

    // The per-user support folder: the user's data folder ($XDG_DATA_HOME) followed by
    // the bundle identifier (the build's own when Info.json names none).
    static QString supportDirectory(const BundleInfo &bundle);

    // The desktop's services over the bundle in `resourceDirectory`: the seed library
    // there, the support folder, one website transport for the updates and one for the
    // skills, the reader feed's own reads, the desktop's URL opener and file panels.
    static Services desktopServices(const QString &resourceDirectory, const BundleInfo &bundle);

    // The window's pages: the reading route is the reading workspace, which saves its
    // Markdown through `panels`, keeps its settings in `defaults` and narrates through
    // `audio` (all must outlive the window).
    static MainReaderView::Pages desktopPages(
        std::shared_ptr<FilePanels> panels, UserDefaults &defaults, DesktopAudio &audio);

    // The appearance and the window's views keep their settings in `defaults`; the
    // window's views play and narrate through `audio`. Both must outlive the application.
    NorvaleApp(
        Services services, UserDefaults &defaults, DesktopAudio &audio, MainReaderView::Pages pages, bool skipOpening);
    ~NorvaleApp();
    Q_DISABLE_COPY_MOVE(NorvaleApp)

    // Ends the session once the event loop has returned: the window's views go, each
    // keeping what it reached (the reading place above all). The window itself, the
    // model and the services stay for the process's end.
    void closeViews();

    ReaderModel &model() const { return *m_model; }
    ReaderWindow &window() const { return *m_window; }
    Appearance &appearance() { return m_appearance; }

private:
    std::unique_ptr<ReaderModel> m_model;
    Appearance m_appearance;
    std::unique_ptr<ReaderWindow> m_window;
};

} // namespace nvl
