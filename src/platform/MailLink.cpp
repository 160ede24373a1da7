#include "platform/MailLink.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace nvl::MailLink {

Url withBody(const Url &shared)
{
    const QByteArray body = QUrl::toPercentEncoding(shared.url().toString(QUrl::FullyEncoded));
    return Url(u"mailto:?body="_s + QString::fromLatin1(body));
}

} // namespace nvl::MailLink
