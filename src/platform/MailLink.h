#pragma once

#include "platform/Url.h"

namespace nvl {

// The e-mail link that shares an address on a desktop without a system share menu:
// "mailto:?body=" and the address, every reserved character percent-encoded, so that
// nothing in the address can add a recipient, a subject or another header.
Url mailLinkFor(const Url &shared);

} // namespace nvl
