#include "link/link_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/adapter_link.h"
#include "link/enum_data_buffer.h"
#include "link/link_messages.h"
#include "link/support_log.h"
#include "platform/keep_awake.h"
#include "platform/thread_messages.h"
#include "platform/window_messages.h"
#include "sim/simulated_adapter.h"
#include "support/error_texts.h"
#include "support/report_handles.h"

namespace tarvik {
namespace {

using sim::Fault;
using sim::SimulatedAdapter;
using Bytes = std::vector<std::uint8_t>;
// A posted notification as the tests compare it: number and wParam (lParam is checked apart).
using Note = std::pair<std::uint32_t, std::uintptr_t>;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 29 + i / 253);
    return bytes;
}

std::vector<Note> Progress(std::uintptr_t from, std::uintptr_t to) {
    std::vector<Note> notes;
    for (std::uintptr_t p = from; p <= to; ++p) notes.emplace_back(WM_UPGRADE_PROGRESS, p);
    return notes;
}

QueuedWindowMessageRouter& Router() {
    static auto* router = new QueuedWindowMessageRouter;
    return *router;
}

// A window on the test thread that keeps what it receives. It owns the enumeration data handed
// to it, as the main window does: it copies the data and releases the buffer.
class RecorderWindow : public WindowMessageReceiver {
  public:
    // `arrivals`, when given, is a log shared by several windows.
    explicit RecorderWindow(std::vector<WindowHandle>* arrivals = nullptr)
        : handle(RegisterWindow(this)), arrivals_(arrivals) {}
    ~RecorderWindow() override { UnregisterWindow(handle); }

    void receiveMessage(const Message& m) override {
        received.push_back(m);
        if (arrivals_ != nullptr) arrivals_->push_back(handle);
        if (m.number == WM_REPORT_READY) {
            const auto* buffer = reinterpret_cast<const std::uint8_t*>(m.wParam);
            data.assign(buffer, buffer + m.lParam);
            ReleaseEnumDataBuffer(m.wParam);
        }
    }

    std::vector<Note> notes() const {
        std::vector<Note> out;
        for (const Message& m : received) {
            out.emplace_back(m.number, m.number == WM_REPORT_READY ? 0 : m.wParam);
        }
        return out;
    }

    const WindowHandle handle;
    std::vector<Message> received;
    Bytes data;

  private:
    std::vector<WindowHandle>* arrivals_;
};

struct WorkerStart {
    std::int32_t result = -100;
    ThreadId threadWhenReturned = 0;
    WindowHandle owner = 0;
};

// The worker runs once per process; the first test to need it starts it.
const WorkerStart& EnsureWorker() {
    static const WorkerStart start = [] {
        InstallWindowMessageRouter(&Router());
        WorkerStart s;
        s.owner = (new RecorderWindow)->handle;
        s.result = StartLinkWorker(s.owner);
        s.threadWhenReturned = AdapterLink.workerThread.load();
        return s;
    }();
    return start;
}

// Delivers window messages until `done` holds; a generous bound only guards against a hang.
void DispatchUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            FAIL() << "no notification within two minutes";
        }
        Router().dispatchOne(std::chrono::milliseconds(50));
    }
}

constexpr Bytes::size_type kDataSize = 100;

// Hands out the adapter's handles and remembers them with what they refer to, so that a test can
// tell whether the jobs closed every one, even after their numbers went to other handles.
class TrackingOpener : public ReportDeviceOpener {
  public:
    explicit TrackingOpener(ReportDeviceOpener& inner) : inner_(inner) {}

    std::int32_t open(const std::string& path, ReportDirection direction, ReportHandle* handle,
                      ReportNumbering* numbering) override {
        const std::int32_t r = inner_.open(path, direction, handle, numbering);
        std::lock_guard lock(mutex_);
        if (r == 0) opened_.emplace_back(*handle, test::IdentifyReportHandle(*handle));
        return r;
    }

    // The descriptors handed out so far that are still open; forgets them all.
    std::vector<ReportHandle> stillOpen() {
        std::lock_guard lock(mutex_);
        std::vector<ReportHandle> open;
        for (const auto& [handle, identity] : opened_) {
            if (test::ReportHandleStillOpen(handle, identity)) open.push_back(handle);
        }
        opened_.clear();
        return open;
    }

  private:
    ReportDeviceOpener& inner_;
    std::mutex mutex_;
    std::vector<std::pair<ReportHandle, test::ReportHandleIdentity>> opened_;
};

class LinkWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const WorkerStart& start = EnsureWorker();
        ASSERT_TRUE(start.result == 0 || start.result == kWaitTimeout) << start.result;
        DispatchUntil([] { return AdapterLink.workerThread.load() != 0; });
        InitLinkBuffers();
        SetLinkErrorText("before");
        sentinelAdapter.setEnumerationData({});
        ASSERT_EQ(sentinelAdapter.plug(), 0);
        useAdapter(std::make_unique<SimulatedAdapter>());
    }

    void TearDown() override {
        InstallReportDeviceOpener(nullptr);
        InstallEnumDataAllocator(nullptr);
    }

    // A plugged-in adapter in diagnose mode with an information block and 100 bytes of data.
    void useAdapter(std::unique_ptr<SimulatedAdapter> adapter) {
        InstallReportDeviceOpener(nullptr);
        tracking.reset();
        sim = std::move(adapter);
        sim->loadFlash(sim::kInfoBlockAddress, info);
        sim->setEnumerationData(enumData);
        ASSERT_EQ(sim->plug(), 0);
        tracking = std::make_unique<TrackingOpener>(*sim);
        InstallReportDeviceOpener(tracking.get());
        SetAdapterDevicePath(sim->interfacePath());
    }

    void post(std::uint32_t job, const RecorderWindow& window) {
        ASSERT_TRUE(PostMessageToThread(AdapterLink.workerThread, job, 0,
                                        static_cast<std::intptr_t>(window.handle)));
    }

    // Waits until every job posted so far has ended. The worker runs jobs in order, so once a
    // sentinel job posted now has told its window, every earlier job has posted all it will post
    // and closed its channel. The sentinel runs on an adapter of its own that has no enumeration
    // data (WM_DIAGNOSE_ERROR 2), which leaves the last-error text alone. Call it only after the
    // jobs before it have opened their channel, that is after their first notification.
    void settle() {
        SetAdapterDevicePath(sentinelAdapter.interfacePath());
        InstallReportDeviceOpener(&sentinelAdapter);
        RecorderWindow sentinel;
        post(WM_LINK_DIAGNOSE, sentinel);
        DispatchUntil([&] { return !sentinel.received.empty(); });
        EXPECT_EQ(sentinel.notes(),
                  (std::vector<Note>{{WM_DIAGNOSE_ERROR, kDiagnoseErrorEnumLength}}));
        InstallReportDeviceOpener(tracking.get());
        SetAdapterDevicePath(sim->interfacePath());
        EXPECT_EQ(tracking->stillOpen(), std::vector<ReportHandle>{})
            << "a job left its channel open";
    }

    // What the main thread can read once a job has told its window: taken before settle() lets
    // the sentinel job overwrite the blocks.
    struct Observed {
        std::string text;
        Bytes infoBlock;
        Bytes configBlock;
    };

    // Runs one job to its end and returns the window's notifications.
    std::vector<Note> run(std::uint32_t job, RecorderWindow& window, Observed* seen) {
        post(job, window);
        DispatchUntil([&] {
            return !window.received.empty() &&
                   (window.received.back().number != WM_UPGRADE_PROGRESS ||
                    window.received.back().wParam == 100);
        });
        seen->text = GetLinkErrorText();
        std::uint8_t block[64];
        CopyDeviceInfoBlock(block);
        seen->infoBlock.assign(block, block + 64);
        CopyFirmwareConfigBlock(block);
        seen->configBlock.assign(block, block + 64);
        settle();
        return window.notes();
    }

    // Lays a firmware image into FlashImage with a configuration block saying 1.1.0, and the job
    // that writes it, as the upgrade's preparation does.
    static void prepareUpgrade() {
        std::memset(FlashImage, 0xFF, sizeof FlashImage);
        const Bytes firmware = Pattern(56076, 0x42);
        std::memcpy(FlashImage, firmware.data(), firmware.size());
        const std::uint8_t block[8] = {0x55, 1, 1, 0, 0x00, 0xC0, 0x00, 0x08};
        std::memcpy(FlashImage + 0x13FC0, block, sizeof block);
        FlashImage[0x13FFF] = 0xAA;
        UpgradeJob.eraseParams[0] = 3;
        UpgradeJob.eraseParams[1] = 4;
        UpgradeJob.eraseParamCount = 2;
        UpgradeJob.writeStart = 0x0800C000;
        UpgradeJob.writeLength = 0x14000;
    }

    Bytes info = Pattern(64, 0x11);
    Bytes enumData = Pattern(kDataSize, 0x80);
    SimulatedAdapter sentinelAdapter;
    std::unique_ptr<SimulatedAdapter> sim;
    std::unique_ptr<TrackingOpener> tracking;
};

TEST_F(LinkWorkerTest, StartsOnceReadyAndKeepsTheOwner) {
    const WorkerStart& start = EnsureWorker();
    // The ready signal comes after the worker stored its id; a start slower than 100 ms on a
    // loaded machine is reported as a time-out and the worker still runs.
    if (start.result == 0) {
        EXPECT_NE(start.threadWhenReturned, 0u);
    }
    EXPECT_EQ(AdapterLink.ownerWindow, start.owner);
}

TEST_F(LinkWorkerTest, DiagnoseOutcomes) {
    struct Case {
        const char* what;
        std::function<void(SimulatedAdapter&)> setup;
        std::vector<Note> notes;
        const char* text;  // the last-error text after the job
        std::uint64_t exchanges;
        bool infoBlockRead;
        bool configBlockRead;
    };
    const auto fault = [](std::uint64_t k, Fault f) {
        return [=](SimulatedAdapter& s) { s.setFault(k, f); };
    };
    const auto mode = [](std::uint8_t m, std::uint8_t major, std::uint8_t minor,
                         std::uint8_t patch) {
        return [=](SimulatedAdapter& s) {
            s.setWorkingMode(m);
            s.setFirmwareVersion(major, minor, patch);
        };
    };
    // clang-format off
    const Case cases[] = {
        {"open failed", [](SimulatedAdapter& s) { s.unplug(); },
         {{WM_LINK_ERROR, 0}}, "Read Config: OpenDevice({no file})", 0, false, false},
        {"run status failed", fault(1, Fault::BadLength),
         {{WM_LINK_ERROR, 0}}, "GetSysRunStatus:Verify(-2)", 1, false, false},
        {"information block failed", fault(3, Fault::Short),
         {{WM_LINK_ERROR, 0}}, "ReadFlash:Read(86,-3)", 3, false, false},
        {"size failed", fault(4, Fault::ReportId),
         {{WM_LINK_ERROR, 0}}, "ReadEnumDataSize:Read(-3)", 4, true, false},
        {"enumeration data failed", fault(6, Fault::Unplug),
         {{WM_LINK_ERROR, 0}}, "ReadFlash:Read(94,{gone})", 6, true, false},
        {"enumeration data verify failed", fault(5, Fault::BadAddress),
         {{WM_LINK_ERROR, 0}}, "ReadFlash:Verify(94,-2)", 5, true, false},
        {"mode 3", mode(3, 9, 9, 9),
         {{WM_FIRMWARE_RECOVER, 0}}, "before", 3, false, true},
        {"mode 3, unreadable block", [](SimulatedAdapter& s) { s.setWorkingMode(3); s.setFault(2, Fault::BadCode); },
         {{WM_LINK_ERROR, 0}}, "ReadFlash:Verify(86,-2)", 2, false, false},
        {"mode 5, data read", [](SimulatedAdapter&) {},
         {{WM_REPORT_READY, 0}}, "before", 6, true, false},
        {"mode 5, size 0", [](SimulatedAdapter& s) { s.setEnumerationData({}); },
         {{WM_DIAGNOSE_ERROR, kDiagnoseErrorEnumLength}}, "before", 4, true, false},
        {"mode 5, no memory", [](SimulatedAdapter&) { InstallEnumDataAllocator([](std::size_t) -> std::uint8_t* { return nullptr; }); },
         {{WM_DIAGNOSE_ERROR, kDiagnoseErrorMemory}}, "before", 4, true, false},
        {"mode 1, version 1.1.0", mode(1, 1, 1, 0),
         {{WM_DIAGNOSE_ERROR, kDiagnoseErrorWorkingMode}}, "before", 3, false, true},
        {"mode 1, version 1.1.1", mode(1, 1, 1, 1),
         {{WM_FIRMWARE_OUTDATED, 0}}, "before", 3, false, true},
        {"mode 0, version 1.2.0", mode(0, 1, 2, 0),
         {{WM_FIRMWARE_OUTDATED, 0}}, "before", 3, false, true},
        {"mode 4, version 2.1.0", mode(4, 2, 1, 0),
         {{WM_FIRMWARE_OUTDATED, 0}}, "before", 3, false, true},
        {"mode 255, erased block", [](SimulatedAdapter& s) { s.setWorkingMode(255); s.loadFlash(sim::kConfigBlockAddress, Bytes(64, 0xFF)); },
         {{WM_FIRMWARE_OUTDATED, 0}}, "before", 3, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitLinkBuffers();
        SetLinkErrorText("before");
        useAdapter(std::make_unique<SimulatedAdapter>());
        c.setup(*sim);
        RecorderWindow window;
        Observed seen;
        EXPECT_EQ(run(WM_LINK_DIAGNOSE, window, &seen), c.notes);
        EXPECT_EQ(seen.text, test::WithErrorCodes(c.text));
        EXPECT_EQ(sim->exchangeCount(), c.exchanges);
        if (c.notes[0].first == WM_REPORT_READY) {
            EXPECT_EQ(window.received[0].lParam, static_cast<std::intptr_t>(kDataSize));
            EXPECT_EQ(window.data, enumData);
        }
        EXPECT_EQ(seen.infoBlock, c.infoBlockRead ? info : Bytes(64, 0));
        EXPECT_EQ(seen.configBlock,
                  c.configBlockRead ? sim->readFlash(sim::kConfigBlockAddress, 64) : Bytes(64, 0));
        InstallEnumDataAllocator(nullptr);
    }
}

// The support log's lines, from whichever thread writes them.
struct SupportLines {
    static void record(std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    static std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    static inline std::mutex mutex;
    static inline std::vector<std::string> lines;
};

TEST_F(LinkWorkerTest, SupportLogTellsEachStepAndTheFailedCommandOnce) {
    const std::vector<std::string> start = {"", "run status: working mode 5",
                                            "information block read",
                                            "enumeration data size: 100 bytes"};
    struct Case {
        const char* what;
        std::uint64_t unplugAt;  // 0: no fault
        std::string last;
    };
    const Case cases[] = {
        {"data read", 0, "enumeration data read: 100 bytes"},
        {"data failed", 6, test::WithErrorCodes("failed: ReadFlash:Read(94,{gone})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useAdapter(std::make_unique<SimulatedAdapter>());
        if (c.unplugAt != 0) sim->setFault(c.unplugAt, Fault::Unplug);
        SetSupportLogSink(&SupportLines::record);
        RecorderWindow window;
        post(WM_LINK_DIAGNOSE, window);
        // Each line is written before the notification that ends the job is posted.
        DispatchUntil([&] { return !window.received.empty(); });
        SetSupportLogSink(nullptr);
        std::vector<std::string> expected = start;
        expected[0] = "diagnose run: opening " + sim->interfacePath();
        expected.push_back(c.last);
        EXPECT_EQ(SupportLines::take(), expected);
        settle();
    }
}

TEST_F(LinkWorkerTest, StatusQueryReadsWithoutFetching) {
    struct Case {
        const char* what;
        std::function<void(SimulatedAdapter&)> setup;
        std::vector<Note> notes;
        std::intptr_t size;  // lParam of WM_ADAPTER_STATUS
        const char* text;
        std::uint64_t exchanges;
    };
    // clang-format off
    const Case cases[] = {
        {"diagnose mode", [](SimulatedAdapter&) {},
         {{WM_ADAPTER_STATUS, 5}}, static_cast<std::intptr_t>(kDataSize), "before", 4},
        {"diagnose mode, no data", [](SimulatedAdapter& s) { s.setEnumerationData({}); },
         {{WM_ADAPTER_STATUS, 5}}, 0, "before", 4},
        {"other firmware", [](SimulatedAdapter& s) { s.setWorkingMode(1); s.setFirmwareVersion(1, 0, 3); },
         {{WM_ADAPTER_STATUS, 1}}, kStatusNoEnumDataSize, "before", 3},
        {"open failed", [](SimulatedAdapter& s) { s.unplug(); },
         {{WM_LINK_ERROR, 0}}, 0, "Read Config: OpenDevice(2)", 0},
        {"block unreadable", [](SimulatedAdapter& s) { s.setFault(3, Fault::NoAnswer); },
         {{WM_LINK_ERROR, 0}}, 0, "ReadFlash:Read(86,258)", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitLinkBuffers();
        SetLinkErrorText("before");
        useAdapter(std::make_unique<SimulatedAdapter>());
        c.setup(*sim);
        RecorderWindow window;
        Observed seen;
        EXPECT_EQ(run(WM_LINK_STATUS, window, &seen), c.notes);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(sim->exchangeCount(), c.exchanges);
        EXPECT_EQ(seen.infoBlock, Bytes(64, 0)) << "the information block is not read";
        if (c.notes[0].first == WM_ADAPTER_STATUS) {
            EXPECT_EQ(window.received[0].lParam, c.size);
            EXPECT_EQ(seen.configBlock, sim->readFlash(sim::kConfigBlockAddress, 64));
        }
    }
}

TEST_F(LinkWorkerTest, TheLargestEnumerationDataArrivesWhole) {
    enumData = Pattern(65535, 0x07);
    useAdapter(std::make_unique<SimulatedAdapter>());
    RecorderWindow window;
    Observed seen;
    EXPECT_EQ(run(WM_LINK_DIAGNOSE, window, &seen), (std::vector<Note>{{WM_REPORT_READY, 0}}));
    EXPECT_EQ(window.received[0].lParam, 65535);
    EXPECT_EQ(window.data, enumData);
    EXPECT_EQ(sim->exchangeCount(), 4u + 1261u);
}

TEST_F(LinkWorkerTest, ClearedDevicePathFailsWithTheSystemsError) {
    InstallReportDeviceOpener(nullptr);  // the system's own opener
    SetAdapterDevicePath("");
    RecorderWindow window;
    post(WM_LINK_DIAGNOSE, window);
    DispatchUntil([&] { return !window.received.empty(); });
    EXPECT_EQ(window.notes(), (std::vector<Note>{{WM_LINK_ERROR, 0}}));
    EXPECT_EQ(GetLinkErrorText(),
              test::WithErrorCodes("Read Config: OpenDevice({no path})"));
}

TEST_F(LinkWorkerTest, UpgradeOutcomes) {
    struct Case {
        const char* what;
        std::function<void(SimulatedAdapter&)> setup;
        std::vector<Note> notes;
        const char* text;
    };
    const auto fault = [](std::uint64_t k, Fault f) {
        return [=](SimulatedAdapter& s) { s.setFault(k, f); };
    };
    auto failingAfter = [](std::vector<Note> notes) {
        notes.emplace_back(WM_LINK_ERROR, 0);
        return notes;
    };
    // clang-format off
    const Case cases[] = {
        {"open failed", [](SimulatedAdapter& s) { s.unplug(); },
         {{WM_LINK_ERROR, 0}}, "OpenDevice({no file})"},
        {"erase refused", fault(1, Fault::BadCode),
         {{WM_LINK_ERROR, 0}}, "Erase Flash:Verify(-1)"},
        {"first chunk short", fault(2, Fault::Short),
         {{WM_LINK_ERROR, 0}}, "WriteFlash: Read(87,-3)"},
        // 799 chunks (41,548 bytes) are done when the 800th fails.
        {"800th chunk echoed wrongly", fault(801, Fault::BadEcho),
         failingAfter(Progress(1, 50)), "WriteFlash:Verify1(87,-2)"},
        {"unplugged at the last chunk", fault(1577, Fault::Unplug),
         failingAfter(Progress(1, 99)), "WriteFlash: Read(87,{gone})"},
        {"success", [](SimulatedAdapter&) {},
         Progress(1, 100), "before"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLinkErrorText("before");
        useAdapter(std::make_unique<SimulatedAdapter>());
        prepareUpgrade();
        c.setup(*sim);
        RecorderWindow window;
        Observed seen;
        EXPECT_EQ(run(WM_LINK_UPGRADE, window, &seen), c.notes);
        EXPECT_EQ(seen.text, test::WithErrorCodes(c.text));
        for (const Message& m : window.received) EXPECT_EQ(m.lParam, 0);
    }
}

// Records each hold the upgrade asks for, with the number of requests the adapter had received by
// then, so that a test can tell whether the hold spans the erase and every chunk.
class RecordingKeepAwake : public KeepAwakeService {
  public:
    std::int32_t begin(WindowHandle window, std::string* why) override {
        std::lock_guard lock(mutex_);
        events_.push_back("begin for " + std::to_string(window) + " after " +
                          std::to_string(adapter->exchangeCount()));
        if (refusal != 0) *why = "nobody to ask";
        return refusal;
    }
    void end() override {
        std::lock_guard lock(mutex_);
        events_.push_back("end after " + std::to_string(adapter->exchangeCount()));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

    SimulatedAdapter* adapter = nullptr;
    std::int32_t refusal = 0;

  private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// The request count at the hold's end: the erase is request 1 and the 1,576 chunks of the
// 81,920 bytes follow, so a failed request ends the job at once and a whole write ends at 1,577.
TEST_F(LinkWorkerTest, SleepIsHeldOffFromBeforeTheEraseUntilTheWriteEnds) {
    struct Case {
        const char* what;
        std::function<void(SimulatedAdapter&)> setup;
        std::int32_t refusal;
        std::vector<std::string> events;  // "begin for " + the window's handle is put first
        std::vector<std::string> logged;  // the support log's lines about the hold
        bool written;                     // the whole image is in the adapter's flash
    };
    const auto fault = [](std::uint64_t k, Fault f) {
        return [=](SimulatedAdapter& s) { s.setFault(k, f); };
    };
    const std::string held = "sleep and shutdown held off until the write ends";
    const std::string released = "sleep and shutdown no longer held off";
    // clang-format off
    const Case cases[] = {
        {"whole write", [](SimulatedAdapter&) {}, 0,
         {" after 0", "end after 1577"}, {held, released}, true},
        {"erase refused", fault(1, Fault::BadCode), 0,
         {" after 0", "end after 1"}, {held, released}, false},
        {"800th chunk echoed wrongly", fault(801, Fault::BadEcho), 0,
         {" after 0", "end after 801"}, {held, released}, false},
        {"unplugged at the last chunk", fault(1577, Fault::Unplug), 0,
         {" after 0", "end after 1577"}, {held, released}, false},
        // Nothing to release; the write goes on and the log says why sleep is not held off.
        {"hold refused", [](SimulatedAdapter&) {}, 2,
         {" after 0"},
         {"sleep and shutdown are not held off during the write: nobody to ask"}, true},
        // The adapter could not be opened: nothing of it is touched, nothing is held.
        {"open failed", [](SimulatedAdapter& s) { s.unplug(); }, 0, {}, {}, false},
    };
    // clang-format on
    RecordingKeepAwake keepAwake;
    InstallKeepAwakeService(&keepAwake);
    SetSupportLogSink(&SupportLines::record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useAdapter(std::make_unique<SimulatedAdapter>());
        prepareUpgrade();
        c.setup(*sim);
        keepAwake.adapter = sim.get();
        keepAwake.refusal = c.refusal;
        SupportLines::take();
        RecorderWindow window;
        Observed seen;
        run(WM_LINK_UPGRADE, window, &seen);
        std::vector<std::string> events = c.events;
        if (!events.empty()) events[0] = "begin for " + std::to_string(window.handle) + events[0];
        EXPECT_EQ(keepAwake.take(), events);
        std::vector<std::string> logged;
        for (const std::string& line : SupportLines::take()) {
            if (line.find("sleep") != std::string::npos) logged.push_back(line);
        }
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(sim->readFlash(0x0800C000, 0x14000) == Bytes(FlashImage, FlashImage + 0x14000),
                  c.written);
    }
    SetSupportLogSink(nullptr);
    InstallKeepAwakeService(nullptr);
}

TEST_F(LinkWorkerTest, AJobTheRecordCannotDescribeFailsBeforeTheAdapterIsTouched) {
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* text;
    };
    const Case cases[] = {
        {"too many erase parameters", [] { UpgradeJob.eraseParamCount = 53; },
         "Erase Flash:Write({invalid})"},
        {"nothing to write", [] { UpgradeJob.writeLength = 0; }, "WriteFlash: Write(87,{invalid})"},
        {"more than the image", [] { UpgradeJob.writeLength = 0x20001; },
         "WriteFlash: Write(87,{invalid})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useAdapter(std::make_unique<SimulatedAdapter>());
        prepareUpgrade();
        c.change();
        RecorderWindow window;
        Observed seen;
        EXPECT_EQ(run(WM_LINK_UPGRADE, window, &seen), (std::vector<Note>{{WM_LINK_ERROR, 0}}));
        EXPECT_EQ(seen.text, test::WithErrorCodes(c.text));
        EXPECT_EQ(sim->exchangeCount(), 0u);
    }
}

// The main road: other firmware, the diagnose firmware written, and after the next plug-in the
// enumeration data.
TEST_F(LinkWorkerTest, UpgradedAdapterDiagnosesAfterItsNextPlugIn) {
    sim->setWorkingMode(1);
    sim->setFirmwareVersion(1, 0, 0);
    RecorderWindow mainWindow;
    RecorderWindow progressDialog;
    Observed seen;
    EXPECT_EQ(run(WM_LINK_DIAGNOSE, mainWindow, &seen),
              (std::vector<Note>{{WM_FIRMWARE_OUTDATED, 0}}));
    EXPECT_EQ(Bytes(seen.configBlock.begin(), seen.configBlock.begin() + 4),
              (Bytes{0x55, 1, 0, 0}));

    prepareUpgrade();
    EXPECT_EQ(run(WM_LINK_UPGRADE, progressDialog, &seen), Progress(1, 100));
    EXPECT_EQ(sim->readFlash(0x0800C000, 0x14000), Bytes(FlashImage, FlashImage + 0x14000));

    ASSERT_EQ(sim->replug(), 0);
    mainWindow.received.clear();
    EXPECT_EQ(run(WM_LINK_DIAGNOSE, mainWindow, &seen), (std::vector<Note>{{WM_REPORT_READY, 0}}));
    EXPECT_EQ(mainWindow.data, enumData);
    EXPECT_EQ(seen.text, "before");
}

TEST_F(LinkWorkerTest, TwoDiagnoseRequestsRunTwiceInOrder) {
    std::vector<WindowHandle> arrivals;
    RecorderWindow first(&arrivals);
    RecorderWindow second(&arrivals);
    post(WM_LINK_DIAGNOSE, first);
    post(WM_LINK_DIAGNOSE, second);
    DispatchUntil([&] { return arrivals.size() == 2; });
    settle();
    EXPECT_EQ(arrivals, (std::vector<WindowHandle>{first.handle, second.handle}));
    EXPECT_EQ(first.notes(), (std::vector<Note>{{WM_REPORT_READY, 0}}));
    EXPECT_EQ(second.notes(), (std::vector<Note>{{WM_REPORT_READY, 0}}));
    EXPECT_EQ(first.data, enumData);
    EXPECT_EQ(second.data, enumData);
    EXPECT_EQ(sim->exchangeCount(), 12u);
}

TEST_F(LinkWorkerTest, UnknownThreadMessagesChangeNothing) {
    SetLinkErrorText("marker");
    RecorderWindow window;
    for (std::uint32_t number : {kWmUser + 200, kWmUser + 202, kWmUser + 205, kWmQuit, 0u}) {
        ASSERT_TRUE(PostMessageToThread(AdapterLink.workerThread, number, 1,
                                        static_cast<std::intptr_t>(window.handle)));
    }
    Observed seen;
    EXPECT_EQ(run(WM_LINK_DIAGNOSE, window, &seen), (std::vector<Note>{{WM_REPORT_READY, 0}}));
    EXPECT_EQ(sim->exchangeCount(), 6u);
    EXPECT_EQ(seen.text, "marker");
}

// Each failure leaves the worker ready: the same job right after it succeeds, and the failure's
// line stays in the last-error text.
TEST_F(LinkWorkerTest, AfterAnyFailureTheNextJobWorks) {
    struct Case {
        const char* what;
        std::uint32_t job;
        std::uint64_t exchange;
        Fault fault;
        const char* text;
    };
    const Case cases[] = {
        {"diagnose, no answer", WM_LINK_DIAGNOSE, 1, Fault::NoAnswer, "GetSysRunStatus:Read(258)"},
        {"diagnose, unplugged", WM_LINK_DIAGNOSE, 2, Fault::Unplug, "ReadFlash:Read(86,{gone})"},
        {"diagnose, wrong length", WM_LINK_DIAGNOSE, 4, Fault::BadLength,
         "ReadEnumDataSize:Verify(-2)"},
        {"upgrade, wrong echo", WM_LINK_UPGRADE, 801, Fault::BadEcho, "WriteFlash:Verify1(87,-2)"},
        {"upgrade, unplugged", WM_LINK_UPGRADE, 1, Fault::Unplug, "Erase Flash:Read({gone})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useAdapter(std::make_unique<SimulatedAdapter>());
        prepareUpgrade();
        sim->setFault(c.exchange, c.fault);
        RecorderWindow failing;
        Observed seen;
        const std::vector<Note> failed = run(c.job, failing, &seen);
        ASSERT_FALSE(failed.empty());
        EXPECT_EQ(failed.back(), Note(WM_LINK_ERROR, 0));
        EXPECT_EQ(seen.text, test::WithErrorCodes(c.text));

        if (!sim->plugged()) {
            ASSERT_EQ(sim->plug(), 0);
        }
        RecorderWindow next;
        const std::vector<Note> expected =
            c.job == WM_LINK_DIAGNOSE ? std::vector<Note>{{WM_REPORT_READY, 0}} : Progress(1, 100);
        EXPECT_EQ(run(c.job, next, &seen), expected);
        EXPECT_EQ(seen.text, test::WithErrorCodes(c.text))
            << "the last-error text is never cleared";
    }
}

// The buffer of a report for a window that has gone stays with the worker, which releases it
// (the ASan pass reports a leak otherwise).
TEST_F(LinkWorkerTest, ReportForAGoneWindowIsReleased) {
    auto gone = std::make_unique<RecorderWindow>();
    const WindowHandle handle = gone->handle;
    gone.reset();
    ASSERT_TRUE(PostMessageToThread(AdapterLink.workerThread, WM_LINK_DIAGNOSE, 0,
                                    static_cast<std::intptr_t>(handle)));
    RecorderWindow alive;
    Observed seen;
    EXPECT_EQ(run(WM_LINK_DIAGNOSE, alive, &seen), (std::vector<Note>{{WM_REPORT_READY, 0}}));
    EXPECT_EQ(sim->exchangeCount(), 12u) << "both runs read the data";
}

}  // namespace
}  // namespace tarvik
