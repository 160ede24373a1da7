#include "SeedSources.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

// nvl_seedgen <sourceDir> <outputFile>: builds the seed library package from its
// sources. Any fault in the sources ends the program with a message and status 1,
// which stops the build.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: nvl_seedgen <sourceDir> <outputFile>\n");
        return 2;
    }

    try {
        nvl::seed::writeSeedLibrary(arguments.at(1), arguments.at(2));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "nvl_seedgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
