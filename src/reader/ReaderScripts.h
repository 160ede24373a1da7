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

// Injected into the reading world of every document before the page's own content:
// the web channel client and the one global the reader's scripts post through,
// window.__nvlBridge.post(body). Messages posted before the channel is up wait for it.
QString bridgeScript();

} // namespace nvl::ReaderScripts
