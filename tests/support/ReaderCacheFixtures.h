#pragma once

// Images, editions and releases for the preview caching, offline collection and reader
// model tests: real JPEG and PNG bytes made by Qt, editions whose figures and blocks pass
// the catalog client's checks, and a release that pins what the test put on the fake
// website.

#include "library/ReaderBytes.h"
#include "library/ReaderResource.h"
#include "library/Site.h"
#include "library/WebsiteRelease.h"
#include "support/FakeWebsite.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderPilotEdition.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace nvl::cachetest {

using Node = PilotRichText::Node;
using Item = ReaderCatalogClient::Snapshot::Item;

// An image Qt writes in `format` ("jpeg", "png"); `shade` makes images of one size differ.
inline QByteArray encodedImage(const char *format, int width, int height, int shade = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((shade * 47) % 360, 200, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        ADD_FAILURE() << "Qt could not write a " << format << " image";
    return bytes;
}

// A test name made of a case's description: "a figure's preview" gives "a_figure_s_preview".
inline std::string caseName(const char *description)
{
    std::string name;
    for (const char *c = description; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

inline QByteArray jpeg(int width = 40, int height = 30, int shade = 0)
{
    return encodedImage("jpeg", width, height, shade);
}

inline QByteArray png(int width = 40, int height = 30, int shade = 0)
{
    return encodedImage("png", width, height, shade);
}

// The image followed by bytes no decoder reads (they lie after the end of the image), so
// that the file has exactly `size` bytes and still probes as the same image.
inline QByteArray paddedTo(QByteArray image, qsizetype size)
{
    EXPECT_LE(image.size(), size);
    image.append(size - image.size(), '\0');
    return image;
}

inline Url siteURL(const QString &path)
{
    return Url(website().text() + path);
}

inline QByteArray targetOf(const Url &url)
{
    return testing::FakeWebsite::targetOf(url);
}

// A figure preview stored at its feed location, and its pin.
inline ReaderResource putPreview(testing::FakeWebsite &site, const QByteArray &bytes, int width, int height)
{
    const QString sha256 = ReaderBytes::digest(bytes);
    const QString path = QStringLiteral("/reader/v1/media/") + sha256 + QStringLiteral(".jpg");
    site.put(path.toUtf8(), bytes, "image/jpeg");
    return {siteURL(path), QStringLiteral("image/jpeg"), bytes.size(), sha256, width, height};
}

// An inline image stored at `path` and served as `mime`, and the asset that pins it.
inline PilotRichText::ImageAsset putImage(
    testing::FakeWebsite &site, const QString &path, const QByteArray &bytes, const QString &mime)
{
    site.put(path.toUtf8(), bytes, mime.toUtf8());
    return {bytes.size(), ReaderBytes::digest(bytes), mime};
}

inline Node textNode(const QString &text)
{
    Node node;
    node.type = QStringLiteral("text");
    node.text = text;
    return node;
}

inline Node imageNode(const Url &url, std::optional<PilotRichText::ImageAsset> asset)
{
    Node node;
    node.type = QStringLiteral("image");
    node.url = url;
    node.editDetails().alt = QStringLiteral("an inline image");
    node.editDetails().asset = std::move(asset);
    return node;
}

inline Node bare(const QString &type)
{
    Node node;
    node.type = type;
    return node;
}

inline Node container(const QString &type, QList<Node> children)
{
    Node node;
    node.type = type;
    node.children = std::move(children);
    return node;
}

inline PublishedFigure figure(const QString &id, qint64 blockId, ReaderResource preview)
{
    PublishedFigure figure;
    figure.id = id;
    figure.alt = id + QStringLiteral(" alt");
    figure.blockId = blockId;
    figure.viewerUrl = siteURL(QStringLiteral("/en/blog/figures/") + id + u'/');
    figure.original = {siteURL(QStringLiteral("/reader/v1/media/") + id + QStringLiteral(".svg")),
        QStringLiteral("image/svg+xml"), 120, QString(64, u'a'), preview.width, preview.height};
    figure.preview = std::move(preview);
    return figure;
}

// An English blog article with one "image" block and figure per preview, a paragraph,
// and the rich text `nodes` when there are any.
inline ReaderPilotEdition article(const QString &slug, const QList<ReaderResource> &previews, QList<Node> nodes = {})
{
    ReaderPilotEdition edition;
    edition.schemaVersion = 1;
    edition.id = QStringLiteral("blog:") + slug;
    edition.locale = Language::en;
    edition.readingLocale = Language::en;
    edition.url = siteURL(QStringLiteral("/en/blog/") + slug + u'/');
    edition.publication.version = QStringLiteral("1.0");
    edition.blocks.append({1, QStringLiteral("paragraph"), slug + QStringLiteral(" text"), std::nullopt});
    for (qsizetype i = 0; i < previews.size(); ++i) {
        const qint64 blockId = 10 + i;
        edition.blocks.append({blockId, QStringLiteral("image"), QStringLiteral("figure"), std::nullopt});
        edition.publication.figures.append(figure(QStringLiteral("figure-%1").arg(i + 1), blockId, previews.at(i)));
    }
    if (!nodes.isEmpty())
        edition.richText = PilotRichText {1, std::move(nodes)};
    return edition;
}

// A valid release built now for the website origin, pinning `files` (site-relative path
// to SHA-256).
inline WebsiteRelease release(std::optional<QMap<QString, QString>> files = std::nullopt)
{
    WebsiteRelease release;
    release.releaseId = QStringLiteral("2026.09.26-1");
    release.builtAt = QStringLiteral("2026-09-26T08:15:30Z");
    release.target = QStringLiteral("international");
    release.domain = website().text();
    release.source.commit = QString(40, u'c');
    release.verificationFiles = std::move(files);
    return release;
}

} // namespace nvl::cachetest
