#pragma once

#include "platform/Url.h"

#include <QString>
#include <optional>

namespace nvl {

// The path of an address with an authority exactly as written, percent escapes and
// all: QUrl decodes escapes of unreserved characters ("%61" reads as "a"), and the
// skill address rules refuse any escape. Nothing for an address without "scheme://".
std::optional<QString> writtenPath(const Url &url);

} // namespace nvl
