#include "previews/web/PreviewWebSite.h"
#include "reader/ReaderScheme.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace nvl::testing {

namespace {

FakeWebsite *sharedSite = nullptr;
PlainWebServer *sharedServer = nullptr;

} // namespace

FakeWebsite &previewSite()
{
    return *sharedSite;
}

PlainWebServer &previewServer()
{
    return *sharedServer;
}

} // namespace nvl::testing

// The main() of the preview web-view tests: the private scheme is registered before the
// QApplication exists (the web engine reads registrations once, when it starts), and
// every http and https request of the web engine goes to the plain loopback server as
// its proxy, which answers http://<any host>/<path> from the test site by path. The
// engine resolves no host names for a proxied request, so nothing reaches the network.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display and no web engine.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    QStandardPaths::setTestModeEnabled(true);
    nvl::ReaderScheme::registerScheme();
    // Web views in widgets share their GL context with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    // The server listens before the engine starts: the engine reads its switches from
    // this variable once, when the first profile is made, and ignores the application's
    // arguments when it is set.
    auto site = std::make_unique<nvl::testing::FakeWebsite>();
    auto server = std::make_unique<nvl::testing::PlainWebServer>(*site);
    nvl::testing::sharedSite = site.get();
    nvl::testing::sharedServer = server.get();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --proxy-server=" + server->proxyAddress());

    const int result = RUN_ALL_TESTS();
    server.reset();
    site.reset();
    return result;
}
