#include "library/Site.h"
#include "platform/Bundle.h"
#include "reader/ArticleFindStyle.h"
#include "reader/ReaderDocument.h"
#include "support/BuildTree.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

Url siteURL(const QString &path)
{
    return Url(u"https://"_s + websiteHost() + path);
}

Entry makeEntry(Language language, const QString &path)
{
    Entry entry;
    entry.key = RecordKey {language, path};
    entry.shelf = Shelf::journal;
    entry.title = u"Small things"_s;
    entry.url = siteURL(u"/"_s + raw(language) + path);
    return entry;
}

Entry chapter(Language language, const QString &path, const QString &title)
{
    Entry entry = makeEntry(language, path);
    entry.shelf = Shelf::books;
    entry.title = title;
    entry.parent = u"/books/guide/"_s;
    return entry;
}

ReaderDocument makeDocument(Language reading = Language::en, Language interface = Language::en)
{
    ReaderDocument document;
    document.entry = makeEntry(reading, u"/journal/small-things/"_s);
    document.article.body = u"<p>Body.</p>"_s;
    document.copy = Copy(interface);
    return document;
}

QString readFixture(const QString &name)
{
    QFile file(nvl::testing::testSourceDirectory() + QStringLiteral("/reader/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << name.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The part of the page between `start` and the next `end`, or a null string.
QString between(const QString &page, const QString &start, const QString &end)
{
    const qsizetype from = page.indexOf(start);
    if (from < 0) {
        return {};
    }
    const qsizetype to = page.indexOf(end, from + start.size());
    return to < 0 ? QString() : page.mid(from, to + end.size() - from);
}

const QString hostile = u"Tom's \"best\" <script>alert('x')</script> & co"_s;
const QString hostileEscaped = u"Tom's &quot;best&quot; &lt;script&gt;alert('x')&lt;/script&gt; &amp; co"_s;

} // namespace

TEST(ReaderDocument, SmallArticleMatchesGoldenPage)
{
    ReaderDocument document;
    document.entry = makeEntry(Language::zh, u"/journal/small-things/"_s);
    document.entry.title = u"小事情"_s;
    document.entry.summary = u"关于注意力"_s;
    document.entry.date = u"2026-03-03"_s;
    document.article.body = u"<h2 id=\"first\">第一节</h2><p>第一段。<img src=\"nvl://asset/00\"></p>"_s;
    document.article.headings = {Heading {u"first"_s, u"第一节"_s, 2, true}};
    document.article.titleAnchor = u"small-things"_s;
    document.article.details.version = u"2"_s;
    document.copy = Copy(Language::en);

    QString expected = readFixture(u"small-article.html"_s);
    expected.replace(u"{host}"_s, websiteHost());
    expected.replace(u"{readerCss}"_s, ReaderDocument::css());
    expected.replace(u"{findCss}"_s, ArticleFind::css());

    EXPECT_EQ(document.html(18).toStdString(), expected.toStdString());
}

TEST(ReaderDocument, StyleSheetIsTheBundledReaderCss)
{
    QFile file(Bundle::resourcePath(u"Reader.css"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "Reader.css is not in the bundle";
    const QString bundled = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(bundled.isEmpty());
    EXPECT_EQ(ReaderDocument::css(), bundled);

    // Reader rules first, find rules next, the size rule last: later rules win.
    const QString page = makeDocument().html(18);
    const QString style = between(page, u"<style>"_s, u"</style>"_s);
    EXPECT_EQ(style, u"<style>"_s + bundled + u' ' + ArticleFind::css() + u" :root { --body-size:18.0px; }</style>"_s);
}

TEST(ReaderDocument, FindRulesCoverBothThemesAndPaintCurrentAfterHits)
{
    const QString css = ArticleFind::css();
    for (const QString &part : {u":root[data-theme=dark]"_s, u"#382e06"_s, u"#f7dc7c"_s, u"#f5a742"_s, u"#1e1601"_s,
             u"#d6b752"_s, u"#ffb450"_s}) {
        EXPECT_TRUE(css.contains(part)) << part.toStdString();
    }
    EXPECT_LT(css.indexOf(u"::highlight(reader-find)"_s), css.indexOf(u"::highlight(reader-find-current)"_s));
    EXPECT_LT(css.indexOf(u"mark[data-reader-find]"_s), css.indexOf(u"mark[data-reader-find-current]"_s));
}

TEST(ReaderDocument, ContentSecurityPolicyAdmitsOnlyPrivateImagesAndInlineStyle)
{
    const QStringList lines = makeDocument().html(18).split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[3].toStdString(),
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src nvl:; style-src "
        "'unsafe-inline'; base-uri 'none'; form-action 'none'\">");
    EXPECT_FALSE(makeDocument().html(18).contains(u"<script"_s));
}

TEST(ReaderDocument, EscapeReplacesFourCharactersAmpersandFirst)
{
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        {u"a & b"_s, u"a &amp; b"_s},
        {u"&amp;"_s, u"&amp;amp;"_s},
        {u"<b>"_s, u"&lt;b&gt;"_s},
        {u"say \"hi\""_s, u"say &quot;hi&quot;"_s},
        {u"it's"_s, u"it's"_s},
        {u"&lt;\""_s, u"&amp;lt;&quot;"_s},
        {u"中文 · ok"_s, u"中文 · ok"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(ReaderDocument::escape(c.input).toStdString(), c.expected.toStdString());
    }
}

TEST(ReaderDocument, HostileTextsAreEscapedWherePlaced)
{
    const struct
    {
        const char *field;
        void (*apply)(ReaderDocument &);
        QString expected; // the escaped value in its place
    } cases[] = {
        {"title", [](ReaderDocument &d) { d.entry.title = hostile; }, u"<title>"_s + hostileEscaped + u"</title>"_s},
        {"title in h1", [](ReaderDocument &d) { d.entry.title = hostile; }, u"<h1>"_s + hostileEscaped + u"</h1>"_s},
        {"summary", [](ReaderDocument &d) { d.entry.summary = hostile; },
            u"<p class=\"deck\">"_s + hostileEscaped + u"</p>"_s},
        {"category", [](ReaderDocument &d) { d.entry.category = hostile; },
            u"<div class=\"eyebrow\"><span>"_s + hostileEscaped + u"</span>"_s},
        {"date", [](ReaderDocument &d) { d.entry.date = hostile; }, u"<time>"_s + hostileEscaped + u"</time>"_s},
        {"version", [](ReaderDocument &d) { d.article.details.version = hostile; },
            u"</span><span>"_s + hostileEscaped + u"</span></div>"_s},
        {"title anchor", [](ReaderDocument &d) { d.article.titleAnchor = hostile; },
            u"<h1 id=\""_s + hostileEscaped + u"\">"_s},
        {"paper", [](ReaderDocument &d) { d.paper = hostile; }, u" data-paper=\""_s + hostileEscaped + u"\" "_s},
        {"font", [](ReaderDocument &d) { d.fontFamily = hostile; }, u" data-font=\""_s + hostileEscaped + u"\">\n"_s},
        {"chapter title",
            [](ReaderDocument &d) { d.chapters = {chapter(Language::en, u"/books/guide/one/"_s, hostile)}; },
            u"\">"_s + hostileEscaped + u"</a></li>"_s},
        {"chapter url",
            [](ReaderDocument &d) {
                Entry one = chapter(Language::en, u"/books/guide/one/"_s, u"One"_s);
                one.url = Url(u"https://"_s + websiteHost() + u"/en/a?x=1&y=\"2\"<b>"_s);
                d.chapters = {one};
            },
            u"href=\"https://"_s + websiteHost() + u"/en/a?x=1&amp;y=&quot;2&quot;&lt;b&gt;\">"_s},
        {"entry url in the language note",
            [](ReaderDocument &d) {
                d.copy = Copy(Language::ja);
                d.entry.url = Url(u"https://"_s + websiteHost() + u"/en/a?x=1&y=\"2\""_s);
            },
            u"<a href=\"https://"_s + websiteHost() + u"/en/a?x=1&amp;y=&quot;2&quot;\">"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ReaderDocument document = makeDocument();
        c.apply(document);
        const QString page = document.html(18);
        EXPECT_TRUE(page.contains(c.expected)) << "expected " << c.expected.toStdString() << "\nin\n"
                                               << page.toStdString();
        EXPECT_FALSE(page.contains(u"<script>"_s)) << page.toStdString();
    }
}

TEST(ReaderDocument, HeadingTitlesAreNotWrittenOutsideTheBody)
{
    ReaderDocument document = makeDocument();
    document.article.headings = {Heading {u"h"_s, hostile, 2, true}};
    const QString page = document.html(18);
    EXPECT_FALSE(page.contains(u"<script>"_s));
    EXPECT_FALSE(page.contains(hostileEscaped));
}

TEST(ReaderDocument, BodyIsInsertedUnchanged)
{
    ReaderDocument document = makeDocument();
    document.article.body = u"<p title=\"a &amp; b\">Tom's <em>&lt;tag&gt;</em></p>"_s;
    EXPECT_TRUE(document.html(18).contains(
        u"<article class=\"prose\"><p title=\"a &amp; b\">Tom's <em>&lt;tag&gt;</em></p></article>\n"_s));
}

TEST(ReaderDocument, EyebrowShowsCategoryElseShelfText)
{
    ReaderDocument document = makeDocument(Language::en, Language::ja);
    EXPECT_TRUE(document.html(18).contains(
        u"<div class=\"eyebrow\"><span>"_s + Copy(Language::ja)[CopyKey(u"journal"_s)] + u"</span></div>"_s));
    EXPECT_NE(Copy(Language::ja)[CopyKey(u"journal"_s)], u"journal"_s) << "the shelf text must come from the table";
    document.entry.category = u"Essays"_s;
    EXPECT_TRUE(document.html(18).contains(u"<div class=\"eyebrow\"><span>Essays</span></div>"_s));
}

TEST(ReaderDocument, DeckOnlyForSummaryThatDiffersFromTitle)
{
    const struct
    {
        QString summary;
        bool deck;
    } cases[] = {
        {u""_s, false},
        {u"Small things"_s, false},
        {u"About attention"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        ReaderDocument document = makeDocument();
        document.entry.summary = c.summary;
        const QString page = document.html(18);
        EXPECT_EQ(page.contains(u"class=\"deck\""_s), c.deck);
        if (!c.deck) {
            EXPECT_TRUE(page.contains(u"<h1>Small things</h1></header>"_s));
        }
    }
}

TEST(ReaderDocument, ReadingLanguageNoteFollowsLanguagesAndLinksToThePublishedPage)
{
    const QString path = u"/journal/small-things/"_s;
    const struct
    {
        const char *name;
        Language entryLanguage;
        std::optional<Language> readingLocale;
        Language interface;
        bool withOriginal;
        QString htmlLang; // null: no note
        QString noteLang;
        QString label;
        QString href;
    } cases[] = {
        {"same language", Language::en, std::nullopt, Language::en, true, u"en"_s, {}, {}, {}},
        {"reading locale equals the interface", Language::ja, Language::en, Language::en, false, u"en"_s, {}, {}, {}},
        {"other language, no published page", Language::zh, std::nullopt, Language::en, false, u"zh-CN"_s, u"en"_s,
            u"简体中文"_s, u"https://"_s + websiteHost() + u"/zh"_s + path},
        {"other language, published page", Language::zh, std::nullopt, Language::ko, true, u"zh-CN"_s, u"ko"_s,
            u"简体中文"_s, u"https://"_s + websiteHost() + u"/zh/journal/published/"_s},
        {"Chinese interface", Language::th, std::nullopt, Language::zh, false, u"th"_s, u"zh-CN"_s, label(Language::th),
            u"https://"_s + websiteHost() + u"/th"_s + path},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderDocument document = makeDocument(c.entryLanguage, c.interface);
        document.article.details.readingLocale = c.readingLocale;
        if (c.withOriginal) {
            document.article.details.originalURL = siteURL(u"/"_s + raw(c.entryLanguage) + u"/journal/published/"_s);
            ASSERT_TRUE(document.article.details.original(document.entry).has_value()) << "fixture: page not valid";
        }
        const QString page = document.html(18);
        EXPECT_TRUE(page.contains(u"<html lang=\""_s + c.htmlLang + u"\" "_s)) << page.toStdString();
        const QString note = between(page, u"<p class=\"reading-original\""_s, u"</p>"_s);
        if (c.noteLang.isNull()) {
            EXPECT_TRUE(note.isNull()) << note.toStdString();
            EXPECT_TRUE(page.contains(u"</header>\n<article class=\"prose\">"_s));
            continue;
        }
        const Copy copy(c.interface);
        const QString expected = u"<p class=\"reading-original\" lang=\""_s + c.noteLang + u"\">"_s
            + copy["actualReadingLanguage"_copy] + u" ·\n"_s + c.label + u" · <a href=\""_s + c.href + u"\">"_s
            + copy["viewOnline"_copy] + u"</a></p>"_s;
        EXPECT_EQ(note.toStdString(), expected.toStdString());
        EXPECT_TRUE(page.contains(u"</header>"_s + expected + u"\n<article class=\"prose\">"_s));
    }
}

TEST(ReaderDocument, ChapterListCarriesInterfaceLanguageAndOriginalNoteByFirstChapter)
{
    const Entry enOne = chapter(Language::en, u"/books/guide/one/"_s, u"One"_s);
    const Entry enTwo = chapter(Language::en, u"/books/guide/two/"_s, u"Two"_s);
    const Entry zhOne = chapter(Language::zh, u"/books/guide/one/"_s, u"第一章"_s);
    const auto item = [](const Entry &entry, const QString &lang) -> QString {
        return u"<li><a lang=\""_s + lang + u"\" href=\""_s + entry.url.text() + u"\">"_s + entry.title
            + u"</a></li>"_s;
    };
    const Copy copy(Language::en);
    const QString head = u"<section class=\"book-toc\" lang=\"en\">\n  <h2 id=\"offline-chapters\">"_s
        + copy["chapters"_copy] + u"</h2>"_s;
    const QString aside = u"<aside>"_s + copy["original"_copy] + u"</aside>"_s;
    const struct
    {
        const char *name;
        QList<Entry> chapters;
        QString expected; // what follows the body; empty: the article ends there
    } cases[] = {
        {"no chapters", {}, {}},
        {"interface language", {enOne, enTwo},
            head + u"<ol>"_s + item(enOne, u"en"_s) + item(enTwo, u"en"_s) + u"</ol>\n</section>"_s},
        {"first chapter in another language", {zhOne, enTwo},
            head + aside + u"<ol>"_s + item(zhOne, u"zh-CN"_s) + item(enTwo, u"en"_s) + u"</ol>\n</section>"_s},
        {"only a later chapter in another language", {enOne, zhOne},
            head + u"<ol>"_s + item(enOne, u"en"_s) + item(zhOne, u"zh-CN"_s) + u"</ol>\n</section>"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderDocument document = makeDocument();
        document.entry.shelf = Shelf::books;
        document.chapters = c.chapters;
        const QString page = document.html(18);
        EXPECT_TRUE(page.contains(u"<p>Body.</p>"_s + c.expected + u"</article>\n<footer>"_s)) << page.toStdString();
        EXPECT_EQ(page.contains(u"<section"_s), !c.chapters.isEmpty());
    }
}

TEST(ReaderDocument, SizeIsWrittenAsShortestDecimalWithFraction)
{
    const struct
    {
        double size;
        const char *text;
    } cases[] = {{18, "18.0"}, {15, "15.0"}, {17.5, "17.5"}, {21.25, "21.25"}, {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString page = makeDocument().html(c.size);
        EXPECT_TRUE(page.contains(u" :root { --body-size:"_s + QString::fromLatin1(c.text) + u"px; }</style>"_s))
            << between(page, u":root { --body-size"_s, u"}"_s).toStdString();
    }
}

TEST(ReaderDocument, AppearanceGoesIntoRootAttributes)
{
    ReaderDocument document = makeDocument();
    EXPECT_TRUE(document.html(18).contains(
        u"<html lang=\"en\" data-theme=\"light\" data-paper=\"white\" data-font=\"system\">\n"_s));
    document.dark = true;
    document.paper = u"cream"_s;
    document.fontFamily = u"serif"_s;
    EXPECT_TRUE(document.html(18).contains(
        u"<html lang=\"en\" data-theme=\"dark\" data-paper=\"cream\" data-font=\"serif\">\n"_s));
}

TEST(ReaderDocument, PageEndsWithFooterAndNoLineBreak)
{
    const QString page = makeDocument().html(18);
    EXPECT_TRUE(page.startsWith(u"<!doctype html>\n"_s));
    EXPECT_TRUE(page.endsWith(u"<footer>ORLEN BRAMEL K.M. · "_s + websiteHost() + u"</footer></main></body></html>"_s));
}
