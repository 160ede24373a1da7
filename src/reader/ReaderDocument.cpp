/*
 * Builds the reading page as a single string. html() first prepares the optional fragments, each
 * left empty when it has nothing to show, then joins them in document order with the style sheets
 * and the article body. Fragments are escaped while they are built, so the joining step adds them
 * as they are.
 */
#include "reader/ReaderDocument.h"

#include "library/Language.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "platform/Bundle.h"
#include "platform/HtmlEscape.h"
#include "reader/ArticleFindStyle.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QString readStyleSheet()
{
    QFile file(Bundle::resourcePath(u"Reader.css"_s));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // One invalid sequence discards the whole sheet, so no replacement characters end up in the
    // CSS.
    if (decoder.hasError()) {
        return {};
    }
    return text;
}

} // namespace

QString ReaderDocument::escape(QStringView text)
{
    return escapeHTML(text);
}

const QString &ReaderDocument::css()
{
    // Initialised once, so a failed read is kept too: the empty text stays until the process ends.
    static const QString text = readStyleSheet();
    return text;
}

QString ReaderDocument::sizeText(double size)
{
    // 18 prints as "18" and gains ".0", while 17.5 already has its point. Exponent forms such as
    // "1e+20", infinities and NaN are left alone, since a suffix would garble them.
    QString text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    const bool plainInteger
        = !text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s) && !text.contains(u"nan"_s);
    if (plainInteger) {
        text += u".0"_s;
    }
    return text;
}

QString ReaderDocument::html(double size) const
{
    const Language reading = article.details.readingLanguage(entry);
    const Language interface = copy.language;
    const QString interfaceLang = escape(nvl::html(interface));

    const QString eyebrow = entry.category.isEmpty() ? copy[CopyKey(raw(entry.shelf))] : entry.category;

    QString version;
    if (article.details.version) {
        version = u"<span>"_s + escape(*article.details.version) + u"</span>"_s;
    }
    QString date;
    if (!entry.date.isEmpty()) {
        date = u"<time>"_s + escape(entry.date) + u"</time>"_s;
    }
    QString titleAnchor;
    if (article.titleAnchor) {
        titleAnchor = u" id=\""_s + escape(*article.titleAnchor) + u"\""_s;
    }
    QString deck;
    // A summary equal to the title would only repeat the headline, so it is left out.
    if (!entry.summary.isEmpty() && entry.summary != entry.title) {
        deck = u"<p class=\"deck\">"_s + escape(entry.summary) + u"</p>"_s;
    }

    QString note;
    if (reading != interface) {
        // The link prefers the original's address from the article's details and falls back to the
        // entry's own.
        const std::optional<Url> original = article.details.original(entry);
        const Url &target = original ? *original : entry.url;
        note = u"<p class=\"reading-original\" lang=\""_s + interfaceLang + u"\">"_s
            + escape(copy["actualReadingLanguage"_copy]) + u" ·\n"_s + escape(label(reading)) + u" · "_s
            + u"<a href=\""_s + escape(target.text()) + u"\">"_s + escape(copy["viewOnline"_copy]) + u"</a></p>"_s;
    }

    QString toc;
    if (!chapters.isEmpty()) {
        toc = u"<section class=\"book-toc\" lang=\""_s + interfaceLang + u"\">\n  <h2 id=\"offline-chapters\">"_s
            + escape(copy["chapters"_copy]) + u"</h2>"_s;
        // The first chapter's locale stands for the whole list here; each link below still carries
        // its own chapter's language.
        if (chapters.first().key.locale != interface) {
            toc += u"<aside>"_s + escape(copy["original"_copy]) + u"</aside>"_s;
        }
        toc += u"<ol>"_s;
        for (const Entry &chapter : chapters) {
            toc += u"<li><a lang=\""_s + escape(nvl::html(chapter.key.locale)) + u"\" href=\""_s
                + escape(chapter.url.text()) + u"\">"_s + escape(chapter.title) + u"</a></li>"_s;
        }
        toc += u"</ol>\n</section>"_s;
    }

    // Escaped once for both the title element and the headline. A second pass would turn "&amp;"
    // into "&amp;amp;".
    const QString title = escape(entry.title);
    const QString &readerCss = css();
    const QString findCss = ArticleFind::css();

    QString page;
    // The large parts plus an allowance for the markup around them; a longer page merely
    // reallocates.
    page.reserve(article.body.size() + readerCss.size() + findCss.size() + toc.size() + 2048);
    page += u"<!doctype html>\n"_s;
    page += u"<html lang=\""_s + escape(nvl::html(reading)) + u"\" data-theme=\""_s + (dark ? u"dark"_s : u"light"_s)
        + u"\" data-paper=\""_s + escape(paper) + u"\" data-font=\""_s + escape(fontFamily) + u"\">\n"_s;
    page
        += u"<head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"_s;
    // The style element below depends on 'unsafe-inline'. Scripts fall under default-src 'none',
    // including inline ones in the unescaped body.
    page += u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src nvl:; style-src "
            u"'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"_s;
    page += u"<title>"_s + title + u"</title><style>"_s;
    page += readerCss;
    page += u' ';
    page += findCss;
    // Placed after both sheets so that it wins over an earlier :root rule of equal weight; a size
    // of 18 gives "--body-size:18.0px".
    page += u" :root { --body-size:"_s + sizeText(size) + u"px; }</style></head>\n"_s;
    page += u"<body><main><header class=\"masthead\"><div class=\"eyebrow\"><span>"_s + escape(eyebrow) + u"</span>"_s
        + version + date + u"</div>\n<h1"_s + titleAnchor + u">"_s + title + u"</h1>"_s + deck + u"</header>"_s;
    page += note + u"\n<article class=\"prose\">"_s;
    page += article.body;
    page += toc + u"</article>\n"_s;
    page += u"<footer>ORLEN BRAMEL K.M. · "_s + escape(websiteHost()) + u"</footer></main></body></html>"_s;
    return page;
}

} // namespace nvl
