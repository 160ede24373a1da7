#pragma once

#include <optional>

namespace nvl::bench {

// Runs the start-up child this program was started as ("--startup-child <side>", a side
// of StartupBench.cpp), before anything else of the program; nothing otherwise.
std::optional<int> runStartupChildIfAsked(int argc, char **argv);

} // namespace nvl::bench
