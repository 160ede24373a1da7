#pragma once

#include "platform/Url.h"

namespace nvl {

// The e-mail link that shares one address: it opens a new message in the desktop's
// mail program with the address as the whole body.
namespace MailLink {

// "mailto:?body=" and the address, every reserved character percent-encoded, so
// that nothing in the address can add a recipient, a subject or another header.
Url withBody(const Url &shared);

} // namespace MailLink

} // namespace nvl
