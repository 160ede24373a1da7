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
    // Every step keeps to the page as served: no style is injected and nothing is
    // loaded; only links, a tabindex and the scroll position change.
    return uR"js((function (args) {
    'use strict';
    if (window.__nvlProgress)
        return null;

    const root = document.scrollingElement || document.documentElement;
    // Read at each use: a text size applied later changes the range.
    const scrollRange = () => Math.max(0, root.scrollHeight - root.clientHeight);
    const scrollTo = (top) => window.scrollTo({ top: top, left: 0, behavior: 'instant' });
    const post = (body) => window.__nvlBridge.post(body);

    const publicIDs = new Set(args.publicAnchors);
    const headings = [];
    for (const id of args.localAnchors) {
        const element = document.getElementById(id);
        if (element)
            headings.push({ id: id, element: element, isPublic: publicIDs.has(id) });
    }
    const publicHeadings = headings.filter((heading) => heading.isPublic);

    // A section counts as reached once its heading is within 36 px of the top. The
    // heading shown is the one a jump went to for as long as the page stays where the
    // jump put it, else the section reached.
    function publish() {
        let visible = null;
        let current = null;
        let currentTop = 0;
        for (const heading of headings) {
            const top = heading.element.getBoundingClientRect().top;
            if (top > 36)
                continue;
            visible = heading;
            if (heading.isPublic) {
                current = heading;
                currentTop = top;
            }
        }
        const range = scrollRange();
        const jumped = window.__nvlJump && document.getElementById(window.__nvlJump) ? window.__nvlJump : null;
        post({
            token: args.token,
            fraction: range > 0 ? root.scrollTop / range : 0,
            shareSection: visible && visible.isPublic ? visible.id : '',
            section: current ? current.id : '',
            offset: current ? Math.max(0, -currentTop) : 0,
            heading: jumped || (visible ? visible.id : ''),
        });
    }

    // A jump holds until the reader moves the page: when the page is laid out anew at
    // another width (the contents column closing after the jump), the heading is put
    // back at the top.
    window.__nvlJump = null;
    const release = (event) => {
        if (event.isTrusted)
            window.__nvlJump = null;
    };
    for (const type of ['wheel', 'keydown', 'mousedown', 'touchstart'])
        window.addEventListener(type, release, { passive: true, capture: true });
    let laidOutWidth = root.clientWidth;
    window.addEventListener('resize', () => {
        if (root.clientWidth === laidOutWidth)
            return;
        laidOutWidth = root.clientWidth;
        const target = window.__nvlJump ? document.getElementById(window.__nvlJump) : null;
        if (target)
            target.scrollIntoView({ behavior: 'instant', block: 'start' });
    });

    window.__nvlProgress = true;

    // Image preview links. A cut that would split a surrogate pair drops its first half:
    // a lone half cannot be written as UTF-8, and encoding it would stop this script.
    const digestPattern = /^[a-f0-9]{64}$/;
    const viewerPage = /\/viewer(?:-[a-z-]+)?\.html(?:[?#]|$)/i;
    const imageFile = /\.(?:svg|png|jpe?g|webp|gif|avif)(?:[?#]|$)/i;
    const websiteRoot = args.website + '/';
    const assetPrefix = 'nvl://asset/';
    function cutTitle(text) {
        if (text.length <= 200)
            return text;
        const last = text.charCodeAt(199);
        return text.slice(0, last >= 0xd800 && last <= 0xdbff ? 199 : 200);
    }
    for (const image of Array.from(document.querySelectorAll('img'))) {
        const src = image.getAttribute('src') || '';
        if (!src.startsWith(assetPrefix))
            continue;
        const digest = src.slice(assetPrefix.length);
        if (!digestPattern.test(digest))
            continue;
        const title = cutTitle((image.getAttribute('alt') || '').trim() || args.previewTitle);
        let link = 'nvl://image/' + digest + '?title=' + encodeURIComponent(title);
        const figure = image.getAttribute('data-nvl-figure');
        if (figure)
            link += '&figure=' + encodeURIComponent(figure);
        const svg = image.getAttribute('data-nvl-svg');
        if (svg !== null && digestPattern.test(svg))
            link += '&svg=' + svg;
        const enclosing = image.closest('a');
        const viewer = image.getAttribute('data-nvl-viewer');
        const source = viewer ? viewer : enclosing ? enclosing.href : '';
        let anchor = enclosing;
        if (anchor) {
            // Only a link that shows this one picture may become its preview; any other
            // link keeps its own target.
            const target = anchor.href;
            if (anchor.querySelectorAll('img').length !== 1 || !(viewerPage.test(target) || imageFile.test(target)))
                continue;
        } else {
            anchor = document.createElement('a');
            image.replaceWith(anchor);
            anchor.appendChild(image);
        }
        if (source.startsWith(websiteRoot))
            link += '&source=' + encodeURIComponent(source);
        anchor.setAttribute('href', link);
        anchor.classList.add('reader-image');
        anchor.setAttribute('aria-label', args.previewTitle + ' \u00b7 ' + title);
    }

    // In-page links move the page here, at once, and leave the address alone.
    for (const link of Array.from(document.querySelectorAll('a[href^="#"]'))) {
        link.addEventListener('click', (event) => {
            let id;
            try {
                id = decodeURIComponent((link.getAttribute('href') || '').slice(1));
            } catch (error) {
                return;
            }
            const target = document.getElementById(id);
            if (!target)
                return;
            event.preventDefault();
            target.scrollIntoView({ behavior: 'instant', block: 'start' });
            if (!target.hasAttribute('tabindex'))
                target.setAttribute('tabindex', '-1');
            target.focus({ preventScroll: true });
        });
    }

    // The saved offset never carries the view past 40 px above the next public heading.
    const anchorElement = publicIDs.has(args.anchorID) ? document.getElementById(args.anchorID) : null;
    if (anchorElement) {
        const offset = root.scrollTop;
        const top = anchorElement.getBoundingClientRect().top;
        const index = publicHeadings.findIndex((heading) => heading.element === anchorElement);
        const next = index >= 0 && index + 1 < publicHeadings.length ? publicHeadings[index + 1] : null;
        const limit = next ? next.element.getBoundingClientRect().top - top : scrollRange() - offset - top;
        scrollTo(offset + top + Math.min(args.anchorOffset, Math.max(0, limit - 40)));
    } else if (args.resume > 0) {
        scrollTo(scrollRange() * args.resume);
    }

    publish();

    // Scroll direction from the reader's own wheel: a burst is a run of events in one
    // direction at most 180 ms apart.
    let lastDirection = 0;
    let travel = 0;
    let lastTime = -Infinity;
    window.addEventListener('wheel', (event) => {
        if (!event.isTrusted || event.ctrlKey || Math.abs(event.deltaX) >= Math.abs(event.deltaY))
            return;
        const unit = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 16
            : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? root.clientHeight : 1;
        const delta = event.deltaY * unit;
        const direction = Math.sign(delta);
        const now = event.timeStamp;
        if (direction !== lastDirection || now - lastTime > 180)
            travel = 0;
        lastTime = now;
        lastDirection = direction;
        travel += Math.abs(delta);
        const offset = root.scrollTop;
        const range = scrollRange();
        const hide = direction > 0 && range >= 60 && offset < range - 1 && offset + delta >= 60 && travel >= 40;
        const reveal = direction < 0 && (offset <= 8 || travel >= 18);
        if (hide || reveal) {
            travel = 0;
            post({ token: args.token, direction: direction });
        }
    }, { passive: true });

    // One report once scrolling has paused for 110 ms, never one per scroll event. Timers
    // never fire in this world while the page's own scripts are off; an animation of an
    // element outside the document ends on the document's clock instead.
    const clock = document.createElement('span');
    let pending = null;
    window.addEventListener('scroll', () => {
        if (pending)
            pending.cancel();
        pending = clock.animate([], { duration: 110 });
        pending.addEventListener('finish', publish);
    }, { passive: true });
    return null;
}))js"_s;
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
    // The held width is the view's, scroll bar included; the text keeps the width the
    // body had beside that bar, so it does not flow anew as the view widens.
    if (typeof args.heldWidth === 'number') {
        const bar = Math.max(0, window.innerWidth - root.clientWidth);
        root.style.setProperty('--held-width', String(Math.max(0, args.heldWidth - bar)) + 'px');
    } else {
        root.style.removeProperty('--held-width');
    }
    if (args.scrollToTop) {
        window.__nvlJump = null;
        window.scrollTo({ top: 0, left: 0, behavior: 'instant' });
    } else if (args.heading) {
        const target = document.getElementById(args.heading);
        if (target) {
            // The page script keeps the heading at the top while the page is laid out
            // anew, until the reader moves the page.
            window.__nvlJump = args.heading;
            // The engine's own media query does not know the reader's preference.
            const reduce = args.reduceMotion || window.matchMedia('(prefers-reduced-motion: reduce)').matches;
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

QString bridgeScript(const QString &objectName)
{
    // The queue is bounded: the reader's page script posts once after load and then at
    // most once per 110 ms, and the SVG export posts once, so anything beyond a few dozen
    // waiting messages is stale anyway.
    const QString connect = uR"js(function (args) {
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
        target = channel.objects[args.objectName];
        const queued = waiting;
        waiting = [];
        for (const body of queued)
            target.post(body);
    });
    return null;
})js"_s;
    // The semicolon keeps the call from reading as an argument list of the client's last line.
    return webChannelClient() + u"\n;"_s + call(connect, QJsonObject {{u"objectName"_s, objectName}});
}

QString svgRasteriseScript()
{
    // Only the drawing's own size decides the canvas: the page around it has no layout to
    // speak of. Nothing paints a background, so transparent parts stay transparent.
    return uR"js((function (args) {
    'use strict';
    const svgNamespace = 'http://www.w3.org/2000/svg';

    // A written length counts when it is absolute, finite and positive.
    function usable(root, name) {
        if (!root.hasAttribute(name))
            return false;
        const length = root[name].baseVal;
        return length.unitType !== SVGLength.SVG_LENGTHTYPE_PERCENTAGE && Number.isFinite(length.value)
            && length.value > 0;
    }

    async function rasterise(svg) {
        const bytes = Uint8Array.from(atob(svg), (character) => character.charCodeAt(0));
        const text = new TextDecoder().decode(bytes);
        const root = new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
        if (!root || root.localName !== 'svg' || root.namespaceURI !== svgNamespace)
            throw new Error('SVG');
        // An absent view box reads as an empty rectangle.
        const box = root.viewBox.baseVal;

        const image = document.createElement('img');
        image.src = 'data:image/svg+xml;base64,' + svg;
        await image.decode();

        const sized = usable(root, 'width') && usable(root, 'height');
        const width = sized ? root.width.baseVal.value : (box && box.width ? box.width : image.naturalWidth);
        const height = sized ? root.height.baseVal.value : (box && box.height ? box.height : image.naturalHeight);
        if (!(width > 0 && height > 0))
            throw new Error('SVG size');

        const scale = args.length / Math.max(width, height);
        const canvas = document.createElement('canvas');
        canvas.width = Math.max(1, Math.round(width * scale));
        canvas.height = Math.max(1, Math.round(height * scale));
        canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
        const encoded = canvas.toDataURL('image/png');
        return encoded.slice(encoded.indexOf(',') + 1);
    }

    // The call itself returns at once (the engine would not wait for a promise); the
    // outcome travels back through the bridge under the call's id.
    const post = (body) => window.__nvlBridge.post(body);
    rasterise(args.svg).then(
        (value) => post({ callID: args.callID, value: value }),
        (error) => post({
            callID: args.callID,
            error: error && typeof error.message === 'string' ? error.message : String(error),
        }));
    return null;
}))js"_s;
}

} // namespace nvl::ReaderScripts
