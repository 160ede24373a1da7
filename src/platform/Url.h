#pragma once

#include <QString>
#include <QUrl>

namespace nvl {

// An address together with the text it was written as. QUrl lower-cases the scheme
// and the host, drops an empty query and folds other spellings; rules that look at
// the address as written (the official-URL test compares the host without case
// folding) read the source text through this type.
class Url
{
public:
    Url() = default;
    // Parses `text` strictly; an unparsable text gives an invalid Url that keeps its text.
    explicit Url(const QString &text);
    // From an address the program built itself; the text is its fully encoded form.
    static Url fromQUrl(const QUrl &url);

    const QString &text() const { return m_text; }
    const QUrl &url() const { return m_url; }
    bool isValid() const { return m_url.isValid() && !m_url.isEmpty(); }

    // The parts as written in the text, before any normalisation.
    QString writtenScheme() const;  // text before the first ":", or empty
    QString writtenHost() const;    // host of the authority, without user info and port
    bool hasAuthority() const;      // "scheme://" is present
    bool hasWrittenPort() const;    // a ":" after the host, even when empty or 443
    bool hasWrittenUserInfo() const; // an "@" inside the authority

    // The text after the last "." of the decoded path's last segment, as it stands
    // (no case folding); empty when that segment has no ".".
    QString pathExtension() const;

    bool operator==(const Url &other) const { return m_text == other.m_text; }

private:
    friend class UrlOrigin;

    QString authority() const;

    QString m_text;
    QUrl m_url;
};

// A scheme and a host followed by "/", on which the addresses of its pages are read:
// listings build an address for every row, nearly always a page of the website.
class UrlOrigin
{
public:
    explicit UrlOrigin(const QString &text);

    // `text` parsed as Url's constructor parses it. Where it is the origin's text
    // followed by a path of letters, digits, "-", ".", "_", "~" and "/" alone, the origin
    // is taken as it was parsed once and only the path is read.
    Url page(const QString &text) const;

private:
    Url m_origin;
    bool m_plain = false; // a scheme, a host and "/", nothing else
};

size_t qHash(const Url &url, size_t seed = 0) noexcept;

} // namespace nvl
