#pragma once

// Where this build tree and its sources stand. Only BuildTree.cpp knows the paths, so
// that every other test object compiles the same in any clone of the project.

#include <QString>

namespace nvl::testing {

QString seedLibraryPath();     // the seed library the build generated
QString testSourceDirectory(); // tests/ of the source tree
QString buildDirectory();      // the build tree
QString norvaleProgram();      // the built program

} // namespace nvl::testing
