/*
 * Builds a package with four extra journal articles in a temporary folder, opens it as a database
 * and hands out reader documents from it. The two pictures are made first, because their SHA-256
 * digests serve both as addresses inside the generated HTML and as keys of the stored assets. Each
 * article's heading list is written apart from its HTML, so an id changed in one place has to be
 * changed in the other. After construction the fixture is only read, and document() looks the
 * record up anew at each call.
 */
#include "reader/web/WebArticleFixture.h"

#include "library/Article.h"
#include "library/Site.h"
#include "platform/Sha256.h"
#include "support/FixturePackage.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace nvl::testing {

namespace {

// A 480×270 picture with a sky, a sun and hills: large enough to check its size in the
// page and to tell it apart in a screenshot.
QByteArray landscapePNG()
{
    // The pixels of a new QImage are uninitialized, so the sky has to fill the whole rectangle
    // before anything else is drawn.
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(0x4a, 0x90, 0xd9));
    sky.setColorAt(1, QColor(0xcf, 0xe8, 0xff));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xff, 0xc8, 0x3d));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(360, 70), 36, 36);
    painter.setBrush(QColor(0x3f, 0x8f, 0x4f));
    // Both hills have their centre below the picture, so only their tops show: this one peaks at y
    // = 330 - 130 = 200, the next at 340 - 120 = 220. The sun ends at y = 106, well clear of them.
    painter.drawEllipse(QPoint(120, 330), 260, 130);
    painter.setBrush(QColor(0x2d, 0x6e, 0x3b));
    painter.drawEllipse(QPoint(400, 340), 220, 120);
    // Painting must be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode the fixture PNG");
    return bytes;
}

QByteArray diagramSVG()
{
    // The boxes span x = 10 to 120, 145 to 255 and 280 to 390; the path draws its two strokes
    // exactly across the gaps, at half the height of the boxes.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="160" viewBox="0 0 400 160">)"
           R"(<rect x="10" y="40" width="110" height="80" rx="10" fill="#e07a5f"/>)"
           R"(<rect x="145" y="40" width="110" height="80" rx="10" fill="#3d405b"/>)"
           R"(<rect x="280" y="40" width="110" height="80" rx="10" fill="#81b29a"/>)"
           R"(<path d="M120 80 H145 M255 80 H280" stroke="#333" stroke-width="4"/>)"
           R"(</svg>)"_ba;
}

QString paragraphs(const QString &topic, int count)
{
    // The topic goes into the HTML unescaped, so it has to be plain words. A count of 0 gives an
    // empty string.
    QString text;
    for (int index = 0; index < count; ++index) {
        text += u"<p>"_s + topic
            + u" is easier to see when the pace drops. A reader who keeps a notebook beside the page writes down "
              "one question per section, then returns to it after a day; most questions answer themselves, and "
              "the ones that remain are the reason to read on. This paragraph is here so that the page is long "
              "enough to scroll and to show how the text sits on the paper.</p>\n"_s;
    }
    return text;
}

QString mainBody(const QString &png, const QString &svg)
{
    // Here png and svg are hex digests, not image bytes. The ids "working-notes" and "closing" are
    // also returned by localHeading() and publicHeading(), and the two outside addresses by
    // webLink() and newWindowLink(), so they must change together.
    return u"<h2 id=\"opening\">Opening</h2>\n"_s + paragraphs(u"Attention"_s, 1) + u"<figure><img src=\"nvl://asset/"_s
        + png + u"\" alt=\"Hills under a morning sun\"><figcaption>A morning walk.</figcaption></figure>\n"_s
        + u"<p>Further reading: <a id=\"web-link\" href=\"https://reading.example/notes\">an outside page</a>, "
          "<a id=\"new-window-link\" href=\"https://reading.example/window\" target=\"_blank\">a page in a new "
          "window</a>, <a id=\"mail-link\" href=\"mailto:reader@reading.example\">a letter</a> and "
          "<a id=\"fragment-link\" href=\"#closing\">the closing section</a>.</p>\n"
          "<script>document.documentElement.setAttribute(\"data-script-ran\", \"yes\"); "
          "document.title = \"script ran\";</script>\n"_s
        + paragraphs(u"Practice"_s, 2) + u"<h2 id=\"working-notes\">Working notes</h2>\n"_s
        + paragraphs(u"A method"_s, 2) + u"<figure><img src=\"nvl://asset/"_s + svg
        + u"\" alt=\"Three steps\"></figure>\n"_s + paragraphs(u"Feedback"_s, 3)
        + u"<h2 id=\"closing\">Closing</h2>\n"_s + paragraphs(u"Patience"_s, 4);
}

// Headings with fixed heights and no margins, so their distances are exact.
QString restoreBody()
{
    // The offsets are sums of the fixed heights: "aside-note" starts 200 px below "measured", and
    // "next" starts 200 + 100 = 300 px below it. The zero margin on "next" matters as well,
    // because a top margin there would add to that distance.
    return u"<h2 id=\"before\">Before</h2>\n"_s + paragraphs(u"Preparation"_s, 6)
        + u"<h2 id=\"measured\" style=\"margin:0;height:200px\">Measured</h2>\n"
          "<h3 id=\"aside-note\" style=\"margin:0;height:100px\">Aside</h3>\n"
          "<h2 id=\"next\" style=\"margin:0\">Next</h2>\n"_s
        + paragraphs(u"Continuation"_s, 10) + u"<h2 id=\"last\">Last</h2>\n"_s + paragraphs(u"Ending"_s, 10);
}

QString imagesBody(const QString &png, const QString &svg)
{
    // The visible images with a valid address all show this one PNG, so tests tell them apart by
    // id, alt text and surrounding link. The SVG appears only in a data attribute.
    const QString asset = u"nvl://asset/"_s + png;
    const QString site = website().text();
    // Some spellings are the point of a case: the spaces around "Hills at noon", the capital JPG
    // followed by a query, and the digest in upper case. "#caf%C3%A9" is the UTF-8 percent
    // encoding of "#café" and so names the heading near the end, while no element has the id
    // "nowhere".
    return u"<h2 id=\"pictures\">Pictures</h2>\n"_s
        // No alt: the interface's preview title; no link yet: one is made around it.
        + u"<p><img id=\"bare\" src=\""_s + asset
        + u"\" alt=\"\"></p>\n"_s
        // A link to the website's single-image viewer is reused, with figure and SVG.
        + u"<p><a id=\"viewer-link\" href=\""_s + site
        + u"/en/blog/field-notes/viewer.html?image=2\"><img id=\"in-viewer\" src=\""_s + asset
        + u"\" alt=\" Hills at noon \" data-nvl-figure=\"figure 2/a\" data-nvl-svg=\""_s + svg
        + u"\"></a></p>\n"_s
        // A link to a page that is neither a viewer nor an image keeps its target.
        + u"<p><a id=\"page-link\" href=\""_s + site + u"/en/blog/field-notes/\"><img id=\"in-page-link\" src=\""_s
        + asset
        + u"\" alt=\"Kept\"></a></p>\n"_s
        // An image file on another host: a preview link without a source.
        + u"<p><a id=\"file-link\" href=\"https://elsewhere.example/pictures/hills.JPG?size=2\">"
          "<img id=\"in-file-link\" src=\""_s
        + asset
        + u"\" alt=\"Elsewhere\"></a></p>\n"_s
        // Long titles, and a viewer named by the image itself.
        + u"<p><img id=\"long-alt\" src=\""_s + asset + u"\" alt=\""_s + WebArticleFixture::longAlt()
        + u"\" data-nvl-viewer=\""_s + site + u"/en/viewer-wide.html#hills\"></p>\n"_s
        + u"<p><img id=\"split-alt\" src=\""_s + asset + u"\" alt=\""_s + WebArticleFixture::splitAlt()
        + u"\"></p>\n"_s
        // Left alone: a malformed digest, and a viewer link around two images.
        + u"<p><img id=\"bad-digest\" src=\"nvl://asset/"_s + png.toUpper() + u"\" alt=\"Bad\"></p>\n"_s
        + u"<p><a id=\"two-images\" href=\""_s + site + u"/viewer.html\"><img id=\"first-of-two\" src=\""_s + asset
        + u"\" alt=\"One\"><img src=\""_s + asset + u"\" alt=\"Two\"></a></p>\n"_s
        + u"<p><a id=\"encoded-fragment\" href=\"#caf%C3%A9\">to the café</a>, "
          "<a id=\"missing-fragment\" href=\"#nowhere\">to nowhere</a>.</p>\n"_s
        + paragraphs(u"Looking"_s, 6) + u"<h2 id=\"café\">Café</h2>\n"_s + paragraphs(u"Sitting"_s, 10);
}

package::PackageEntry journalEntry(const QString &path, const QString &title, const QString &body)
{
    package::PackageEntry entry = fixtureEntry(Language::en, Shelf::journal, path, title);
    // The summary is the same for each article made here. Category and headings are left to the
    // caller; the second page sets neither.
    entry.summary = u"How a slower pace changes what stays with a reader."_s;
    entry.body = body;
    return entry;
}

} // namespace

WebArticleFixture::WebArticleFixture()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QByteArray png = landscapePNG();
    const QByteArray svg = diagramSVG();
    m_pngDigest = Sha256::hex(png);
    m_svgDigest = Sha256::hex(svg);

    package::PackageContent content = fixturePackageContent();
    package::PackageEntry main
        = journalEntry(mainKey().path, u"Reading slowly, on purpose"_s, mainBody(m_pngDigest, m_svgDigest));
    main.category = u"Practice"_s;
    // Each heading is a JSON array of id, title, level and whether its anchor is public. The ids
    // and titles repeat those in mainBody().
    main.headings = uR"([["opening","Opening",2,true],["working-notes","Working notes",2,false],)"
                    uR"(["closing","Closing",2,true]])"_s;
    content.entries.append(main);
    content.entries.append(journalEntry(otherKey().path, u"A second page"_s, paragraphs(u"Another page"_s, 2)));
    package::PackageEntry restore = journalEntry(restoreKey().path, u"Measured headings"_s, restoreBody());
    // "ghost" is listed here although restoreBody() makes no such element; the other five ids must
    // match that body.
    restore.headings = uR"([["before","Before",2,true],["measured","Measured",2,true],)"
                       uR"(["aside-note","Aside",3,false],["next","Next",2,true],["last","Last",2,true],)"
                       uR"(["ghost","Ghost",2,true]])"_s;
    content.entries.append(restore);
    package::PackageEntry images = journalEntry(imagesKey().path, u"Pictures"_s, imagesBody(m_pngDigest, m_svgDigest));
    images.headings = uR"([["pictures","Pictures",2,true],["café","Café",2,true]])"_s;
    content.entries.append(images);
    content.assets.append({m_pngDigest, u"image/png"_s, png});
    content.assets.append({m_svgDigest, u"image/svg+xml"_s, svg});
    // Comes after the last append, so that the added articles and assets are there to be counted.
    updateCounts(content);
    // The package lies in m_dir, which deletes its folder when destroyed. m_dir is declared before
    // m_database, so the fixture lets go of the database first.
    m_database = std::make_shared<const LibraryDatabase>(writeFixturePackage(m_dir, content), true);
}

// The key functions are the one source of each path: the constructor stores the article under it
// and document() finds it by the same key. Being static, they need no fixture.
RecordKey WebArticleFixture::mainKey()
{
    return RecordKey {Language::en, u"/journal/reading-slowly/"_s};
}

RecordKey WebArticleFixture::otherKey()
{
    return RecordKey {Language::en, u"/journal/second-page/"_s};
}

RecordKey WebArticleFixture::restoreKey()
{
    return RecordKey {Language::en, u"/journal/measured-headings/"_s};
}

RecordKey WebArticleFixture::imagesKey()
{
    return RecordKey {Language::en, u"/journal/pictures/"_s};
}

QString WebArticleFixture::longAlt()
{
    QString text;
    // The sentence has 33 units with its final space, so the loop stops after ten rounds at 330.
    // The cut to 300 leaves nine whole sentences (297 units) and "A l".
    while (text.size() < 300)
        text += u"A long description of the hills. "_s;
    return text.left(300);
}

// A cut after 200 units would keep the 199 letters and the high surrogate D83C but lose its
// partner DF04. The text goes on after the pair, to 210 units in all, so that it is long enough to
// be cut.
QString WebArticleFixture::splitAlt()
{
    // U+1F304 (sunrise over mountains) as units 200 and 201.
    return QString(199, u'x') + QString::fromUcs4(U"\U0001F304") + u" and more"_s;
}

ReaderDocument WebArticleFixture::document(const RecordKey &key) const
{
    const std::optional<Entry> entry = m_database->entry(key);
    // Has to come before the entry is dereferenced below. A key that was never packaged thus ends
    // in an exception naming the record, not in an empty page.
    if (!entry)
        throw std::runtime_error("the fixture package lacks " + key.id().toStdString());
    ReaderDocument document;
    document.entry = *entry;
    document.article = m_database->article(key).withoutRepeatedTitle(entry->title);
    document.copy = Copy(Language::en);
    return document;
}

} // namespace nvl::testing
