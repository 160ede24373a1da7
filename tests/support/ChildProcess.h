#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nvl::testing {

// A test program started with "--child <name> <arguments…>" runs the child registered
// under that name instead of its tests and exits with its result: for a test that needs
// a process of its own, one to kill for instance.
using ChildMain = std::function<int(const QStringList &arguments)>;

// Registers `main` under `name`; meant for a namespace-scope initialiser:
//     const bool registered = registerChild(u"install"_s, installChild);
bool registerChild(const QString &name, ChildMain main);

// Runs the child the program's arguments name; nothing when it was not started as one.
std::optional<int> runChildIfAsked(const QStringList &programArguments);

// Starts this test program as the child `name`; its standard output can be read from
// `process`, its standard error goes to the test's own.
void startChild(QProcess &process, const QString &name, const QStringList &arguments = {});

} // namespace nvl::testing
