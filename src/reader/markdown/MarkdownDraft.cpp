#include "reader/markdown/MarkdownDraft.h"

#include "reader/markdown/ArticleMarkdown.h"

#include <QStringList>

namespace nvl {

MarkdownDraft MarkdownDraft::make(
    const Entry &entry, const Article &article, const Copy &copy, const QList<Entry> &chapters)
{
    MarkdownDraft draft;
    draft.id = QUuid::createUuid();
    draft.title = entry.title;
    const ArticleMarkdown markdown(entry.url.url(), copy["imagePreview"_copy]);
    draft.text = markdown.render(entry.title, entry.summary, article.body, article.titleAnchor);
    if (chapters.isEmpty())
        return draft;

    QStringList lines;
    lines.reserve(chapters.size());
    for (qsizetype index = 0; index < chapters.size(); ++index) {
        const Entry &chapter = chapters.at(index);
        lines.append(
            QString::number(index + 1) + QStringLiteral(". ") + markdown.link(chapter.title, chapter.url.url()));
    }
    draft.text += QStringLiteral("\n## ") + copy["chapters"_copy] + QStringLiteral("\n\n") + lines.join(u'\n') + u'\n';
    return draft;
}

} // namespace nvl
