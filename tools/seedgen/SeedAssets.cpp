/*
 * Rewrites the asset references in record bodies to addresses made from each file's hash, and
 * gathers the files they name. resolveAssets scans one body and asks assetId for each name;
 * assetId goes to disk through loadAsset the first time a name turns up and answers from its map
 * afterwards. The maps are shared by all bodies passed to one object, so assets() is complete once
 * the last body has been resolved.
 */
#include "SeedAssets.h"

#include "SeedError.h"
#include "platform/Patterns.h"
#include "platform/Sha256.h"

#include <QFile>
#include <QRegularExpression>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl::seed {

namespace {

// The reader serves no asset above this size.
constexpr qsizetype largestAsset = 5 * 1024 * 1024;

// A plain file name: no folder part, so a reference can only reach the assets folder.
bool isPlainAssetName(const QString &name)
{
    static const QRegularExpression form = patterns::whole(u"[A-Za-z0-9][A-Za-z0-9._-]*"_s);
    return patterns::matchesWhole(form, name);
}

// A wrong extension or a truncated copy should fail here rather than as a broken
// image in the reader.
bool looksLike(const QString &mime, const QByteArray &bytes)
{
    // The PNG signature contains both CR LF and a lone LF, so a copy with converted line ends
    // fails too.
    if (mime == u"image/png")
        return bytes.startsWith("\x89PNG\r\n\x1a\n");
    // A JPEG must also end with its end-of-image marker, which a file cut short lacks.
    if (mime == u"image/jpeg")
        return bytes.startsWith("\xff\xd8\xff") && bytes.endsWith("\xff\xd9");
    // SVG is text and may start with an XML declaration or a comment, so the root tag is looked
    // for anywhere.
    if (mime == u"image/svg+xml")
        return bytes.contains("<svg") && !bytes.contains("<!DOCTYPE") && !bytes.contains("<!ENTITY");
    return false;
}

} // namespace

SeedAssets::SeedAssets(QString directory)
    : m_directory(std::move(directory))
{
}

QString SeedAssets::mimeForFileName(const QString &name)
{
    if (!name.contains(u'.'))
        return {};
    // Only the part after the last dot counts: "map.en.PNG" gives "png".
    const QString extension = name.section(u'.', -1).toLower();
    if (extension == u"svg")
        return u"image/svg+xml"_s;
    if (extension == u"png")
        return u"image/png"_s;
    if (extension == u"jpg" || extension == u"jpeg")
        return u"image/jpeg"_s;
    return {};
}

QString SeedAssets::resolveAssets(const QString &body, const QString &fileName)
{
    static const QRegularExpression reference(u"src=\"asset:([^\"]*)\""_s);
    QString resolved;
    // End of the last match in `body`; the text between two matches is copied over unchanged.
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = reference.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        resolved += QStringView(body).sliced(copied, match.capturedStart() - copied);
        resolved += u"src=\"nvl://asset/"_s + assetId(match.captured(1), fileName) + u'"';
        copied = match.capturedEnd();
    }
    resolved += QStringView(body).sliced(copied);

    // Anything still pointing at "asset:" would reach the reader as a dead link.
    static const QRegularExpression leftover(u"=\\s*[\"']?asset:"_s);
    // Rewritten references now start with "nvl:", so this finds leftovers such as
    // href="asset:a.png" or src='asset:a.png'.
    if (resolved.contains(leftover))
        throw SeedError(fileName, u"refers to an asset in a form other than src=\"asset:<file>\""_s);
    return resolved;
}

QString SeedAssets::assetId(const QString &name, const QString &fileName)
{
    const auto known = m_idByName.constFind(name);
    if (known != m_idByName.cend())
        return known.value();
    package::PackageAsset asset = loadAsset(name, fileName);
    const QString id = asset.id;
    // Two names with the same bytes share one id, so both map to a single entry in m_assets.
    m_idByName.insert(name, id);
    m_assets.insert(id, std::move(asset));
    return id;
}

package::PackageAsset SeedAssets::loadAsset(const QString &name, const QString &fileName) const
{
    // Must come before the path is built, since the name is taken from the body: "../meta.json"
    // and an empty name both stop here.
    if (!isPlainAssetName(name))
        throw SeedError(fileName, u"asset name \""_s + name + u"\" is not a plain file name"_s);
    const QString mime = mimeForFileName(name);
    if (mime.isEmpty())
        throw SeedError(fileName, u"asset \""_s + name + u"\" is not an SVG, PNG or JPEG file"_s);

    QFile file(m_directory + u'/' + name);
    if (!file.exists())
        throw SeedError(fileName, u"asset \""_s + name + u"\" is missing from "_s + m_directory);
    if (!file.open(QIODevice::ReadOnly))
        throw SeedError(fileName, u"asset \""_s + name + u"\" cannot be read: "_s + file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.size() > largestAsset)
        throw SeedError(fileName, u"asset \""_s + name + u"\" is empty or larger than 5 MiB"_s);
    if (!looksLike(mime, bytes))
        throw SeedError(fileName, u"asset \""_s + name + u"\" does not hold the image its extension names"_s);

    return package::PackageAsset {Sha256::hex(bytes), mime, bytes};
}

} // namespace nvl::seed
