#include "support/BuildTree.h"

#include "BuildPaths.h"

namespace nvl::testing {

QString seedLibraryPath()
{
    return QStringLiteral(NVL_SEED_LIBRARY);
}

QString testSourceDirectory()
{
    return QStringLiteral(NVL_TEST_SOURCE_DIR);
}

QString buildDirectory()
{
    return QStringLiteral(NVL_BUILD_DIR);
}

QString norvaleProgram()
{
    return QStringLiteral(NVL_NORVALE_BINARY);
}

} // namespace nvl::testing
