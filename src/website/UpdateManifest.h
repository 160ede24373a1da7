#pragma once

#include "website/ApplicationRelease.h"
#include "website/LibraryOffer.h"

#include <QJsonValue>
#include <optional>

namespace nvl {

// The update manifest ("downloads/macos/update.json").
struct UpdateManifest
{
    qint64 schema = 0;
    std::optional<ApplicationRelease> application;
    std::optional<LibraryOffer> library;

    bool operator==(const UpdateManifest &) const = default;

    // Schema 1, and an application offer, when there is one, with a build. The offers
    // themselves are judged by their own valid() where they are used.
    bool usable() const;

    // Fails with json::JsonError on a missing key or a value of the wrong type.
    static UpdateManifest fromJson(const QJsonValue &value);
};

} // namespace nvl
