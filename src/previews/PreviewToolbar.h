#pragma once

#include "previews/PreviewState.h"

#include <QString>

namespace nvl {

// Which controls of a preview surface's toolbar row show and which of them can be
// pressed, decided from the surface's state alone. The kind icon, the title and the
// space after it always show and are not listed.
struct PreviewToolbar
{
    // What the row is decided from.
    struct Input
    {
        bool web = false; // the surface's own destination is a web page (else a figure)
        PreviewState loadState = PreviewState::loading;
        bool expanded = false; // the surface fills the full-screen figure window
        bool hasClose = false; // a sheet or window that can be closed from the row
        bool canGoBack = false;
        double magnification = 1.0;
        bool hasSourceURL = false; // the own figure (not its upgrade) names its source page
        bool shownHasArticleURL = false; // the figure shown names its place in the article
        bool shownHasSVG = false; // the figure shown carries checked SVG bytes
        bool loadingOriginal = false;
        bool savingImage = false;

        bool operator==(const Input &) const = default;
    };

    struct Item
    {
        bool shown = false;
        bool enabled = false;

        bool operator==(const Item &) const = default;
    };

    static constexpr double minimumMagnification = 1.0;
    static constexpr double maximumMagnification = 4.0;
    static constexpr double magnificationStep = 0.25;

    Item back;
    Item reload;
    Item zoomOut;
    Item fit;
    Item zoomIn;
    Item fullScreen;
    Item viewOnline;
    Item figureInArticle;
    Item originalProgress; // the small spinner while the original image is fetched
    Item saveSVG;
    Item savePNG;
    Item done;

    bool operator==(const PreviewToolbar &) const = default;

    static PreviewToolbar decide(const Input &input);

    // The Fit button's label: the percentage truncated towards zero, then "%".
    static QString fitLabel(double magnification);
    // One press of Zoom in or Zoom out, kept within the limits.
    static double zoomedIn(double magnification);
    static double zoomedOut(double magnification);
};

} // namespace nvl
