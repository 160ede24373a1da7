#include "skills/SkillManual.h"

#include "library/Site.h"
#include "platform/Patterns.h"
#include "skills/WrittenPath.h"
#include "website/UpdateError.h"
#include "website/WebsiteTransport.h"

#include <QBuffer>
#include <QPdfDocument>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QRegularExpression &manualPathPattern()
{
    static const QRegularExpression pattern
        = patterns::whole(u"/skills/manuals/[a-z0-9]+(?:-[a-z0-9]+)*-guide-v[0-9]+(?:\\.[0-9]+)+\\.pdf"_s);
    return pattern;
}

// The PDF reader's own verdict: the document opens and has a page.
bool opensWithPages(const QByteArray &data)
{
    // The reader reads from the buffer for as long as the document is open, so the
    // buffer is declared first and destroyed last.
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument document;
    // A buffer is not sequential, so the document is read before load() returns.
    document.load(&buffer);
    const bool readable = document.status() == QPdfDocument::Status::Ready
        && document.error() == QPdfDocument::Error::None && document.pageCount() >= 1;
    document.close();
    return readable;
}

} // namespace

bool SkillManual::isAllowed(const Url &manual, const Url &page)
{
    if (!isOfficialURL(manual) || !isOfficialURL(page))
        return false;
    if (manual.writtenHost() != page.writtenHost() || manual.url().port() != page.url().port())
        return false;
    if (manual.url().hasQuery() || manual.url().hasFragment())
        return false;
    const std::optional<QString> path = writtenPath(manual);
    return path && patterns::matchesWhole(manualPathPattern(), *path);
}

QCoro::Task<QByteArray> SkillManual::download(Url url, UpdateTransport &transport)
{
    QCoro::Task<QByteArray> fetch = transport.data(std::move(url), maxBytes);
    QByteArray data = co_await std::move(fetch);
    co_return verified(std::move(data));
}

QCoro::Task<QByteArray> SkillManual::download(Url url)
{
    WebsiteTransport transport;
    QCoro::Task<QByteArray> fetch = download(std::move(url), transport);
    QByteArray data = co_await std::move(fetch);
    co_return data;
}

QByteArray SkillManual::verified(QByteArray data)
{
    if (data.size() > maxBytes || !data.startsWith(signature) || !opensWithPages(data))
        throw UpdateError::integrity();
    return data;
}

} // namespace nvl
