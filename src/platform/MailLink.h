#pragma once

#include "platform/Url.h"

#include <QString>
#include <optional>

namespace nvl {

// The e-mail link that shares one address: it opens a new message in the desktop's
// mail program with the address as the whole body.
namespace MailLink {

// "mailto:?body=" and the address, every reserved character percent-encoded, so
// that nothing in the address can add a recipient, a subject or another header.
Url withBody(const Url &shared);

// "mailto:" with `address` as the whole path, every character that could end the path
// ("?", "#", line breaks) percent-encoded, so that a setting cannot add header fields.
// None for an empty address or one without exactly one "@" between two non-empty parts.
std::optional<Url> to(const QString &address);

} // namespace MailLink

} // namespace nvl
