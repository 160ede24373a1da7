/*
 * Fills the bundle of services with the desktop's implementations, so that preview code calls
 * panels, opener, rasteriser and download without knowing which ones it got.
 */
#include "previews/PreviewEnvironment.h"

#include "platform/ui/DesktopFilePanels.h"
#include "platform/ui/DesktopUrlOpener.h"
#include "reader/DesktopSVGExport.h"
#include "skills/SkillManual.h"

namespace nvl {

namespace {

// The exporter lives in this task's frame until its PNG is made.
QCoro::Task<QByteArray> rasterise(QByteArray svg)
{
    DesktopSVGExport exporter(std::move(svg));
    co_return co_await exporter.png();
}

} // namespace

std::shared_ptr<PreviewEnvironment> PreviewEnvironment::desktop(QWidget *parent)
{
    auto environment = std::make_shared<PreviewEnvironment>();
    environment->panels = std::make_shared<DesktopFilePanels>(parent);
    environment->opener = std::make_shared<DesktopUrlOpener>();
    // Taking the SVG by value lets the coroutine own its bytes even if the caller's are gone.
    environment->pngFromSVG = rasterise;
    environment->downloadManual = [](Url manual) { return SkillManual::download(std::move(manual)); };
    return environment;
}

} // namespace nvl
