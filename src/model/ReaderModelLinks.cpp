#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "model/ReaderModel.h"

#include <QUuid>
#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The value of the first query item called `name`: nothing when there is no such item
// or it has no "=" (which differs from an empty value).
std::optional<QString> queryValue(const QUrl &url, QStringView name)
{
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return std::nullopt;
    for (const QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(itemName.toUtf8()) != name)
            continue;
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

// The extension of the path's last component ("MD" of "/a/notes.MD"), empty when it
// has none; a name that only starts with a dot has none.
QString pathExtension(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// The address with its fragment replaced, or nothing when it does not parse.
std::optional<Url> withFragment(const Url &url, const QString &fragment)
{
    if (!url.isValid())
        return std::nullopt;
    QUrl address = url.url();
    address.setFragment(fragment);
    return Url::fromQUrl(address);
}

} // namespace

// --- Following a link -----------------------------------------------------------------

void ReaderModel::follow(const Url &url)
{
    if (followImageLink(url))
        return;
    // Mail and other schemes are dropped without a word.
    if (!isWebLink(url))
        return;
    const QString extension = pathExtension(url.url()).toLower();
    if (isOfficialURL(url) && (extension == u"md"_s || extension == u"drawio"_s)) {
        if (m_urlOpener)
            m_urlOpener->open(url);
        return;
    }
    if (followLibraryLink(url))
        return;
    setDestination(ReaderDestination::web(url));
}

// An "nvl://image/<digest>" link of the reader page: the preview of a published figure,
// or of the image itself. True when the link was of this kind and a library is open,
// whether or not the image was found.
bool ReaderModel::followImageLink(const Url &url)
{
    const QUrl &address = url.url();
    if (address.scheme() != u"nvl"_s || address.host() != u"image"_s || !m_database)
        return false;

    const QString id = address.path(QUrl::FullyDecoded).mid(1);
    std::optional<ReaderBytes::CachedImage> image = ReaderBytes::cachedImage(id, m_readerPreviews);
    if (!image) {
        try {
            if (const std::optional<LibraryAsset> asset = m_database->asset(id))
                image = ReaderBytes::CachedImage {asset->mime, asset->data};
        } catch (const std::exception &) {
            // An unreadable asset is a missing image.
        }
    }
    if (!image)
        return true;

    if (const std::optional<QString> figure = queryValue(address, u"figure")) {
        if (followPublishedFigure(id, *image, *figure))
            return true;
    }

    std::optional<ReaderImageSnapshot::Data> vector;
    if (const std::optional<QString> svg = queryValue(address, u"svg")) {
        try {
            if (const std::optional<LibraryAsset> asset = m_database->asset(*svg))
                vector = ReaderImageSnapshot::Data {asset->mime, asset->data};
        } catch (const std::exception &) {
            // No vector form: the preview shows the image itself.
        }
    }
    std::optional<Url> source;
    if (const std::optional<QString> text = queryValue(address, u"source")) {
        if (const Url parsed(*text); parsed.isValid())
            source = parsed;
    }
    const QString title = queryValue(address, u"title").value_or(copy()["imagePreview"_copy]);
    setDestination(
        ReaderDestination::image(ReaderImageSnapshot::make(id, title, {image->mime, image->data}, vector, source)));
    return true;
}

// A figure the open article publishes, shown from its cached preview with the way to its
// published original; a preview that is not the verified JPEG opens the figure's page
// instead. False when the article lists no such figure with this preview.
bool ReaderModel::followPublishedFigure(
    const QString &imageId, const ReaderBytes::CachedImage &image, const QString &figureId)
{
    if (!m_active || !m_article || !m_article->details.figures)
        return false;
    const QList<PublishedFigure> &figures = *m_article->details.figures;
    const auto figure = std::find_if(figures.cbegin(), figures.cend(), [&](const PublishedFigure &candidate) {
        return candidate.id == figureId && candidate.cachedPreview == imageId;
    });
    if (figure == figures.cend())
        return false;

    if (image.mime == u"image/jpeg"_s && ReaderBytes::digest(image.data) == imageId) {
        const Url page = m_article->details.original(*m_active).value_or(m_active->url);
        // A fresh id: the sheet of every figure opened is a new one.
        setDestination(ReaderDestination::image(ReaderImageSnapshot::make(
            QUuid::createUuid().toString(QUuid::WithoutBraces), figure->alt, {image.mime, image.data}, std::nullopt,
            figure->viewerUrl, withFragment(page, figure->id), figure->original, readerFileCache())));
    } else if (isWebLink(figure->viewerUrl)) {
        setDestination(ReaderDestination::web(figure->viewerUrl));
    }
    return true;
}

// A link to an entry of the library: a heading of the open article, or another entry
// opened with the one left behind remembered. False when the library names no entry.
bool ReaderModel::followLibraryLink(const Url &url)
{
    if (!m_database)
        return false;
    std::optional<LinkedEntry> linked;
    try {
        linked = m_database->linkedEntry(url, m_active ? m_active->key.locale : m_preferences.language);
    } catch (const std::exception &) {
        // Shown as a web page instead.
    }
    if (!linked)
        return false;
    // The library reports an empty fragment as none; a bare "#" still names no place.
    std::optional<QString> anchor = linked->anchor;
    if (!anchor && url.url().hasFragment())
        anchor = QString();

    if (m_active && m_active->key == linked->entry.key) {
        if (!anchor)
            setDestination(ReaderDestination::web(url));
        else if (!anchor->isEmpty())
            setJump(HeadingJump(*anchor));
        return true;
    }
    if (m_active) {
        QList<RecordKey> history = m_linkedHistory;
        history.append(m_active->key);
        if (history.size() > linkedHistoryLimit)
            history.remove(0, history.size() - linkedHistoryLimit);
        assign(Field::linkedHistory, m_linkedHistory, std::move(history));
    }
    openEntry(linked->entry, true);
    if (anchor && !anchor->isEmpty())
        setJump(HeadingJump(*anchor));
    return true;
}

// --- Going back and other pages -------------------------------------------------------

void ReaderModel::goBackFromLink()
{
    while (!m_linkedHistory.isEmpty()) {
        QList<RecordKey> history = m_linkedHistory;
        const RecordKey key = history.takeLast();
        assign(Field::linkedHistory, m_linkedHistory, std::move(history));
        if (!m_database)
            continue;
        std::optional<Entry> entry;
        try {
            entry = m_database->entry(key);
        } catch (const std::exception &) {
            // Counts as gone: the key before it is tried.
        }
        if (entry) {
            openEntry(entry, true);
            return;
        }
    }
}

void ReaderModel::openLinkedWeb(const Url &url)
{
    if (isWebLink(url))
        setDestination(ReaderDestination::web(url));
}

void ReaderModel::openWebsite()
{
    setShowSettings(false);
    QUrl home = website().url();
    QString path = home.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    home.setPath(path + raw(m_preferences.language) + u"/home/"_s);
    const Url url = Url::fromQUrl(home);
    if (isWebLink(url))
        setDestination(ReaderDestination::web(url));
}

} // namespace nvl
