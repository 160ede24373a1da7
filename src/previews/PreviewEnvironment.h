#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QWidget;

namespace nvl {

class FilePanels;
class UrlOpener;

// The desktop services a preview surface calls: the save panel, the opener of outside
// addresses, the SVG rasteriser and the manual download. The program gives the desktop's
// own; tests give fakes. Shared by a surface, its full-screen window and the saves that
// outlive them.
struct PreviewEnvironment
{
    // PNG bytes drawn from SVG bytes; throws when it cannot.
    using PNGConversion = std::function<QCoro::Task<QByteArray>(QByteArray svg)>;
    // The verified bytes of a skill manual; throws when they cannot be had.
    using ManualDownload = std::function<QCoro::Task<QByteArray>(Url manual)>;

    std::shared_ptr<FilePanels> panels;
    std::shared_ptr<UrlOpener> opener;
    PNGConversion pngFromSVG;
    ManualDownload downloadManual;

    // The desktop's panels (window-modal over `parent`), its URL opener, the off-screen
    // SVG rasteriser and the website transport.
    static std::shared_ptr<PreviewEnvironment> desktop(QWidget *parent);
};

} // namespace nvl
