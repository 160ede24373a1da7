#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QString identifier()
{
    return QStringLiteral(NVL_BUNDLE_IDENTIFIER);
}

} // namespace nvl::Bundle
