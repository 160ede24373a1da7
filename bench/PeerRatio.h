#pragma once

#include <map>
#include <string>

namespace nvl::bench {

// Asks for a line after the run that gives the real time of the benchmark `measured`
// as a multiple of the benchmark `peer` measured in the same run. Call it from a
// static initialiser next to the two BENCHMARK registrations.
bool registerPeerRatio(std::string measured, std::string peer);

// Prints every registered ratio whose two sides ran; `realTimes` maps benchmark names
// to their real time per iteration.
void printPeerRatios(const std::map<std::string, double> &realTimes);

} // namespace nvl::bench
