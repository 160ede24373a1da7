#include "support/FakeWebsite.h"

#include "library/Site.h"
#include "platform/Sha256.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>
#include <zlib.h>

namespace nvl::testing {

namespace {

QByteArray compactJson(const QJsonValue &json)
{
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar is written as the one element of an array, then unwrapped, so
    // strings are escaped exactly as QJsonDocument escapes them elsewhere.
    const QByteArray wrapped = QJsonDocument(QJsonArray {json}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

FakeWebsite::Response notFound()
{
    return {"Not found\n", "text/plain; charset=utf-8", 404, {}, {}};
}

} // namespace

QByteArray FakeWebsite::Delivery::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void FakeWebsite::put(const QByteArray &target, Response response)
{
    m_responses.insert(target, std::move(response));
}

void FakeWebsite::put(const QByteArray &target, const QByteArray &body, const QByteArray &mime)
{
    put(target, Response {body, mime, 200, {}, {}});
}

void FakeWebsite::putJson(const QByteArray &target, const QJsonValue &json)
{
    putJson(target, compactJson(json));
}

void FakeWebsite::putJson(const QByteArray &target, const QByteArray &json)
{
    put(target, json, "application/json");
}

void FakeWebsite::redirect(const QByteArray &target, const QByteArray &location, int status)
{
    put(target, Response {{}, {}, status, {}, location});
}

void FakeWebsite::remove(const QByteArray &target)
{
    m_responses.remove(target);
}

std::optional<FakeWebsite::Response> FakeWebsite::response(const QByteArray &target) const
{
    const auto found = m_responses.constFind(target);
    if (found == m_responses.cend())
        return std::nullopt;
    return *found;
}

FakeWebsite::Pin FakeWebsite::pin(const QByteArray &target) const
{
    const std::optional<Response> stored = response(target);
    if (!stored)
        throw std::logic_error("FakeWebsite::pin: nothing is stored at " + target.toStdString());
    return {Url(website().text() + QString::fromLatin1(target)), stored->body.size(), Sha256::hex(stored->body),
        QString::fromLatin1(stored->mime)};
}

void FakeWebsite::flipByte(const QByteArray &target, qsizetype index)
{
    // Checked here rather than when serving: a flip that silently missed the body
    // would let a test of verification pass for the wrong reason.
    const std::optional<Response> stored = response(target);
    if (!stored || index < 0 || index >= stored->body.size())
        throw std::logic_error(
            "FakeWebsite::flipByte: no byte " + std::to_string(index) + " at " + target.toStdString());
    m_faults[target].flippedByte = index;
}

void FakeWebsite::wrongMime(const QByteArray &target, const QByteArray &mime)
{
    m_faults[target].mime = mime;
}

void FakeWebsite::declareLength(const QByteArray &target, qint64 n)
{
    m_faults[target].declaredLength = n;
}

void FakeWebsite::omitLength(const QByteArray &target)
{
    m_faults[target].omittedLength = true;
}

void FakeWebsite::stall(const QByteArray &target, qint64 afterBytes)
{
    m_faults[target].stallAfter = afterBytes;
}

void FakeWebsite::gzip(const QByteArray &target)
{
    m_faults[target].gzip = true;
}

void FakeWebsite::redirectTo(const QByteArray &target, const QByteArray &location, int status)
{
    m_faults[target].redirect = std::pair(location, status);
}

void FakeWebsite::clearFaults(const QByteArray &target)
{
    m_faults.remove(target);
}

void FakeWebsite::clearAllFaults()
{
    m_faults.clear();
}

FakeWebsite::Faults FakeWebsite::faults(const QByteArray &target) const
{
    return m_faults.value(target);
}

FakeWebsite::Delivery FakeWebsite::deliver(Request request)
{
    const Faults faults = m_faults.value(request.target);
    Response answer = faults.redirect ? Response {{}, {}, faults.redirect->second, {}, faults.redirect->first}
                                      : response(request.target).value_or(notFound());
    const bool head = request.method == "HEAD";
    m_requests.append(std::move(request));

    if (faults.flippedByte && *faults.flippedByte < answer.body.size())
        answer.body[*faults.flippedByte] = char(~answer.body.at(*faults.flippedByte));
    if (faults.mime)
        answer.mime = *faults.mime;

    Delivery delivery;
    delivery.status = answer.status;
    if (!answer.mime.isEmpty())
        delivery.headers.append({"Content-Type", answer.mime});
    if (!answer.location.isEmpty())
        delivery.headers.append({"Location", answer.location});
    if (faults.gzip)
        delivery.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    delivery.headers.append(answer.headers);

    delivery.gzip = faults.gzip;
    delivery.decodedBody = answer.body;
    delivery.wireBody = faults.gzip ? gzipCompress(answer.body) : answer.body;
    if (faults.declaredLength)
        delivery.contentLength = *faults.declaredLength;
    else if (!faults.omittedLength)
        delivery.contentLength = delivery.wireBody.size();
    delivery.stallAfter = faults.stallAfter;
    // Without a length, or with a false one, the end of the connection is what ends the
    // body for the client; the connection cannot carry another response.
    delivery.closeAfterBody = delivery.contentLength != delivery.wireBody.size();
    if (head) {
        delivery.wireBody.clear();
        delivery.decodedBody.clear();
        delivery.closeAfterBody = false;
    }
    return delivery;
}

QList<QByteArray> FakeWebsite::requestedTargets() const
{
    QList<QByteArray> targets;
    for (const Request &request : m_requests)
        targets.append(request.target);
    return targets;
}

QByteArray FakeWebsite::targetOf(const Url &url)
{
    // The same request target Qt's HTTP client sends for the address.
    QUrl copy = url.url();
    QUrl::FormattingOptions format
        = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded;
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

QByteArray FakeWebsite::gzipCompress(QByteArrayView bytes)
{
    z_stream stream {};
    // Window bits 15 + 16: zlib writes the gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("FakeWebsite::gzipCompress: deflateInit2 failed");
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("FakeWebsite::gzipCompress: deflate did not finish");
    out.truncate(written);
    return out;
}

} // namespace nvl::testing
