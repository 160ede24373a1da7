#include "PeerRatio.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace nvl::bench {

namespace {

// A function-local list, so that registrations from other files' static initialisers
// never find it unconstructed.
std::vector<std::pair<std::string, std::string>> &ratios()
{
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}

} // namespace

bool registerPeerRatio(std::string measured, std::string peer)
{
    ratios().emplace_back(std::move(measured), std::move(peer));
    return true;
}

void printPeerRatios(const std::map<std::string, double> &realTimes)
{
    for (const auto &[measured, peer] : ratios()) {
        const auto measuredTime = realTimes.find(measured);
        const auto peerTime = realTimes.find(peer);
        if (measuredTime == realTimes.end() || peerTime == realTimes.end() || peerTime->second <= 0)
            continue;
        std::printf("ratio %s / %s = %.3f\n", measured.c_str(), peer.c_str(), measuredTime->second / peerTime->second);
    }
}

} // namespace nvl::bench
