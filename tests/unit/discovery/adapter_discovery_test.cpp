/*
 * Drives adapter discovery from its two entries: the start-up scan over a scripted interface list,
 * and device changes sent to a registered window. Either way an adapter's path is stored and a
 * settle timer starts on a clock the test moves; once a period ends with no installation pending,
 * a diagnose request goes to the worker's thread queue, which here is the test thread's own. A
 * removal clears the path, stops the timer and posts one message to the main window. Services and
 * link state are reached through globals, so the fixture installs its fakes before a test and
 * withdraws them afterwards.
 */
#include "discovery/adapter_discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_device_services.h"
#include "fakes/manual_timer_service.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/hid_interface_path.h"
#include "platform/thread_messages.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

// Both adapters carry the same identity numbers and differ in the device node alone, so a test can
// tell which of them was stored. Stored paths are compared with these constants even after a
// lower-case spelling went in, so the constants must already be in upper case.
const std::string kAdapter0 = MakeHidInterfacePath("/dev/hidraw0", 0x0E3A, 0xB370);
const std::string kAdapter1 = MakeHidInterfacePath("/dev/hidraw1", 0x0E3A, 0xB370);
const std::string kMouse = MakeHidInterfacePath("/dev/hidraw2", 0x046D, 0xC077);
const std::string kKeyboard = MakeHidInterfacePath("/dev/hidraw3", 0x04D9, 0x1603);

// Changes ASCII letters and leaves digits and separators alone. The text is taken by value, so the
// path constants stay as they are.
std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Stands in for the main window: hands kWmDeviceChange arrivals and removals to OnDeviceChange
// and keeps every other message it receives.
class MainWindowStandIn : public WindowMessageReceiver {
public:
    // For a device change, lParam holds the address of the broadcast header. The early return
    // keeps handled changes out of received, so what windowMessages() reports is what was posted
    // to the window besides them.
    void receiveMessage(const Message& message) override {
        if (message.number == kWmDeviceChange &&
            (message.wParam == kDbtDeviceArrival || message.wParam == kDbtDeviceRemoveComplete)) {
            OnDeviceChange(message.wParam,
                           reinterpret_cast<const DeviceBroadcastHeader*>(message.lParam));
            return;
        }
        received.push_back(message);
    }
    std::vector<Message> received;
};

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWindowMessageRouter(&router_);
        owner_ = RegisterWindow(&window_);
        // OnDeviceChange and FindPresentAdapter are given no window, yet the tests expect timers
        // and messages on owner_. The handle therefore has to be in the link state before either
        // is called.
        AdapterLink.ownerWindow = owner_;
        // The test thread plays the link worker.
        AdapterLink.workerThread = EnsureThreadQueue();
        // The path is global and outlives a fixture, so a value left by earlier code would
        // otherwise count as a stored adapter.
        SetAdapterDevicePath("");
        InstallTimerService(&timers_);
        InstallHidInterfaceSource(&interfaces_);
        InstallDeviceInstallationQueue(&installation_);
        InstallDeviceNotificationService(&notifications_);
    }

    // Empties the thread queue first: it belongs to the thread and not to the fixture, so a
    // leftover request would be counted by the next test. The services are withdrawn because they
    // point at members that are about to be destroyed.
    void TearDown() override {
        workerMessages();
        InstallDeviceNotificationService(nullptr);
        InstallDeviceInstallationQueue(nullptr);
        InstallHidInterfaceSource(nullptr);
        InstallTimerService(nullptr);
        SetAdapterDevicePath("");
        AdapterLink.workerThread = 0;
        AdapterLink.ownerWindow = 0;
        UnregisterWindow(owner_);
        InstallWindowMessageRouter(nullptr);
    }

    // Tests read the stored path straight after this call, so the change must have been handled by
    // the time it returns. A failing ASSERT leaves this helper but not the test that called it.
    void plug(const std::string& path) {
        ASSERT_TRUE(SendDeviceInterfaceChange(owner_, kDbtDeviceArrival, kHidInterfaceClass, path));
    }
    void unplug(const std::string& path) {
        ASSERT_TRUE(
            SendDeviceInterfaceChange(owner_, kDbtDeviceRemoveComplete, kHidInterfaceClass, path));
    }

    // Messages posted to the main window so far.
    std::vector<Message> windowMessages() {
        router_.dispatchPending();
        return std::exchange(window_.received, {});
    }

    // Thread messages the worker has been sent so far: everything queued before a marker.
    std::vector<Message> workerMessages() {
        // The marker goes to the end of the queue, so the loop below can stop without knowing how
        // many messages precede it. Its number must differ from those discovery sends, or the loop
        // would end early and leave the rest for a later check. The marker itself is taken out and
        // not returned.
        constexpr std::uint32_t kMarker = kWmUser + 0x3FF;
        EXPECT_TRUE(PostMessageToThread(EnsureThreadQueue(), kMarker, 0, 0));
        std::vector<Message> taken;
        for (Message m = GetThreadMessage(); m.number != kMarker; m = GetThreadMessage()) {
            taken.push_back(m);
        }
        return taken;
    }

    bool settling() const { return timers_.isRunning(owner_, ADAPTER_SETTLE_TIMER_ID); }

    // Checks that exactly one diagnose request reached the worker, naming the main window.
    void expectOneDiagnoseRequest() {
        const auto messages = workerMessages();
        // Guards the access to messages[0]. Reading the queue also emptied it, so a later check
        // counts from zero again.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].number, WM_LINK_DIAGNOSE);
        EXPECT_EQ(messages[0].wParam, 0u);
        EXPECT_EQ(messages[0].lParam, static_cast<std::intptr_t>(owner_));
    }

    void expectRemovedPostedOnce() {
        const auto messages = windowMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].window, owner_);
        EXPECT_EQ(messages[0].number, WM_ADAPTER_REMOVED);
        EXPECT_EQ(messages[0].wParam, 0u);
        EXPECT_EQ(messages[0].lParam, 0);
    }

    QueuedWindowMessageRouter router_;
    MainWindowStandIn window_;
    WindowHandle owner_ = 0;
    ManualTimerService timers_;
    FakeHidInterfaceSource interfaces_;
    FakeInstallationQueue installation_;
    FakeDeviceNotificationService notifications_;
};

// The result is 1 whether or not the service accepts the registration, so a caller cannot learn of
// a refusal from it.
TEST_F(DiscoveryTest, RegistersTheMainWindowForHidInterfaces) {
    EXPECT_EQ(RegisterAdapterNotification(owner_), 1);
    ASSERT_EQ(notifications_.registrations.size(), 1u);
    const auto& registration = notifications_.registrations[0];
    EXPECT_EQ(registration.window, owner_);
    EXPECT_EQ(registration.header.deviceType, kDbtDevTypDeviceInterface);
    // The size covers the whole interface record and not just its header; a record that gives the
    // header's size alone is ignored on arrival and removal.
    EXPECT_EQ(registration.header.size, sizeof(DeviceInterfaceBroadcast));
    EXPECT_EQ(registration.classId, kHidInterfaceClass);
    EXPECT_EQ(registration.name, "");

    // A refused registration is not reported.
    notifications_.refuse = true;
    EXPECT_EQ(RegisterAdapterNotification(owner_), 1);
}

// An empty stored path also means that no settle timer may run. pathQueries holds the exact
// indexes asked for, which shows where the scan ended, and without enumFailsAt the list can be
// read to its end.
struct ScanCase {
    const char* name;
    std::vector<FakeInterface> interfaces;
    bool makeFails = false;
    std::optional<std::uint32_t> enumFailsAt;
    std::string stored;
    std::vector<std::uint32_t> pathQueries;
};

TEST_F(DiscoveryTest, StartUpScanTakesTheFirstAdapterInListOrder) {
    // With a failed path query, index 0 is asked for and refused and index 1 yields kAdapter1, so
    // the queries are 0 and 1. In the last case enumeration already fails at index 1, so just
    // index 0 is queried and the adapter behind it stays unseen.
    const std::vector<ScanCase> cases = {
        {"two adapters: the first wins and the scan ends",
         {{kAdapter0}, {kAdapter1}},
         false,
         std::nullopt,
         kAdapter0,
         {0}},
        {"lower-case identity matches and is stored upper-cased",
         {{kMouse}, {LowerCase(kAdapter1)}},
         false,
         std::nullopt,
         kAdapter1,
         {0, 1}},
        {"a failed path query skips that interface",
         {{kAdapter0, true}, {kAdapter1}},
         false,
         std::nullopt,
         kAdapter1,
         {0, 1}},
        {"only other devices", {{kMouse}, {kKeyboard}}, false, std::nullopt, "", {0, 1}},
        {"no interface", {}, false, std::nullopt, "", {}},
        {"the list cannot be made", {{kAdapter0}}, true, std::nullopt, "", {}},
        {"the list cannot be read past the first", {{kMouse}, {kAdapter0}}, false, 1u, "", {0}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning over the fakes resets them in place, so the pointers installed in SetUp stay
        // valid.
        interfaces_ = FakeHidInterfaceSource();
        interfaces_.interfaces = c.interfaces;
        interfaces_.makeFails = c.makeFails;
        interfaces_.enumFailsAt = c.enumFailsAt;
        timers_ = ManualTimerService();
        SetAdapterDevicePath("");

        // The result is 0 with or without an adapter; the outcome shows in the stored path and the
        // timer.
        EXPECT_EQ(FindPresentAdapter(), 0);

        EXPECT_EQ(CopyAdapterDevicePath(), c.stored);
        EXPECT_EQ(settling(), !c.stored.empty());
        EXPECT_EQ(interfaces_.pathQueries, c.pathQueries);
        // The fake counts a list only when making it succeeds, so the failing case expects 0 made
        // and 0 released.
        EXPECT_EQ(interfaces_.listsMade, c.makeFails ? 0 : 1);
        EXPECT_EQ(interfaces_.listsReleased, interfaces_.listsMade);
        // The fake sets this flag for a foreign handle and also once all lists made are released,
        // so it catches use after release and a second release.
        EXPECT_FALSE(interfaces_.usedUnknownList);
        EXPECT_TRUE(windowMessages().empty());
        EXPECT_TRUE(workerMessages().empty());
    }
}

TEST_F(DiscoveryTest, AdapterFoundAtStartIsAskedForOncePeriodHasPassed) {
    interfaces_.interfaces = {{kAdapter0}};
    FindPresentAdapter();

    // The settle period is 1000 ms: at 999 neither the installation queue nor the worker has been
    // asked, and one millisecond later both have been, once.
    timers_.advance(999);
    EXPECT_TRUE(workerMessages().empty());
    EXPECT_TRUE(installation_.limits.empty());

    timers_.advance(1);
    expectOneDiagnoseRequest();
    EXPECT_EQ(installation_.limits, std::vector<std::uint32_t>{1});
    EXPECT_FALSE(settling());
    EXPECT_EQ(CopyAdapterDevicePath(), kAdapter0);
    EXPECT_TRUE(windowMessages().empty());
}

TEST_F(DiscoveryTest, ArrivalRestartsTheWaitWithTheNewestPath) {
    plug(kAdapter0);
    timers_.advance(500);
    plug(LowerCase(kAdapter1));
    EXPECT_EQ(CopyAdapterDevicePath(), kAdapter1);

    // The second arrival at 500 moves the due time from 1000 to 1500. The clock stands at 1499
    // after this step, past the point where the first wait would have fired.
    timers_.advance(999);
    EXPECT_TRUE(workerMessages().empty());
    timers_.advance(1);
    expectOneDiagnoseRequest();

    // Only ever one settle timer: each start comes right after a stop.
    const auto& calls = timers_.calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].window, owner_);
        EXPECT_EQ(calls[i].id, ADAPTER_SETTLE_TIMER_ID);
        if (calls[i].kind == ManualTimerService::Call::Set) {
            // Keeps calls[i - 1] within range. It also requires a stop before the very first
            // start, when no timer is running yet.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(calls[i - 1].kind, ManualTimerService::Call::Kill);
        }
    }
}

TEST_F(DiscoveryTest, RemovalWhileSettlingStopsTheWaitAndTellsTheMainWindow) {
    plug(kAdapter0);
    timers_.advance(500);
    unplug(kAdapter0);

    EXPECT_EQ(CopyAdapterDevicePath(), "");
    EXPECT_FALSE(settling());
    expectRemovedPostedOnce();

    // A timer that survived the removal would have come due at 1000. The empty limits show that
    // not even the installation query was made.
    timers_.advance(5000);
    EXPECT_TRUE(workerMessages().empty());
    EXPECT_TRUE(installation_.limits.empty());
}

// The four states of discovery, reached the way the system reaches them.
struct StateCase {
    const char* name;
    std::function<void()> enter;
};

class DiscoveryStateTest : public DiscoveryTest {
protected:
    // The lambdas capture this and run later, from enter(), so they act on the fakes as just
    // reset.
    std::vector<StateCase> states() {
        return {
            {"no adapter", [] {}},
            {"settling", [this] { plug(kAdapter0); }},
            {"requested",
             [this] {
                 plug(kAdapter0);
                 timers_.advance(1000);
             }},
            {"given up",
             [this] {
                 // Scripts a single failed query: after one period the timer stops without a
                 // request while the path stays stored. Later queries get the fake's default
                 // answer, nothing pending.
                 installation_.answers = {kWaitFailed};
                 plug(kAdapter0);
                 timers_.advance(1000);
             }},
        };
    }

    // The resets must precede state.enter(), because "given up" puts its script into installation_
    // and a later reset would wipe it. Draining both queues afterwards drops the messages caused
    // by reaching the state, so the test sees just its own.
    void enter(const StateCase& state) {
        SetAdapterDevicePath("");
        timers_ = ManualTimerService();
        installation_ = FakeInstallationQueue();
        state.enter();
        workerMessages();
        windowMessages();
    }
};

// Covers restarting after discovery gave up as well: the scripted failure is used up by then, so
// the new arrival gets its request after one period.
TEST_F(DiscoveryStateTest, ArrivalInAnyStateWaitsAFullPeriodForTheNewPath) {
    for (const StateCase& state : states()) {
        SCOPED_TRACE(state.name);
        enter(state);
        plug(kAdapter1);
        EXPECT_EQ(CopyAdapterDevicePath(), kAdapter1);
        timers_.advance(999);
        EXPECT_TRUE(workerMessages().empty());
        timers_.advance(1);
        expectOneDiagnoseRequest();
        EXPECT_TRUE(windowMessages().empty());
    }
}

// The removal is announced even in the state without an adapter, where the path was empty to begin
// with.
TEST_F(DiscoveryStateTest, RemovalOfAnyAdapterInAnyStateClearsThePath) {
    for (const StateCase& state : states()) {
        SCOPED_TRACE(state.name);
        enter(state);
        // Another adapter's path than the stored one: the identity alone decides.
        unplug(LowerCase(kAdapter1));
        EXPECT_EQ(CopyAdapterDevicePath(), "");
        EXPECT_FALSE(settling());
        expectRemovedPostedOnce();
        timers_.advance(3000);
        EXPECT_TRUE(workerMessages().empty());
    }
}

// The defaults describe a valid interface record, so each row alters just what should make the
// event be ignored.
struct IgnoredCase {
    const char* name;
    std::uintptr_t event;
    std::string path;
    std::uint32_t deviceType = kDbtDevTypDeviceInterface;
    std::uint32_t size = sizeof(DeviceInterfaceBroadcast);
    bool noRecord = false;
};

TEST_F(DiscoveryTest, EventsAboutOtherDevicesOrRecordsChangeNothing) {
    const std::vector<IgnoredCase> cases = {
        {"another HID device arrives", kDbtDeviceArrival, kMouse},
        {"another HID device is removed", kDbtDeviceRemoveComplete, kMouse},
        {"arrival record of another device type", kDbtDeviceArrival, kAdapter1, 3},
        {"removal record of another device type", kDbtDeviceRemoveComplete, kAdapter0, 3},
        {"interface record too short", kDbtDeviceRemoveComplete, kAdapter0,
         kDbtDevTypDeviceInterface, sizeof(DeviceBroadcastHeader)},
        {"no record", kDbtDeviceRemoveComplete, "", kDbtDevTypDeviceInterface,
         sizeof(DeviceInterfaceBroadcast), true},
        {"an event other than arrival or removal", 0x8001, kAdapter0},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAdapterDevicePath("");
        timers_ = ManualTimerService();
        // A stored adapter with a running wait comes first, so an event that is wrongly acted on
        // shows as a changed path, a posted message or a shifted request.
        plug(kAdapter0);
        timers_.advance(400);

        DeviceInterfaceBroadcast record;
        record.header.deviceType = c.deviceType;
        record.header.size = c.size;
        record.classId = kHidInterfaceClass;
        record.name = c.path;
        EXPECT_EQ(OnDeviceChange(c.event, c.noRecord ? nullptr : &record.header), 1);

        // Still settling on the first arrival: neither restarted nor stopped.
        EXPECT_EQ(CopyAdapterDevicePath(), kAdapter0);
        EXPECT_TRUE(windowMessages().empty());
        // 400 + 599 = 999, so the request is due one millisecond later. Had the event restarted
        // the wait at 400, it would be due at 1400 instead.
        timers_.advance(599);
        EXPECT_TRUE(workerMessages().empty());
        timers_.advance(1);
        expectOneDiagnoseRequest();
    }
}

// One answer is used for each period; when the script runs out, the fake answers kWaitObject0.
struct SettleCase {
    const char* name;
    std::deque<std::int32_t> answers;
    int requestTick;  // the period after which the worker is asked; 0: never
    int stopTick;     // the period after which the timer has stopped
};

TEST_F(DiscoveryTest, SettleTimerWaitsWhileInstallationIsPending) {
    const std::vector<SettleCase> cases = {
        {"nothing pending", {kWaitObject0}, 1, 1},
        {"pending for two periods", {kWaitTimeout, kWaitTimeout, kWaitObject0}, 3, 3},
        {"the query fails", {kWaitFailed}, 0, 1},
        {"pending, then the query fails", {kWaitTimeout, kWaitFailed}, 0, 2},
        {"any other answer counts as pending", {1, kWaitObject0}, 2, 2},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        timers_ = ManualTimerService();
        installation_ = FakeInstallationQueue();
        installation_.answers = c.answers;
        plug(kAdapter0);
        // With two pending periods, ticks 1 and 2 get kWaitTimeout and the timer runs on; tick 3
        // gets kWaitObject0, sends the request and stops. The number of queries after each tick is
        // then 1, 2, 3, 3, 3. Five ticks go beyond the latest stop, so a timer that kept running
        // would be noticed.
        for (int tick = 1; tick <= 5; ++tick) {
            SCOPED_TRACE(tick);
            timers_.advance(1000);
            if (tick == c.requestTick) {
                expectOneDiagnoseRequest();
            } else {
                EXPECT_TRUE(workerMessages().empty());
            }
            EXPECT_EQ(settling(), tick < c.stopTick);
            EXPECT_EQ(installation_.limits.size(),
                      static_cast<std::size_t>(std::min(tick, c.stopTick)));
        }
        for (std::uint32_t limit : installation_.limits) EXPECT_EQ(limit, 1u);
        // The path is kept even where the query failed and no request was sent.
        EXPECT_EQ(CopyAdapterDevicePath(), kAdapter0);
        EXPECT_TRUE(windowMessages().empty());
    }
}

TEST_F(DiscoveryTest, TicksOfOtherTimersAreNotTheSettleTimers) {
    plug(kAdapter0);
    // Hands the callback an id one too high. Since a real tick begins by asking about
    // installations, the empty limits show that it turned back before that, and the wait goes on.
    SettleTimerProc(owner_, kWmTimer, ADAPTER_SETTLE_TIMER_ID + 1, 0);
    EXPECT_TRUE(installation_.limits.empty());
    EXPECT_TRUE(workerMessages().empty());
    EXPECT_TRUE(settling());
}

}  // namespace
}  // namespace tarvik
