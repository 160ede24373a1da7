#pragma once

#include "support/FakeWebsite.h"
#include "support/PlainWebServer.h"

namespace nvl::testing {

// The site every preview web test reads, served over plain HTTP as the web engine's
// proxy: http://any.example/<path> reaches it by path. Made by the tests' main().
FakeWebsite &previewSite();
PlainWebServer &previewServer();

} // namespace nvl::testing
