#include "platform/Bundle.h"

#include "BuildPaths.h"
#include "platform/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace nvl::Bundle {

QString resourceDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("NVL_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isDir() ? QDir(fromEnvironment).absolutePath() : QString();

    if (QCoreApplication::instance()) {
        const QDir beside(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/norvale"));
        if (beside.exists())
            return beside.absolutePath();
    }
    const QDir buildTree(QStringLiteral(NVL_BUILD_BUNDLE_DIR));
    return buildTree.exists() ? buildTree.absolutePath() : QString();
}

QString resourcePath(const QString &name)
{
    const QString directory = resourceDirectory();
    return directory.isEmpty() ? QString() : directory + u'/' + name;
}

std::optional<QByteArray> readFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString identifier()
{
    return QStringLiteral(NVL_BUNDLE_IDENTIFIER);
}

const BundleInfo &info()
{
    static const BundleInfo bundleInfo = readInfo(resourcePath(QStringLiteral("Info.json")));
    return bundleInfo;
}

BundleInfo readInfo(const QString &path)
{
    // The file is the build's own; if it is damaged the about page shows blanks
    // rather than the program refusing to start.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject document;
    try {
        const QJsonValue value = json::parse(file.readAll());
        if (!value.isObject())
            return {};
        document = value.toObject();
    } catch (const json::JsonError &) {
        return {};
    }
    const auto text = [&document](const char *key) { return document.value(QLatin1StringView(key)).toString(); };
    return BundleInfo {
        .version = text("CFBundleShortVersionString"),
        .build = text("CFBundleVersion"),
        .displayName = text("CFBundleDisplayName"),
        .distributionChannel = text("NVLDistributionChannel"),
        .identifier = text("CFBundleIdentifier"),
    };
}

} // namespace nvl::Bundle
