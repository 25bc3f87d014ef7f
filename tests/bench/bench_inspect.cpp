// The report inspector's speed on a report of the largest size (65,535 bytes of enumeration data).
//
// BM_InspectCompositeDevice: a real device's enumeration, for scale. BM_InspectRandomBytes:
// arbitrary bytes, where every position is tried and nothing is found. BM_InspectUsagePages:
// "05 01" over and over, bytes that make every second position look like the start of a report
// descriptor that never closes; the search's budget keeps it bounded (goal: at most 10 times
// BM_InspectRandomBytes).
#include <benchmark/benchmark.h>

#include <random>

#include "descriptor_sets.h"
#include "inspect/inspection.h"

namespace tarvik::inspect {
namespace {

using testing::Bytes;

Bytes Largest(const Bytes& pattern) {
    Bytes data;
    while (data.size() < 65535) data.insert(data.end(), pattern.begin(), pattern.end());
    data.resize(65535);
    return testing::Report(data);
}

void Inspect(benchmark::State& state, const Bytes& file) {
    for (auto _ : state) {
        Inspection inspection = InspectReport(file);
        benchmark::DoNotOptimize(inspection);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_InspectCompositeDevice(benchmark::State& state) {
    Inspect(state, testing::Report(testing::CompositeEnumeration()));
}

void BM_InspectRandomBytes(benchmark::State& state) {
    std::mt19937 random(1);
    Bytes data(65535);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    Inspect(state, testing::Report(data));
}

void BM_InspectUsagePages(benchmark::State& state) { Inspect(state, Largest({0x05, 0x01})); }

BENCHMARK(BM_InspectCompositeDevice);
BENCHMARK(BM_InspectRandomBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectUsagePages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvik::inspect

BENCHMARK_MAIN();
