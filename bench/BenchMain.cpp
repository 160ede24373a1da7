#include "PeerRatio.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    nvl::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    nvl::bench::printPeerRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
