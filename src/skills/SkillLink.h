#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace nvl {

// The canonical reference to one skill page: "https://" + website host + "/" + code +
// "/skills/" + slug + "/", never on the "www." alias, never with a fragment. Links made
// by from() always have that form; a link read from JSON may not, so whoever needs a
// canonical link checks it again with from().
struct SkillLink
{
    Url url;
    Language language = Language::en;

    bool operator==(const SkillLink &) const = default;

    // The canonical link of a skill page address, or nothing. An upper-case host or the
    // "www." alias is replaced by the website host and a fragment is dropped; a user,
    // password, port (even :443), query, plain http, another host, or a path that is not
    // "/" + one of the seven language codes + "/skills/" + slug + "/" is refused. A slug
    // is runs of a-z and 0-9 joined by single hyphens.
    static std::optional<SkillLink> from(const Url &url);

    // The skill's folder name in the offline store: the SHA-256 of the URL's text as
    // UTF-8, 64 lower-case hexadecimal digits.
    QString storageKey() const;

    // The page to open on the website, at `anchor` when it can carry one: no anchor, an
    // empty one, or one holding a control or format character (Cc, Cf) gives `url`.
    // The anchor is taken as decoded text and percent-encoded where a fragment needs it.
    Url onlineURL(const std::optional<QString> &anchor = std::nullopt) const;

    // {"url": the URL's text, "language": the code}, both required. Decoding applies
    // none of from()'s rules; it fails with json::JsonError for a missing key, a wrong
    // type, an unknown language code or a URL that does not parse.
    QJsonObject toJson() const;
    static SkillLink fromJson(const QJsonValue &value);
};

// Combines the URL and then the language.
size_t qHash(const SkillLink &link, size_t seed = 0) noexcept;

} // namespace nvl
