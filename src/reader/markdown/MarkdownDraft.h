#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "model/Copy.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace nvl {

// The open article converted to Markdown, carried to the editor sheet. Every draft has
// a fresh id, so every opening of the editor starts from the draft's own text.
struct MarkdownDraft
{
    QUuid id;
    QString title;
    QString text;

    // The entry's title, summary and the article's body as Markdown; for a book, a
    // numbered list of its chapters' links follows under the "chapters" heading.
    static MarkdownDraft make(const Entry &entry, const Article &article, const Copy &copy, const QList<Entry> &chapters);

    bool operator==(const MarkdownDraft &) const = default;
};

} // namespace nvl
