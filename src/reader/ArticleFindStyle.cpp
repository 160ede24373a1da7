#include "reader/ArticleFindStyle.h"

namespace nvl::ArticleFind {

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
    return text;
}

} // namespace nvl::ArticleFind
