#include "shell/NorvaleMain.h"

#include "audio/DesktopAudio.h"
#include "dashboard/data/DesktopDashboardSnapshotStore.h"
#include "home/DesktopProfilePortrait.h"
#include "platform/Bundle.h"
#include "platform/QuitSignals.h"
#include "platform/UserDefaults.h"
#include "reader/ReaderScheme.h"
#include "shell/NorvaleApp.h"
#include "shell/ReaderWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

bool hasArgument(int argc, char **argv, const char *argument)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], argument) == 0)
            return true;
    }
    return false;
}

// The program reads its library, texts and style sheets from the bundle folder; without
// it there is nothing to show.
bool bundleIsPresent()
{
    const QString seed = Bundle::resourcePath(u"Library.sqlite"_s);
    if (!seed.isEmpty() && QFileInfo::exists(seed))
        return true;
    QTextStream(stderr) << "norvale: the application's resource folder or its bundled library was not found"
                        << " (looked in $NVL_RESOURCES, else share/norvale beside the program's folder)\n";
    return false;
}

// Loads fontconfig's configuration and font caches on a thread of its own while the
// application object starts (which sets up the window system and OpenGL, and touches no
// font), so that the window's first text finds them loaded. Joined before anything else
// can ask fontconfig.
class FontConfigurationPreload final
{
public:
    FontConfigurationPreload()
    {
        try {
            m_thread = std::thread([] { FcInit(); });
        } catch (const std::system_error &) {
            // No thread to spare: Qt's font database loads it at the first text.
        }
    }
    FontConfigurationPreload(const FontConfigurationPreload &) = delete;
    FontConfigurationPreload &operator=(const FontConfigurationPreload &) = delete;
    ~FontConfigurationPreload() { join(); }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// A quit writes the reading state and the audio's place (on aboutToQuit), the reading
// place the views reached (as they go) and the settings and the dashboard's stored copy
// still waiting for their writers; then the process ends at once. Taking the rest apart
// wrote nothing and held the ended process for seconds on a busy machine: the window's
// software OpenGL contexts, the web engine's threads and helper processes (which end
// with their parent), and work still running in the thread pools, such as a network
// request waiting out its deadline, which the application object's end waits for. The
// kernel frees all of it; the temporary files of work cut short are swept at the next
// start. Nothing of this process holds a later start.
[[noreturn]] void endProcessAfterQuit(NorvaleApp &norvale, UserDefaults &defaults, int status)
{
    norvale.closeViews();
    defaults.flush();
    DesktopDashboardSnapshotStore::standard().waitForDone();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int runNorvale(int argc, char **argv, const std::function<void(ReaderWindow &)> &shown)
{
    // Qt's FFmpeg media backend plays the H.264 clips the GStreamer one cannot here.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The web engine learns its custom schemes only before the application object exists.
    ReaderScheme::registerScheme();
    // Web views in widgets share their GL context with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    if (hasArgument(argc, argv, "--version")) {
        QCoreApplication core(argc, argv);
        if (!bundleIsPresent())
            return 1;
        const BundleInfo &bundle = Bundle::info();
        QTextStream(stdout) << ReaderWindow::titleFrom(bundle) << ' ' << bundle.version << " (" << bundle.build
                            << ")\n";
        return 0;
    }

    FontConfigurationPreload fonts;
    QApplication app(argc, argv);
    fonts.join();
    if (!bundleIsPresent())
        return 1;
    // SIGINT and SIGTERM quit the way the menu's Quit does: what a quit writes is written
    // and the exit code is 0.
    const QuitSignals quitSignals;
    // The landing page shows the author's portrait in its first paint: the picture is
    // read beside the composition of the window rather than in the middle of it.
    DesktopProfilePortrait::prefetch();
    const BundleInfo &bundle = Bundle::info();
    QGuiApplication::setDesktopFileName(bundle.identifier.isEmpty() ? Bundle::identifier() : bundle.identifier);

    // The process's user defaults and its one audio service (over those defaults, the
    // bundled music and the desktop's players and speech) are made here and handed down
    // to every view that reads or narrates.
    UserDefaults &defaults = UserDefaults::standard();
    DesktopAudio &audio = DesktopAudio::shared();
    NorvaleApp::Services services = NorvaleApp::desktopServices(Bundle::resourceDirectory(), bundle);
    MainReaderView::Pages pages = NorvaleApp::desktopPages(services.filePanels, defaults, audio);
    NorvaleApp norvale(
        std::move(services), defaults, audio, std::move(pages), app.arguments().contains(u"--skip-opening"_s));
    norvale.window().show();
    if (shown)
        shown(norvale.window());
    endProcessAfterQuit(norvale, defaults, QApplication::exec());
}

} // namespace nvl
