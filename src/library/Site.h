#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace nvl {

// The website origin: "https://" + the website host, no path and no trailing "/".
// Built once on first use from the build setting; an invalid host stops the program.
const Url &website();
QString websiteHost();
// The organisation dashboard host (a build setting), as written. It also serves the
// analytics snapshot.
QString dashboardHost();
// The host of the IP-to-country lookup service (a build setting), as written.
QString countryLookupHost();
// A bare host name: not empty, and "https://" + host parses to exactly that host (lower
// case, no scheme, port, path, query, fragment or user information of its own).
bool isBareHost(const QString &host);
// The hosts of the organisation's asset and union websites (build settings), as written.
QString assetWebsiteHost();
QString unionWebsiteHost();

// Tests (and only tests) may choose the host before anything has used the origin.
// Returns false, changing nothing, once the origin exists.
bool setWebsiteHostBeforeFirstUse(const QString &host);

// https, exactly the website host as written (no case folding), no port (not even
// :443), no user and no password. Path, query and fragment are not examined.
bool isOfficialURL(const Url &url);
// http or https as written, a host, no user and no password; a port is allowed.
bool isWebLink(const Url &url);

// An internet date-time ("2026-09-26T08:15:30.250Z", "2026-09-26T08:15:30+08:00"),
// with or without fractional seconds; anything else gives nothing.
std::optional<QDateTime> siteDate(const QString &text);

// 10 to 96 ASCII letters, digits, "." and "-", and nothing else.
bool validReleaseID(const QString &text);

// The website's full-text search page for a query, or nothing for a blank query.
std::optional<Url> websiteFullTextURL(const QString &query, Language language);

} // namespace nvl
