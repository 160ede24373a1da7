#include "previews/PreviewToolbar.h"

#include <algorithm>

namespace nvl {

namespace {

PreviewToolbar::Item shownIf(bool shown, bool enabled)
{
    return {shown, shown && enabled};
}

} // namespace

PreviewToolbar PreviewToolbar::decide(const Input &input)
{
    PreviewToolbar row;
    const bool figure = !input.web;
    const bool ready = input.loadState == PreviewState::ready;

    row.back = shownIf(input.web, input.canGoBack);
    row.reload = shownIf(input.web, true);

    // The limits are compared exactly: the actions only ever produce the 13 quarter steps.
    row.zoomOut = shownIf(figure, ready && input.magnification != minimumMagnification);
    row.fit = shownIf(figure, ready);
    row.zoomIn = shownIf(figure, ready && input.magnification != maximumMagnification);
    row.fullScreen = shownIf(figure && !input.expanded, ready);
    row.viewOnline = shownIf(figure && input.hasSourceURL, true);
    row.figureInArticle = shownIf(figure && input.shownHasArticleURL, true);
    row.originalProgress = shownIf(figure && input.loadingOriginal, true);

    // In the sheet a figure is saved only when it belongs to an article; the full-screen
    // window saves whatever drawing it shows.
    const bool saves = figure && input.shownHasSVG && (input.expanded || input.shownHasArticleURL);
    row.saveSVG = shownIf(saves, ready && !input.savingImage);
    row.savePNG = row.saveSVG;

    row.done = shownIf(input.hasClose, true);
    return row;
}

QString PreviewToolbar::fitLabel(double magnification)
{
    const auto percent = static_cast<long long>(magnification * 100);
    return QString::number(percent) + u'%';
}

double PreviewToolbar::zoomedIn(double magnification)
{
    return std::min(magnification + magnificationStep, maximumMagnification);
}

double PreviewToolbar::zoomedOut(double magnification)
{
    return std::max(magnification - magnificationStep, minimumMagnification);
}

} // namespace nvl
