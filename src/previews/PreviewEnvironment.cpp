#include "previews/PreviewEnvironment.h"

#include "platform/ui/DesktopFilePanels.h"
#include "platform/ui/DesktopUrlOpener.h"
#include "skills/SkillManual.h"

#include <stdexcept>

namespace nvl {

namespace {

QCoro::Task<QByteArray> rasterise(QByteArray svg)
{
    Q_UNUSED(svg);
    throw std::runtime_error("no SVG rasteriser in this build");
    co_return QByteArray();
}

} // namespace

std::shared_ptr<PreviewEnvironment> PreviewEnvironment::desktop(QWidget *parent)
{
    auto environment = std::make_shared<PreviewEnvironment>();
    environment->panels = std::make_shared<DesktopFilePanels>(parent);
    environment->opener = std::make_shared<DesktopUrlOpener>();
    environment->pngFromSVG = rasterise;
    environment->downloadManual = [](Url manual) { return SkillManual::download(std::move(manual)); };
    return environment;
}

} // namespace nvl
