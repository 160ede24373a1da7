#include "reader/ReaderScripts.h"

#include "platform/Json.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace nvl::ReaderScripts {

QString call(const QString &script, const QJsonObject &arguments)
{
    // json::write refuses NaN and infinities instead of writing them as null, so a
    // bad number fails loudly here rather than reaching the page as something else.
    return u"("_s + script + u")("_s + QString::fromUtf8(json::write(arguments)) + u");"_s;
}

QString pageScript()
{
    return u"(function (args) { return null; })"_s;
}

QString controlsScript()
{
    // String(size) is the page's own number formatting: 18 gives "18", 18.5 "18.5".
    // A scroll to the top wins over a heading jump; both are used up by the caller.
    return uR"js((function (args) {
    'use strict';
    const root = document.documentElement;
    if (!root)
        return null;
    root.style.setProperty('--body-size', String(args.size) + 'px');
    root.setAttribute('data-theme', args.theme);
    root.setAttribute('data-paper', args.paper);
    root.setAttribute('data-font', args.font);
    if (args.scrollToTop) {
        window.scrollTo({ top: 0, left: 0, behavior: 'instant' });
    } else if (args.heading) {
        const target = document.getElementById(args.heading);
        if (target) {
            const reduce = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
            target.scrollIntoView({ behavior: reduce ? 'instant' : 'smooth', block: 'start' });
        }
    }
    return null;
}))js"_s;
}

namespace {

const QString &webChannelClient()
{
    // Qt's own client, compiled into the web channel library.
    static const QString source = [] {
        QFile file(u":/qtwebchannel/qwebchannel.js"_s);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

} // namespace

QString bridgeScript()
{
    // The queue is bounded: the page script posts once after load and then at most once
    // per 110 ms, so anything beyond a few dozen waiting messages is stale anyway.
    return webChannelClient() + uR"js(
(function () {
    'use strict';
    let waiting = [];
    let target = null;
    window.__nvlBridge = Object.freeze({
        post: function (body) {
            if (target) {
                target.post(body);
            } else if (waiting.length < 64) {
                waiting.push(body);
            }
        }
    });
    new QWebChannel(qt.webChannelTransport, function (channel) {
        target = channel.objects.readingPosition;
        const queued = waiting;
        waiting = [];
        for (const body of queued)
            target.post(body);
    });
})();
)js"_s;
}

} // namespace nvl::ReaderScripts
