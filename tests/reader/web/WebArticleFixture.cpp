#include "reader/web/WebArticleFixture.h"

#include "library/Article.h"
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
    painter.drawEllipse(QPoint(120, 330), 260, 130);
    painter.setBrush(QColor(0x2d, 0x6e, 0x3b));
    painter.drawEllipse(QPoint(400, 340), 220, 120);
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
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="160" viewBox="0 0 400 160">)"
           R"(<rect x="10" y="40" width="110" height="80" rx="10" fill="#e07a5f"/>)"
           R"(<rect x="145" y="40" width="110" height="80" rx="10" fill="#3d405b"/>)"
           R"(<rect x="280" y="40" width="110" height="80" rx="10" fill="#81b29a"/>)"
           R"(<path d="M120 80 H145 M255 80 H280" stroke="#333" stroke-width="4"/>)"
           R"(</svg>)"_ba;
}

QString paragraphs(const QString &topic, int count)
{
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

package::PackageEntry journalEntry(const QString &path, const QString &title, const QString &body)
{
    package::PackageEntry entry = fixtureEntry(Language::en, Shelf::journal, path, title);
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
    main.headings = uR"([["opening","Opening",2,true],["working-notes","Working notes",2,false],)"
                    uR"(["closing","Closing",2,true]])"_s;
    content.entries.append(main);
    content.entries.append(journalEntry(otherKey().path, u"A second page"_s, paragraphs(u"Another page"_s, 2)));
    content.assets.append({m_pngDigest, u"image/png"_s, png});
    content.assets.append({m_svgDigest, u"image/svg+xml"_s, svg});
    updateCounts(content);
    m_database = std::make_shared<const LibraryDatabase>(writeFixturePackage(m_dir, content), true);
}

RecordKey WebArticleFixture::mainKey()
{
    return RecordKey {Language::en, u"/journal/reading-slowly/"_s};
}

RecordKey WebArticleFixture::otherKey()
{
    return RecordKey {Language::en, u"/journal/second-page/"_s};
}

ReaderDocument WebArticleFixture::document(const RecordKey &key) const
{
    const std::optional<Entry> entry = m_database->entry(key);
    if (!entry)
        throw std::runtime_error("the fixture package lacks " + key.id().toStdString());
    ReaderDocument document;
    document.entry = *entry;
    document.article = m_database->article(key).withoutRepeatedTitle(entry->title);
    document.copy = Copy(Language::en);
    return document;
}

} // namespace nvl::testing
