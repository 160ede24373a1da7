#include "reader/markdown/MarkdownDraft.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

Entry makeEntry(Shelf shelf, const QString &path, const QString &title, const QString &parent = {})
{
    Entry entry;
    entry.key = RecordKey {Language::en, path};
    entry.shelf = shelf;
    entry.title = title;
    entry.summary = u"About "_s + title;
    entry.url = Url(u"https://norvale.example/en"_s + path);
    entry.parent = parent;
    return entry;
}

Article makeArticle()
{
    Article article;
    article.body = u"<p>Body with <img src=\"nvl-asset:1\"></p>"_s;
    article.titleAnchor = u"guide"_s;
    return article;
}

} // namespace

TEST(MarkdownDraft, ArticleWithoutChaptersIsTheConvertedArticle)
{
    const Entry entry = makeEntry(Shelf::journal, u"/journal/note/"_s, u"Note"_s);
    const MarkdownDraft draft = MarkdownDraft::make(entry, makeArticle(), Copy(Language::en), {});

    EXPECT_EQ(draft.title, u"Note"_s);
    EXPECT_EQ(draft.text,
        u"<a id=\"guide\"></a>\n\n# Note\n\nAbout Note\n\n"
        "Body with [Image preview](<https://norvale.example/en/journal/note/>)\n"_s);
}

TEST(MarkdownDraft, BookEndsWithItsNumberedChapterLinks)
{
    const Entry book = makeEntry(Shelf::books, u"/books/guide/"_s, u"Guide"_s);
    const QList<Entry> chapters = {
        makeEntry(Shelf::books, u"/books/guide/one/"_s, u"One *first*"_s, u"/books/guide/"_s),
        makeEntry(Shelf::books, u"/books/guide/two/"_s, u"Two"_s, u"/books/guide/"_s),
        makeEntry(Shelf::books, u"/books/guide/three/"_s, u"Three"_s, u"/books/guide/"_s),
    };
    const MarkdownDraft draft = MarkdownDraft::make(book, makeArticle(), Copy(Language::ja), chapters);

    EXPECT_EQ(draft.text,
        u"<a id=\"guide\"></a>\n\n# Guide\n\nAbout Guide\n\n"
        "Body with [画像プレビュー](<https://norvale.example/en/books/guide/>)\n"
        "\n## 目次\n\n"
        "1. [One \\*first\\*](<https://norvale.example/en/books/guide/one/>)\n"
        "2. [Two](<https://norvale.example/en/books/guide/two/>)\n"
        "3. [Three](<https://norvale.example/en/books/guide/three/>)\n"_s);
}

TEST(MarkdownDraft, EveryDraftHasAFreshIdentity)
{
    const Entry entry = makeEntry(Shelf::journal, u"/journal/note/"_s, u"Note"_s);
    const MarkdownDraft first = MarkdownDraft::make(entry, makeArticle(), Copy(Language::en), {});
    const MarkdownDraft second = MarkdownDraft::make(entry, makeArticle(), Copy(Language::en), {});

    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.text, second.text);
}
