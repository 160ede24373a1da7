#include "library/Site.h"

#include "platform/Patterns.h"

#include <QTime>
#include <QUrl>
#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The host a test chose before the origin was made, and whether the origin exists.
// Both change under the one mutex so a late choice can never race the origin's creation.
std::mutex hostMutex;
bool originMade = false;
std::optional<QString> chosenHost;

struct Origin
{
    QString host;
    Url url;
};

QString takeWebsiteHost()
{
    const std::lock_guard lock(hostMutex);
    originMade = true;
    return chosenHost.value_or(QString::fromUtf8(NVL_WEBSITE_HOST));
}

Origin makeOrigin()
{
    const QString host = takeWebsiteHost();
    const QString text = u"https://"_s + host;
    const QUrl parsed(text, QUrl::StrictMode);
    // The host must be written exactly as QUrl keeps it (lower case, ASCII-compatible
    // form, nothing else in the authority); otherwise the official-URL test, which
    // compares written text, could never agree with the origin's own text.
    const bool plainHost = parsed.isValid() && !host.isEmpty() && parsed.host(QUrl::FullyEncoded) == host
        && parsed.port() == -1 && parsed.userInfo().isEmpty() && parsed.path().isEmpty() && !parsed.hasQuery()
        && !parsed.hasFragment();
    if (!plainHost)
        qFatal("The website host \"%s\" is not a valid host name", qUtf8Printable(host));
    Url url = Url::fromQUrl(parsed);
    if (url.text() != text)
        qFatal(
            "The website origin came out as \"%s\", not as \"%s\"", qUtf8Printable(url.text()), qUtf8Printable(text));
    return {host, std::move(url)};
}

const Origin &origin()
{
    static const Origin value = makeOrigin();
    return value;
}

const QRegularExpression &internetDateTimePattern()
{
    static const QRegularExpression pattern = patterns::whole(
        uR"(([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\.([0-9]+))?(?:(Z)|([+-])([0-9]{2}):([0-9]{2})))"_s);
    return pattern;
}

bool isReleaseIDCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

// Runs of white space (Unicode's, line separators and U+0085 included) become one space;
// leading and trailing runs go.
QList<char32_t> collapsedWhiteSpace(const QString &text)
{
    QList<char32_t> collapsed;
    bool pendingSpace = false;
    // toUcs4 turns a lone surrogate into U+FFFD, as the percent-encoding later would.
    const QList<uint> scalars = text.toUcs4();
    for (const char32_t c : scalars) {
        if (QChar::isSpace(c)) {
            pendingSpace = !collapsed.isEmpty();
            continue;
        }
        if (pendingSpace)
            collapsed.append(U' ');
        pendingSpace = false;
        collapsed.append(c);
    }
    return collapsed;
}

constexpr qsizetype fullTextQueryLimit = 160; // Unicode scalar values

// A host name that ends where the first of "/", "?" or "#" follows it and has no user
// info, port or bracketed address in it.
bool isPlainHost(QStringView host)
{
    return !host.isEmpty() && !host.startsWith(u'[') && std::none_of(host.begin(), host.end(), [](QChar c) {
        return c == u':' || c == u'@' || c == u'/' || c == u'?' || c == u'#';
    });
}

} // namespace

const Url &website()
{
    return origin().url;
}

QString websiteHost()
{
    return origin().host;
}

QString dashboardHost()
{
    return QString::fromUtf8(NVL_DASHBOARD_HOST);
}

QString countryLookupHost()
{
    return QString::fromUtf8(NVL_COUNTRY_LOOKUP_HOST);
}

bool isBareHost(const QString &host)
{
    if (!isPlainHost(host))
        return false;
    const QUrl parsed(u"https://"_s + host, QUrl::StrictMode);
    return parsed.isValid() && parsed.host(QUrl::FullyEncoded) == host && parsed.port() == -1
        && parsed.userInfo().isEmpty() && parsed.path().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment();
}

QString assetWebsiteHost()
{
    return QString::fromUtf8(NVL_PARTNER_ASSET_HOST);
}

QString unionWebsiteHost()
{
    return QString::fromUtf8(NVL_PARTNER_UNION_HOST);
}

bool setWebsiteHostBeforeFirstUse(const QString &host)
{
    const std::lock_guard lock(hostMutex);
    if (originMade)
        return false;
    chosenHost = host;
    return true;
}

bool isOfficialURL(const Url &url)
{
    // Every row of every listing is tested here, nearly always a page of the website as
    // the package writes it: "https://", the host and "/" settle the scheme, the host, the
    // port and the user info as the written parts below read them, without taking the
    // text apart (the host holds none of ":", "@", "/", "?", "#" or "[").
    const QString host = websiteHost();
    const QStringView text(url.text());
    static constexpr QStringView scheme = u"https://";
    if (text.startsWith(scheme) && text.size() > scheme.size() + host.size()
        && text.sliced(scheme.size(), host.size()) == host && text.at(scheme.size() + host.size()) == u'/'
        && isPlainHost(host))
        return url.isValid();
    return url.isValid() && url.writtenScheme() == u"https" && url.hasAuthority() && url.writtenHost() == websiteHost()
        && !url.hasWrittenPort() && !url.hasWrittenUserInfo();
}

bool isWebLink(const Url &url)
{
    const QString scheme = url.writtenScheme();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && url.hasAuthority()
        && !url.writtenHost().isEmpty() && !url.hasWrittenUserInfo();
}

std::optional<QDateTime> siteDate(const QString &text)
{
    const QRegularExpressionMatch match = internetDateTimePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };

    const QDate date(number(1), number(2), number(3));
    // Fractions finer than a millisecond are cut, not rounded, so that .9999 stays in its second.
    const int milliseconds = match.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.capturedView(9) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

bool validReleaseID(const QString &text)
{
    return text.size() >= 10 && text.size() <= 96 && std::all_of(text.cbegin(), text.cend(), isReleaseIDCharacter);
}

std::optional<Url> websiteFullTextURL(const QString &query, Language language)
{
    QList<char32_t> scalars = collapsedWhiteSpace(query);
    if (scalars.isEmpty())
        return std::nullopt;
    if (scalars.size() > fullTextQueryLimit)
        scalars.resize(fullTextQueryLimit);
    const QString text = QString::fromUcs4(scalars.constData(), scalars.size());

    // toPercentEncoding leaves only unreserved characters as they are, so a space is
    // %20 and "+" is %2B: the search page must not read "+" as a space.
    const QString encodedQuery = u"lang="_s + QString::fromLatin1(QUrl::toPercentEncoding(raw(language))) + u"&q="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(text));
    const Url url(website().text() + u"/research-search/?"_s + encodedQuery);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace nvl
