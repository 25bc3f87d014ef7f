// The link's speed against the simulated adapter, through the real descriptor-based report I/O.
//
// BM_UpgradeJob runs the whole upgrade job (one erase and 1,576 write exchanges for 81,920 bytes)
// with no adapter latency; BM_BareExchangeLoop sends the same 1,577 requests, built beforehand,
// over the same transport in a bare write/poll/read loop without any check. Their ratio is the
// link's own cost (goal: at most 1.25). BM_UpgradeJobLatency1ms runs the job with 1 ms of adapter
// latency per exchange (goal: at most 1.05 x 1,577 ms); BM_BareExchangeLoopLatency1ms is the bare
// loop with that latency, the floor the transport and the machine set.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "link/adapter_link.h"
#include "link/link_jobs.h"
#include "link/link_messages.h"
#include "link/report_frame.h"
#include "platform/window_messages.h"
#include "sim/simulated_adapter.h"

namespace tarvik {
namespace {

constexpr std::uint32_t kStart = 0x0800C000;
constexpr std::uint32_t kLength = 0x14000;
constexpr std::size_t kExchanges = 1 + (kLength + 51) / 52;

// Counts the progress posts instead of queueing them, so that the job's posting costs what a
// post costs and nothing piles up.
class CountingRouter : public WindowMessageRouter {
  public:
    void route(const Message& message) override {
        if (message.number == WM_UPGRADE_PROGRESS) ++progress;
    }
    std::atomic<std::uint64_t> progress{0};
};

class Nobody : public WindowMessageReceiver {
  public:
    void receiveMessage(const Message&) override {}
};

// A plugged-in simulated adapter reached through the link's opener, and an upgrade prepared as the
// firmware side prepares it.
class Bench {
  public:
    explicit Bench(std::chrono::microseconds latency) {
        sim.setLatency(latency);
        sim.plug();
        InstallReportDeviceOpener(&sim);
        SetAdapterDevicePath(sim.interfacePath());
        std::memset(FlashImage, 0xFF, sizeof FlashImage);
        for (std::size_t i = 0; i < 56076; ++i)
            FlashImage[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
        const std::uint8_t block[8] = {0x55, 1, 1, 0, 0x00, 0xC0, 0x00, 0x08};
        std::memcpy(FlashImage + 0x13FC0, block, sizeof block);
        FlashImage[0x13FFF] = 0xAA;
        UpgradeJob.eraseParams[0] = 3;
        UpgradeJob.eraseParams[1] = 4;
        UpgradeJob.eraseParamCount = 2;
        UpgradeJob.writeStart = kStart;
        UpgradeJob.writeLength = kLength;
        InstallWindowMessageRouter(&router);
        window = RegisterWindow(&nobody);
    }
    ~Bench() {
        UnregisterWindow(window);
        InstallWindowMessageRouter(nullptr);
        InstallReportDeviceOpener(nullptr);
    }

    bool flashHoldsTheImage() const {
        return sim.readFlash(kStart, kLength) ==
               std::vector<std::uint8_t>(FlashImage, FlashImage + kLength);
    }

    sim::SimulatedAdapter sim;
    CountingRouter router;
    Nobody nobody;
    WindowHandle window = 0;
};

void runJobs(benchmark::State& state, Bench& bench) {
    std::uint64_t jobs = 0;
    for (auto _ : state) {
        RunUpgradeJob(bench.window);
        ++jobs;
    }
    if (bench.router.progress != jobs * 100 || !bench.flashHoldsTheImage()) {
        state.SkipWithError("the upgrade job did not complete");
    }
    state.counters["exchanges"] = static_cast<double>(kExchanges);
}

void BM_UpgradeJob(benchmark::State& state) {
    Bench bench(std::chrono::microseconds(0));
    runJobs(state, bench);
}

void BM_UpgradeJobLatency1ms(benchmark::State& state) {
    Bench bench(std::chrono::milliseconds(1));
    runJobs(state, bench);
}

void bareExchangeLoop(benchmark::State& state, std::chrono::microseconds latency) {
    Bench bench(latency);
    std::vector<std::array<std::uint8_t, kReportSize>> requests(kExchanges);
    for (auto& r : requests) r.fill(0);
    PutU32(requests[0].data(), 1, 0x55);
    PutU32(requests[0].data(), 9, 2);
    requests[0][13] = 3;
    requests[0][14] = 4;
    for (std::size_t i = 1; i < kExchanges; ++i) {
        const std::uint32_t done = static_cast<std::uint32_t>(i - 1) * 52;
        const std::uint32_t n = std::min<std::uint32_t>(52, kLength - done);
        PutU32(requests[i].data(), 1, 0x57);
        PutU32(requests[i].data(), 5, kStart + done);
        PutU32(requests[i].data(), 9, n);
        std::memcpy(requests[i].data() + 13, FlashImage + done, n);
    }
    ReportHandle writeHandle = kNoReportHandle;
    ReportHandle readHandle = kNoReportHandle;
    ReportNumbering numbering;
    bench.sim.open(bench.sim.interfacePath(), ReportDirection::Write, &writeHandle, &numbering);
    bench.sim.open(bench.sim.interfacePath(), ReportDirection::Read, &readHandle, &numbering);
    const int writeFd = static_cast<int>(writeHandle);
    const int readFd = static_cast<int>(readHandle);
    std::uint8_t response[kReportSize];
    for (auto _ : state) {
        for (const auto& request : requests) {
            benchmark::DoNotOptimize(::write(writeFd, request.data(), request.size()));
            pollfd p{readFd, POLLIN, 0};
            ::poll(&p, 1, 2000);
            benchmark::DoNotOptimize(::read(readFd, response, sizeof response));
        }
    }
    ::close(writeFd);
    ::close(readFd);
    if (!bench.flashHoldsTheImage()) state.SkipWithError("the adapter did not take the image");
    state.counters["exchanges"] = static_cast<double>(kExchanges);
}

void BM_BareExchangeLoop(benchmark::State& state) {
    bareExchangeLoop(state, std::chrono::microseconds(0));
}

// The floor under BM_UpgradeJobLatency1ms: the same bare loop with the adapter's 1 ms.
void BM_BareExchangeLoopLatency1ms(benchmark::State& state) {
    bareExchangeLoop(state, std::chrono::milliseconds(1));
}

BENCHMARK(BM_UpgradeJob)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareExchangeLoop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UpgradeJobLatency1ms)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareExchangeLoopLatency1ms)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tarvik

BENCHMARK_MAIN();
