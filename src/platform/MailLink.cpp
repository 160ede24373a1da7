#include "platform/MailLink.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace nvl::MailLink {

Url withBody(const Url &shared)
{
    const QByteArray body = QUrl::toPercentEncoding(shared.url().toString(QUrl::FullyEncoded));
    return Url(u"mailto:?body="_s + QString::fromLatin1(body));
}

std::optional<Url> to(const QString &address)
{
    const QString trimmed = address.trimmed();
    const qsizetype at = trimmed.indexOf(u'@');
    if (trimmed.isEmpty() || at <= 0 || at == trimmed.size() - 1 || trimmed.indexOf(u'@', at + 1) >= 0)
        return std::nullopt;
    // Letters, digits and the characters an address keeps as they stand; everything else,
    // "?" and "#" and control characters among it, is encoded inside the path.
    const QByteArray path = QUrl::toPercentEncoding(trimmed, "@.!$&'*+-/=^_`{|}~");
    Url url(u"mailto:"_s + QString::fromLatin1(path));
    if (!url.url().isValid())
        return std::nullopt;
    return url;
}

} // namespace nvl::MailLink
