/*
 * Supplies in-article find as two constant texts, a style sheet and a JavaScript function, tied
 * together by the highlight names and mark attributes that both spell out. A run compares the
 * normalised query with the one kept in window.__readerFind: a new query sends the text through
 * collect, fold and the pattern, an unchanged one steps through the kept matches. The chosen match
 * is scrolled to before the page is changed. For a new query the old marks then go, offsets are
 * rebased and hits painted; makeCurrent comes last because it needs the range or marks that paint
 * stores.
 */
#include "reader/ArticleFindStyle.h"

using namespace Qt::StringLiterals;

namespace nvl::ArticleFind {

// The names reader-find and reader-find-current, and the data attributes built from them, must
// stay the same as those in script(), or matches are found and counted but not coloured. The rules
// set colours only. That has to remain so: the script scrolls to the chosen match before it
// paints, relying on marks that change no geometry, and padding, a border or another font weight
// would shift the text after the scroll position was worked out. Setting both background and ink
// also replaces the browser's own colours for mark elements.
QString css()
{
    // The current-match rules follow the hit rules so that a mark carrying both
    // attributes shows the current colour.
    static const QString text = QStringLiteral(
        ":root { --find-ink: #382e06; --find-hit: #f7dc7c; --find-current: #f5a742; }\n"
        ":root[data-theme=dark] { --find-ink: #1e1601; --find-hit: #d6b752; --find-current: #ffb450; }\n"
        "::highlight(reader-find) { background-color: var(--find-hit); color: var(--find-ink); }\n"
        "mark[data-reader-find] { background-color: var(--find-hit); color: var(--find-ink); }\n"
        "::highlight(reader-find-current) { background-color: var(--find-current); color: var(--find-ink); }\n"
        "mark[data-reader-find-current] { background-color: var(--find-current); color: var(--find-ink); }");
    // Rule order settles overlaps for mark elements only, since both attribute selectors have
    // equal specificity. Between the two named highlights it is the priority that decides:
    // makeCurrent gives the current one priority 1, above the default 0 of the hits, so it wins
    // over the hit range covering the same text. The dark values win over the light ones because
    // the root selector with the theme attribute is more specific, and a theme switch recolours
    // existing matches without another script run.
    return text;
}

// The query and the page text must be folded alike, or a match across odd spacing is lost. Take
// "a", two spaces and "b": fold gives "a b" with starts 0, 1, 3 and ends 1, 3, 4. The query "a b"
// matches folded units 0 to 3, so the raw range runs from starts[0] = 0 to ends[2] = 4 and covers
// both spaces. If bold text begins after the first space, that range becomes two stretches of two
// characters each, one per text node. Pattern characters in the query are escaped, so "a.b" needs
// a real dot, and case is ignored.
QString script()
{
    // Runs synchronously and answers with its value: the web view's script call hands
    // back a plain value but never waits for a promise.
    //
    // Matches are computed only when the folded query changes, so stepping reuses them.
    // Text is matched in groups that never cross a block, after NFC and white-space
    // folding; an offset map turns a folded match back into the page's own text. Hidden,
    // non-prose and collapsed content is never searched. Without named custom highlights
    // the matches are painted by wrapping them in mark elements, split from the last
    // stretch to the first so that earlier offsets stay valid.
    static const QString text = uR"js((function (args) {
    'use strict';
    const hitName = 'reader-find';
    const currentName = 'reader-find-current';
    const maskedTags = new Set(['script', 'style', 'noscript', 'template', 'svg', 'math']);
    const highlights = typeof Highlight === 'function' && typeof CSS !== 'undefined' && CSS.highlights;

    const state = window.__readerFind || (window.__readerFind = { query: '', matches: [], index: -1 });

    function normalise(text) {
        return (typeof text === 'string' ? text : '').trim().normalize('NFC').replace(/\s+/g, ' ');
    }

    // Takes the marks of `matches` out of the page, their text staying in place, and
    // answers the elements that held them.
    function unwrap(matches) {
        if (highlights) {
            CSS.highlights.delete(hitName);
            CSS.highlights.delete(currentName);
        }
        const parents = new Set();
        for (const match of matches) {
            for (const mark of match.marks) {
                const parent = mark.parentNode;
                if (!parent)
                    continue;
                while (mark.firstChild)
                    parent.insertBefore(mark.firstChild, mark);
                parent.removeChild(mark);
                parents.add(parent);
            }
        }
        return parents;
    }

    // Where each stretch's text lies once `parents` are normalised: a text node that
    // follows other text nodes is merged into the first non-empty one of them. Read
    // before normalising (the siblings go), applied after.
    function rebase(matches, parents) {
        const moves = [];
        if (!parents.size)
            return moves;
        const normalised = function (node) {
            for (let ancestor = node.parentNode; ancestor; ancestor = ancestor.parentNode) {
                if (parents.has(ancestor))
                    return true;
            }
            return false;
        };
        for (const match of matches) {
            for (const stretch of match.stretches) {
                let head = stretch.node;
                let shift = 0;
                for (let sibling = head.previousSibling; sibling && sibling.nodeType === Node.TEXT_NODE;
                     sibling = sibling.previousSibling) {
                    shift += sibling.length;
                    if (sibling.length)
                        head = sibling;
                }
                if (head !== stretch.node && normalised(stretch.node))
                    moves.push({ stretch: stretch, head: head, shift: shift });
            }
        }
        return moves;
    }

    // Stretches of one match that now lie side by side in one text node become one.
    function joinStretches(match) {
        const joined = [];
        for (const stretch of match.stretches) {
            const last = joined[joined.length - 1];
            if (last && last.node === stretch.node && last.to === stretch.from)
                last.to = stretch.to;
            else
                joined.push(stretch);
        }
        match.stretches = joined;
    }

    // -- Searchable text: groups of parts that a match may span -----------------------

    function collect(root) {
        const groups = [];
        let parts = [];
        let length = 0;
        function close() {
            if (parts.length)
                groups.push({ parts: parts, text: parts.map(function (part) { return part.text; }).join('') });
            parts = [];
            length = 0;
        }
        function add(node, text) {
            parts.push({ node: node, text: text, start: length, end: length + text.length });
            length += text.length;
        }
        function visit(node) {
            if (node.nodeType === Node.TEXT_NODE) {
                if (node.data.length)
                    add(node, node.data);
                return;
            }
            if (node.nodeType !== Node.ELEMENT_NODE)
                return;
            const name = node.localName;
            if (maskedTags.has(name) || node.hasAttribute('hidden') || node.getAttribute('aria-hidden') === 'true')
                return;
            const style = getComputedStyle(node);
            const display = style.display;
            const visibility = style.visibility;
            if (display === 'none' || visibility === 'hidden' || visibility === 'collapse')
                return;
            if (name === 'br') {
                add(null, ' ');
                return;
            }
            const block = display !== 'inline' && display !== 'contents';
            if (block)
                close();
            if (name === 'details' && !node.open) {
                for (const child of node.children) {
                    if (child.localName === 'summary')
                        visit(child);
                }
            } else {
                for (let child = node.firstChild; child; child = child.nextSibling)
                    visit(child);
            }
            if (block)
                close();
        }
        visit(root);
        close();
        return groups;
    }

    // -- Folding: NFC, one space for every run of white space ---------------------------

    const unfoldedText = /(?! )\s| {2}/;
    let graphemes = null;

    // The text a group is matched in, and for every folded unit the raw range it came
    // from (none when the text needs no folding).
    function fold(text) {
        const composed = text.normalize('NFC') === text;
        if (composed && !unfoldedText.test(text))
            return { text: text, starts: null, ends: null };
        let pieces;
        if (composed) {
            pieces = [];
            const runs = /\s+|\S+/g;
            let run;
            while ((run = runs.exec(text)) !== null)
                pieces.push({ text: run[0], start: run.index });
        } else {
            graphemes = graphemes || new Intl.Segmenter(undefined, { granularity: 'grapheme' });
            pieces = Array.from(graphemes.segment(text),
                function (segment) { return { text: segment.segment, start: segment.index }; });
        }
        let folded = '';
        const starts = [];
        const ends = [];
        for (const piece of pieces) {
            const start = piece.start;
            const end = start + piece.text.length;
            if (/^\s+$/.test(piece.text)) {
                if (folded.endsWith(' ')) {
                    ends[ends.length - 1] = end;
                } else {
                    folded += ' ';
                    starts.push(start);
                    ends.push(end);
                }
                continue;
            }
            const normal = piece.text.normalize('NFC');
            folded += normal;
            for (let unit = 0; unit < normal.length; ++unit) {
                if (normal === piece.text) {
                    starts.push(start + unit);
                    ends.push(start + unit + 1);
                } else {
                    starts.push(start);
                    ends.push(end);
                }
            }
        }
        return { text: folded, starts: starts, ends: ends };
    }

    // -- Matches -------------------------------------------------------------------------

    function rangeOf(stretches, range) {
        const last = stretches[stretches.length - 1];
        range.setStart(stretches[0].node, stretches[0].from);
        range.setEnd(last.node, last.to);
        return range;
    }

    // One probe for every match: each live range on the page costs time in every later
    // change of the page's text, and painting changes it for every match.
    let probe = null;
    function hasBox(stretches) {
        probe = probe || document.createRange();
        return rangeOf(stretches, probe).getClientRects().length > 0;
    }

    function search(root, pattern, matches) {
        if (!root)
            return;
        for (const group of collect(root)) {
            const folded = fold(group.text);
            let candidate = 0;
            pattern.lastIndex = 0;
            let found;
            while ((found = pattern.exec(folded.text)) !== null) {
                const first = found.index;
                const last = first + found[0].length;
                if (last === first) {
                    pattern.lastIndex = first + 1;
                    continue;
                }
                const start = folded.starts ? folded.starts[first] : first;
                const end = folded.ends ? folded.ends[last - 1] : last;
                while (candidate < group.parts.length && group.parts[candidate].end <= start)
                    ++candidate;
                const stretches = [];
                for (let index = candidate; index < group.parts.length; ++index) {
                    const part = group.parts[index];
                    if (part.start >= end)
                        break;
                    if (!part.node)
                        continue;
                    const from = Math.max(start, part.start) - part.start;
                    const to = Math.min(end, part.end) - part.start;
                    if (to > from)
                        stretches.push({ node: part.node, from: from, to: to });
                }
                if (!stretches.length)
                    continue;
                if (!hasBox(stretches))
                    continue;
                matches.push({ range: null, stretches: stretches, marks: [] });
            }
        }
    }

    function paint(matches) {
        if (highlights) {
            const highlight = new Highlight();
            for (const match of matches) {
                match.range = rangeOf(match.stretches, document.createRange());
                highlight.add(match.range);
            }
            CSS.highlights.set(hitName, highlight);
            return;
        }
        // From the last stretch to the first, so that the offsets of earlier stretches
        // stay valid while text nodes are split.
        for (let index = matches.length - 1; index >= 0; --index) {
            const match = matches[index];
            for (let part = match.stretches.length - 1; part >= 0; --part) {
                const stretch = match.stretches[part];
                let node = stretch.node;
                if (stretch.to < node.length)
                    node.splitText(stretch.to);
                if (stretch.from > 0)
                    node = node.splitText(stretch.from);
                const mark = document.createElement('mark');
                mark.setAttribute('data-reader-find', '');
                node.parentNode.insertBefore(mark, node);
                mark.appendChild(node);
                match.marks.unshift(mark);
            }
        }
    }

    // Scrolls the page so that `match` shows: inside a wide table's wrapper, then with its
    // top at a quarter of the window. Called while the page's layout is current, so that
    // reading the match's place costs no layout of its own.
    function scrollTo(match) {
        let box;
        if (match.marks.length)
            box = match.marks[0].getBoundingClientRect();
        else if (highlights)
            box = (match.range || rangeOf(match.stretches, document.createRange())).getClientRects()[0];
        else
            box = rangeOf([match.stretches[0]], document.createRange()).getBoundingClientRect();
        if (!box)
            return;
        const element = match.marks.length ? match.marks[0] : match.stretches[0].node.parentElement;
        const wrapper = element ? element.closest('.table-scroll') : null;
        if (wrapper) {
            const frame = wrapper.getBoundingClientRect();
            if (box.left < frame.left)
                wrapper.scrollBy({ left: box.left - frame.left - 12, behavior: 'instant' });
            else if (box.right > frame.right)
                wrapper.scrollBy({ left: box.right - frame.right + 12, behavior: 'instant' });
        }
        window.scrollTo({ top: window.scrollY + box.top - 0.25 * window.innerHeight, behavior: 'instant' });
    }

    function makeCurrent(index) {
        const match = state.matches[index];
        if (highlights) {
            const current = new Highlight(match.range);
            current.priority = 1;
            CSS.highlights.set(currentName, current);
        } else {
            const previous = state.matches[state.index];
            if (previous) {
                for (const mark of previous.marks)
                    mark.removeAttribute('data-reader-find-current');
            }
            for (const mark of match.marks)
                mark.setAttribute('data-reader-find-current', '');
        }
        state.index = index;
    }

    // -- One run ---------------------------------------------------------------------------

    // Everything that reads the page's layout comes before everything that changes it:
    // the new matches are found on the page as it stands (the old marks are inline and
    // hold the same text) and the chosen one is scrolled to; then the old marks go, the
    // text they split is merged again with the new matches moved along, and the new marks
    // are painted. Marks change no geometry, so the page is laid out once, afterwards.
    const query = normalise(args.query);
    const changed = query !== state.query;
    let matches = state.matches;
    if (changed) {
        matches = [];
        if (query) {
            const pattern = new RegExp(query.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'), 'giu');
            search(document.querySelector('.prose'), pattern, matches);
            if (!matches.length) {
                for (const selector of ['.masthead h1', '.masthead .deck', '.masthead .eyebrow > span'])
                    search(document.querySelector(selector), pattern, matches);
            }
        }
    }
    const total = matches.length;
    let index = -1;
    if (total > 0) {
        if (changed || state.index === -1 || args.action === 0)
            index = 0;
        else
            index = (state.index + (args.action === 1 ? 1 : -1) + total) % total;
        scrollTo(matches[index]);
    }
    if (changed) {
        const parents = unwrap(state.matches);
        const moves = rebase(matches, parents);
        for (const parent of parents)
            parent.normalize();
        for (const move of moves) {
            move.stretch.node = move.head;
            move.stretch.from += move.shift;
            move.stretch.to += move.shift;
        }
        if (moves.length)
            matches.forEach(joinStretches);
        paint(matches);
        state.query = query;
        state.matches = matches;
        state.index = -1;
    }
    if (index >= 0)
        makeCurrent(index);
    return { total: total, index: state.index + 1 };
}))js"_s;
    // Stepping wraps by adding the total before the remainder: with 5 matches and index 0, action
    // 2 gives (0 - 1 + 5) % 5 = 4, answered as 5. In the fallback, new matches are found while old
    // marks still split the text, so their offsets must move when the nodes merge. If "abcdef" had
    // "cd" marked, a match on "de" lies at 1 to 2 in "cd" and 0 to 1 in "ef". Shifts of 2 and 4
    // make these 3 to 4 and 4 to 5 in the merged node, and joinStretches makes them one stretch, 3
    // to 5. rebase must run before normalize, which removes the siblings it measures.
    return text;
}

} // namespace nvl::ArticleFind
