#include "library/ReaderImageSnapshot.h"

#include "library/SVGSource.h"
#include "library/Site.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString svgMime = u"image/svg+xml"_s;

std::optional<Url> officialOnly(const std::optional<Url> &url)
{
    if (url && isOfficialURL(*url))
        return url;
    return std::nullopt;
}

// A vector of the SVG type is the only candidate even when it fails the check: the
// asset is examined only when no SVG vector was published.
const QByteArray *svgCandidate(
    const ReaderImageSnapshot::Data &asset, const std::optional<ReaderImageSnapshot::Data> &vector)
{
    if (vector && vector->mime == svgMime)
        return &vector->data;
    if (asset.mime == svgMime)
        return &asset.data;
    return nullptr;
}

// Stateless, so that a sequence cut off at the end counts as invalid instead of
// being held back for more input; an initial byte-order mark stays in the text, so
// the text is exactly as long in UTF-8 as the bytes.
std::optional<QString> strictUtf8(const QByteArray &data)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// QXmlStreamReader never loads external entities, and documents with a document type
// declaration are refused before this runs, so nothing is fetched or expanded here.
bool hasSVGRoot(const QString &text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(true);
    SVGSource source;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            source.startElement(reader.name(), reader.namespaceUri());
    }
    return !reader.hasError() && source.isSVG();
}

} // namespace

ReaderImageSnapshot ReaderImageSnapshot::make(const QString &id, const QString &title, const Data &asset,
    const std::optional<Data> &vector, const std::optional<Url> &sourceURL, const std::optional<Url> &articleURL,
    const std::optional<ReaderResource> &publishedOriginal, const std::optional<QString> &cache)
{
    ReaderImageSnapshot snapshot;
    snapshot.id = id;
    snapshot.title = title;
    snapshot.mime = asset.mime;
    snapshot.preview = asset.data;
    if (const QByteArray *candidate = svgCandidate(asset, vector))
        snapshot.svg = checkedSVG(*candidate);
    snapshot.sourceURL = officialOnly(sourceURL);
    snapshot.articleURL = officialOnly(articleURL);
    snapshot.publishedOriginal = publishedOriginal;
    snapshot.cache = cache;
    return snapshot;
}

std::optional<QByteArray> ReaderImageSnapshot::checkedSVG(const QByteArray &data)
{
    // Valid UTF-8 decodes to a text of exactly this many bytes, so the limit can be
    // checked before decoding or parsing anything.
    if (data.size() > maximumSVGBytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(data);
    if (!text)
        return std::nullopt;
    if (text->contains(u"<!DOCTYPE") || text->contains(u"<!ENTITY"))
        return std::nullopt;
    if (!hasSVGRoot(*text))
        return std::nullopt;
    return data;
}

} // namespace nvl
