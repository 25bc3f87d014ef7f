// The settle wait on the program's real timer service, against the monotonic clock: the worker
// is never asked before a full period has passed since the adapter arrived.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "discovery/settle_timer.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/device_installation.h"
#include "platform/qt/timer_service.h"
#include "platform/thread_messages.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;

class NoMessages : public WindowMessageReceiver {
public:
    void receiveMessage(const Message&) override {}
};

// Nothing is pending; notes when each tick asked.
class TimedInstallationQueue : public DeviceInstallationQueue {
public:
    std::int32_t waitNoPendingInstallEvents(std::uint32_t) override {
        asked.push_back(Clock::now());
        return kWaitObject0;
    }
    std::vector<Clock::time_point> asked;
};

void RunEventLoopFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(SettleTimerClockTest, WorkerIsNeverAskedBeforeAFullPeriod) {
    int argc = 1;
    char name[] = "settle_timer_clock_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QtTimerService timers;
    InstallTimerService(&timers);
    TimedInstallationQueue installation;
    InstallDeviceInstallationQueue(&installation);
    AdapterLink.workerThread = EnsureThreadQueue();  // the test thread plays the worker

    // Waits started at many points of a second: a timer that rounds its expiry to a convenient
    // moment (as Qt's default coarse timers do, by up to 5 %) fires early for some of them.
    constexpr int kWindows = 12;
    std::vector<NoMessages> receivers(kWindows);
    std::map<WindowHandle, Clock::time_point> started;
    for (NoMessages& receiver : receivers) {
        const WindowHandle window = RegisterWindow(&receiver);
        started[window] = Clock::now();
        RestartSettleTimer(window);
        RunEventLoopFor(std::chrono::milliseconds(37));
    }
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (installation.asked.size() < kWindows && Clock::now() < limit) {
        RunEventLoopFor(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(installation.asked.size(), static_cast<std::size_t>(kWindows));

    // Each tick asked about installations and then asked the worker, in that order.
    for (int i = 0; i < kWindows; ++i) {
        const Message request = GetThreadMessage();
        ASSERT_EQ(request.number, WM_LINK_DIAGNOSE);
        const auto window = static_cast<WindowHandle>(request.lParam);
        ASSERT_TRUE(started.contains(window));
        const auto waited = installation.asked[static_cast<std::size_t>(i)] - started[window];
        EXPECT_GE(waited, std::chrono::milliseconds(kSettlePeriodMs))
            << "window " << window << " asked after "
            << std::chrono::duration<double, std::milli>(waited).count() << " ms";
    }

    for (const auto& [window, time] : started) UnregisterWindow(window);
    AdapterLink.workerThread = 0;
    InstallDeviceInstallationQueue(nullptr);
    InstallTimerService(nullptr);
}

}  // namespace
}  // namespace tarvik
