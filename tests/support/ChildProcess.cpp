#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QMap>

using namespace Qt::StringLiterals;

namespace nvl::testing {

namespace {

const QString childFlag = u"--child"_s;

// Made on first use: registrations run as static initialisers of other files.
QMap<QString, ChildMain> &children()
{
    static QMap<QString, ChildMain> registered;
    return registered;
}

} // namespace

bool registerChild(const QString &name, ChildMain main)
{
    children().insert(name, std::move(main));
    return true;
}

std::optional<int> runChildIfAsked(const QStringList &programArguments)
{
    if (programArguments.size() < 3 || programArguments.at(1) != childFlag)
        return std::nullopt;
    const ChildMain main = children().value(programArguments.at(2));
    if (!main)
        return 2;
    return main(programArguments.mid(3));
}

void startChild(QProcess &process, const QString &name, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList {childFlag, name} + arguments);
}

} // namespace nvl::testing
