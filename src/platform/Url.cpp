#include "platform/Url.h"

#include <QHashFunctions>
#include <algorithm>

namespace nvl {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isSchemeText(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    for (const QChar c : text) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// Splits the host-and-port part of an authority (user info already removed).
// Returns the host; `portSeparator` is the index of the ":" before the port, or -1.
QStringView splitHost(QStringView hostAndPort, qsizetype &portSeparator)
{
    portSeparator = -1;
    if (hostAndPort.startsWith(u'[')) {
        // An IP literal: a colon inside the brackets is part of the address.
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0)
            return hostAndPort;
        if (close + 1 < hostAndPort.size() && hostAndPort.at(close + 1) == u':')
            portSeparator = close + 1;
        return hostAndPort.first(close + 1);
    }
    portSeparator = hostAndPort.lastIndexOf(u':');
    return portSeparator < 0 ? hostAndPort : hostAndPort.first(portSeparator);
}

QStringView hostAndPortOf(QStringView authority)
{
    const qsizetype at = authority.lastIndexOf(u'@');
    return at < 0 ? authority : authority.sliced(at + 1);
}

} // namespace

Url::Url(const QString &text)
    : m_text(text)
    , m_url(text, QUrl::StrictMode)
{
}

Url Url::fromQUrl(const QUrl &url)
{
    Url result;
    result.m_text = url.toString(QUrl::FullyEncoded);
    result.m_url = url;
    return result;
}

UrlOrigin::UrlOrigin(const QString &text)
    : m_origin(text)
{
    const QUrl &url = m_origin.m_url;
    m_plain = m_origin.isValid() && text.endsWith(u'/') && !url.host().isEmpty() && url.path() == u"/"
        && url.port() == -1 && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

Url UrlOrigin::page(const QString &text) const
{
    const QString &prefix = m_origin.m_text;
    if (!m_plain || !text.startsWith(prefix))
        return Url(text);
    const QStringView path = QStringView(text).sliced(prefix.size() - 1);
    const auto plain = [](QChar c) {
        return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'_' || c == u'~'
            || c == u'/';
    };
    if (!std::all_of(path.begin(), path.end(), plain))
        return Url(text);
    Url result;
    result.m_text = text;
    result.m_url = m_origin.m_url;
    result.m_url.setPath(path.toString(), QUrl::StrictMode);
    return result;
}

QString Url::writtenScheme() const
{
    const qsizetype colon = m_text.indexOf(u':');
    if (colon < 0)
        return {};
    const QStringView candidate = QStringView(m_text).first(colon);
    return isSchemeText(candidate) ? candidate.toString() : QString();
}

bool Url::hasAuthority() const
{
    const QString scheme = writtenScheme();
    return !scheme.isEmpty() && QStringView(m_text).sliced(scheme.size()).startsWith(u"://");
}

QString Url::authority() const
{
    if (!hasAuthority())
        return {};
    const QStringView rest = QStringView(m_text).sliced(writtenScheme().size() + 3);
    qsizetype end = rest.size();
    for (const QChar terminator : {u'/', u'?', u'#'}) {
        const qsizetype found = rest.indexOf(terminator);
        if (found >= 0 && found < end)
            end = found;
    }
    return rest.first(end).toString();
}

QString Url::writtenHost() const
{
    const QString whole = authority();
    qsizetype portSeparator = -1;
    return splitHost(hostAndPortOf(whole), portSeparator).toString();
}

bool Url::hasWrittenPort() const
{
    const QString whole = authority();
    qsizetype portSeparator = -1;
    splitHost(hostAndPortOf(whole), portSeparator);
    return portSeparator >= 0;
}

bool Url::hasWrittenUserInfo() const
{
    return authority().contains(u'@');
}

QString Url::pathExtension() const
{
    const QString path = m_url.path(QUrl::FullyDecoded);
    const QStringView lastSegment = QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = lastSegment.lastIndexOf(u'.');
    return dot < 0 ? QString() : lastSegment.sliced(dot + 1).toString();
}

size_t qHash(const Url &url, size_t seed) noexcept
{
    return qHash(url.text(), seed);
}

} // namespace nvl
