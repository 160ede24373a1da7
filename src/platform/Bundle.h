#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace nvl {

// The bundle's information, from the "Info.json" the build writes into the
// bundle folder. Any member that is missing or not a string is empty.
struct BundleInfo
{
    QString version; // "CFBundleShortVersionString", e.g. "0.1.0"
    QString build; // "CFBundleVersion"
    QString displayName; // "CFBundleDisplayName"
    QString distributionChannel; // "NVLDistributionChannel"
    QString identifier; // "CFBundleIdentifier"

    bool operator==(const BundleInfo &) const = default;
};

} // namespace nvl

namespace nvl::Bundle {

// The folder of the application's bundled resources: $NVL_RESOURCES when set,
// else share/norvale beside the executable's folder (an installation and the
// build tree have the same shape), else the build tree's bundle folder.
// Empty when none of them exists.
QString resourceDirectory();

// The path of a bundled resource, e.g. resourcePath("Library.sqlite").
QString resourcePath(const QString &name);

// The whole of a bundled file; nothing for an empty path or a file that cannot be opened
// or read to its end.
std::optional<QByteArray> readFile(const QString &path);

// The bundle identifier, which names the per-user support folder.
QString identifier();

// The information of the bundle folder, read once per process. A missing or
// malformed file gives empty members; nothing is reported.
const BundleInfo &info();
// The information in one file, with the same rules (read on every call).
BundleInfo readInfo(const QString &path);

} // namespace nvl::Bundle
