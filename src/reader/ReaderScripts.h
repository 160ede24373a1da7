#pragma once

#include <QJsonObject>
#include <QString>

namespace nvl::ReaderScripts {

// Every reader script is a JavaScript function expression of one argument, an object of
// named values, so a call is the script applied to a JSON literal: no value is ever
// spliced into script text.
QString call(const QString &script, const QJsonObject &arguments);

// Runs once per document after it loaded: restores the reading position, turns article
// images into "nvl://image/" preview links, takes over in-page fragment links, and
// reports the position (once now, then 110 ms after scrolling stops) and the reader's
// wheel direction through the bridge. Its arguments: token, resume, anchorID,
// anchorOffset, publicAnchors, localAnchors, previewTitle, and website (the website
// origin: image sources under it travel with their preview links).
QString pageScript();

// Applies text size, theme, paper and font to the root element and carries out a
// scroll to the top or a heading jump. Arguments: size, theme, paper, font, heading,
// scrollToTop, reduceMotion (a jump then lands at once instead of scrolling smoothly).
QString controlsScript();

// Injected into a script world of every document before the page's own content: the
// web channel client and the one global the world's scripts post through,
// window.__nvlBridge.post(body), handing each body to the channel object `objectName`.
// Messages posted before the channel is up wait for it.
QString bridgeScript(const QString &objectName);

// Draws one SVG document on a canvas whose longer side is `length` pixels and posts the
// outcome through window.__nvlBridge: {callID, value} with the Base64 text of the PNG, or
// {callID, error} with the error's message ("SVG" for a root that is not an SVG element,
// "SVG size" for a drawing without a positive size, the engine's message for a failed
// decode, draw or encode). Arguments: svg (the document's bytes as Base64), callID,
// length. Returns null at once; the outcome follows.
QString svgRasteriseScript();

} // namespace nvl::ReaderScripts
