#pragma once

#include "website/AppVersion.h"
#include "website/SystemDescription.h"
#include "website/UpdatePayload.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace nvl {

// An application image on offer.
struct ApplicationRelease
{
    // The largest disk image accepted (500 MiB).
    static constexpr qint64 maxDownloadBytes = 0x1F400000;

    QString version; // three dot-separated numbers when valid
    std::optional<qint64> build;
    QString minimumMacOS; // two or three dot-separated numbers when valid
    UpdatePayload download;
    std::optional<QMap<QString, QString>> notes; // carried along; no update rule reads them

    bool operator==(const ApplicationRelease &) const = default;

    // version + ":" + build (0 without one), e.g. "2.4.1:57".
    QString id() const;

    // Version of three numbers of 1–4 digits, minimum system of two or three numbers
    // of 1–2 digits, a build above 0 when there is one, and a "dmg" download within
    // maxDownloadBytes.
    bool valid() const;

    // With a build, only the builds are compared; without one, the versions' numbers.
    bool isNewer(const QString &installedVersion, qint64 installedBuild) const;

    // Whether the image runs on `system`: false for anything but macOS, and for a
    // minimum that is not two or three numbers; an equal version is compatible.
    bool compatible(const SystemDescription &system = SystemDescription::running()) const;

    // The numbers of a dotted version text (see AppVersion::fromText).
    static AppVersion numbers(QStringView text) { return AppVersion::fromText(text); }

    // Fails with json::JsonError on a missing key or a value of the wrong type.
    static ApplicationRelease fromJson(const QJsonValue &value, const QString &path = {});
};

} // namespace nvl
