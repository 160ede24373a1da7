#pragma once

// Small helpers shared by the skill tests: addresses on the website host written as
// "{host}" templates, and the UpdateError kind a call throws.

#include "library/Site.h"
#include "platform/Url.h"
#include "website/UpdateError.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace nvl::testing {

// "{host}" replaced by the website host, "{HOST}" by the same in upper case.
inline QString onSite(const char *pattern)
{
    QString text = QString::fromUtf8(pattern);
    text.replace(QStringLiteral("{host}"), websiteHost());
    text.replace(QStringLiteral("{HOST}"), websiteHost().toUpper());
    return text;
}

inline Url siteUrl(const char *pattern)
{
    return Url(onSite(pattern));
}

inline std::string kindName(std::optional<UpdateError::Kind> kind)
{
    if (!kind)
        return "no UpdateError";
    switch (*kind) {
    case UpdateError::Kind::http:
        return "http";
    case UpdateError::Kind::invalid:
        return "invalid";
    case UpdateError::Kind::integrity:
        return "integrity";
    }
    return "?";
}

// The kind of the UpdateError that `call` throws, or nothing when it returns.
inline std::optional<UpdateError::Kind> updateErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const UpdateError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace nvl::testing
