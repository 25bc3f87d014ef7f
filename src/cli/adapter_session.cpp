#include "cli/adapter_session.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/explanations.h"
#include "cli/report_destination.h"
#include "cli/terminal_display.h"
#include "cli/terminal_io.h"
#include "discovery/adapter_discovery.h"
#include "firmware/flash_layout.h"
#include "firmware/upgrade_image.h"
#include "firmware/upgrade_texts.h"
#include "link/adapter_link.h"
#include "link/enum_data_buffer.h"
#include "link/link_messages.h"
#include "link/link_worker.h"
#include "platform/device_broadcast.h"
#include "platform/device_installation.h"
#include "platform/hid_interface_path.h"
#include "platform/single_instance.h"
#include "platform/thread_messages.h"

namespace tarvik::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The session's own timers, beside discovery's settle timer on the same window.
constexpr std::uintptr_t kTickTimer = 100;      // the changing line, and noticing state changes
constexpr std::uintptr_t kDeadlineTimer = 101;  // --timeout
constexpr std::uint32_t kTickMs = 100;

constexpr std::string_view kAdapterName = "the Tarvik adapter (USB 0E3A:B370)";
constexpr std::string_view kUpgradeCommand = "tarvik-diagnose-cli upgrade";

// The window program's texts for a refused diagnosis, with what to do about each.
struct DiagnoseErrorText {
    const char* message;
    const char* explanation;
};
constexpr DiagnoseErrorText kDiagnoseErrors[] = {
    {"Working Mode Error.\n\n",
     "The adapter runs the diagnose firmware but is not in diagnose mode. Unplug it from the "
     "computer, plug the device to be diagnosed into it, and connect it again."},
    {"Memory Error.\n\n",
     "The computer ran out of memory for the enumeration data. Close other programs and run the "
     "command again."},
    {"Enum Data Length Error.\n\n",
     "The adapter holds no enumeration data: it has not captured a device yet. Plug the device to "
     "be diagnosed into the adapter, then connect the adapter to the computer again."},
};

// Discovery's timer procedures are plain functions; the session's timers reach it as kWmTimer
// messages, the way a window without a timer procedure gets them.
void SessionTimerProc(WindowHandle window, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    DeliverWindowMessage(Message{window, kWmTimer, id, 0});
}

std::string Version(const std::uint8_t* bytes) {
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]);
}

bool IsDiagnoseVersion(const std::uint8_t* bytes) {
    return std::memcmp(bytes, kDiagnoseFirmwareVersion, sizeof kDiagnoseFirmwareVersion) == 0;
}

std::string Seconds(int n) {
    return std::to_string(n) + (n == 1 ? " second" : " seconds");
}

// Remembers the answers of the installation queue, so that the session can tell a settle timer
// that asked the worker for a job from one that gave up.
class ObservedInstallationQueue final : public DeviceInstallationQueue {
  public:
    explicit ObservedInstallationQueue(DeviceInstallationQueue* inner) : inner_(inner) {}

    std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) override {
        last_ = inner_ != nullptr ? inner_->waitNoPendingInstallEvents(limitMs) : kWaitObject0;
        return last_;
    }
    std::int32_t last() const { return last_; }

  private:
    DeviceInstallationQueue* inner_;
    std::int32_t last_ = kWaitTimeout;
};

class AdapterSession final : public WindowMessageReceiver {
  public:
    AdapterSession(const CliOptions& options, MainEventLoop& loop, Console& console,
                   bool stopRequestsCaught)
        : options_(options),
          loop_(loop),
          console_(console),
          stopRequestsCaught_(stopRequestsCaught) {}

    ~AdapterSession() override {
        if (handle_ != 0) UnregisterWindow(handle_);
    }

    Outcome run(const ServiceInstaller& install);

  private:
    enum class Phase { Waiting, Running, Asking, Writing };
    enum class AdapterState { Absent, Settling, Requested, GivenUp };

    std::optional<Outcome> preflight();
    std::optional<Outcome> startDiscovery();

    void receiveMessage(const Message& message) override;
    void tick();
    void stopWaiting();
    void deadlinePassed();
    void onLinkError();
    void onReportReady(std::uintptr_t buffer, std::intptr_t length);
    void onDiagnoseError(std::uintptr_t reason);
    void onFirmwareNeeded(bool recover);
    void onStatus(std::uintptr_t mode, std::intptr_t size);
    void onProgress(unsigned percent);
    void onAnswer(std::string line, bool ended);
    void onSignal();
    void startUpgrade();

    AdapterState adapterState() const;
    std::string waitingText(AdapterState state) const;
    std::string runningText() const;
    void show(const std::string& text);
    void finish(Outcome outcome);
    Outcome alreadyDiagnoseFirmware(const char* more) const;

    const CliOptions& options_;
    MainEventLoop& loop_;
    Console& console_;
    bool stopRequestsCaught_;
    WindowHandle handle_ = 0;
    std::optional<ObservedInstallationQueue> queue_;
    std::string destination_;

    Phase phase_ = Phase::Waiting;
    std::optional<Clock::time_point> deadline_;
    std::string adapterPath_;
    std::string lastShown_;
    unsigned ticks_ = 0;
    std::string fromVersion_;
    std::optional<ProgressMeter> meter_;
    bool warnedAboutStopping_ = false;
    Outcome outcome_;
};

Outcome AdapterSession::run(const ServiceInstaller& install) {
    if (auto refused = preflight()) return *refused;

    std::string error;
    if (const int code = install(loop_, &error); code != 0) {
        return Failed("", error, "", code);
    }
    if (auto ended = startDiscovery()) return *ended;
    loop_.run();
    return outcome_;
}

std::optional<Outcome> AdapterSession::preflight() {
    // One copy of the tool at a time, the window program included: two would mix their reports
    // on the adapter's one channel. A lock that cannot be taken at all does not stop the start,
    // as in the window program.
    if (AcquireSingleInstanceLock(kToolInstanceLockName) == SingleInstanceResult::AlreadyExists) {
        return Failed("Warning ", "\nManager is already running!",
                      "Another copy of the tool runs in this session (the window program or the "
                      "terminal one), and only one may talk to the adapter. Let it finish, or "
                      "close it, and run the command again.");
    }
    if (options_.command == Command::Report) {
        const Destination destination =
            ResolveReportDestination(options_.path, TodayLocalDate(), options_.force);
        if (!destination.path) {
            return Failed("Error", "The test report cannot be saved: " + destination.error + ".",
                          options_.force ? "Choose another PATH."
                                         : "Choose another PATH, or add --force to replace an "
                                           "existing file.");
        }
        destination_ = *destination.path;
    }
    if (options_.command == Command::Upgrade && !options_.yes && !console_.canAsk()) {
        return Failed("Upgrade Firmware", "Installing firmware needs your confirmation.",
                      "Run the command on a terminal to be asked, or add --yes.", kExitDeclined,
                      "declined");
    }
    return std::nullopt;
}

std::optional<Outcome> AdapterSession::startDiscovery() {
    handle_ = RegisterWindow(this);
    queue_.emplace(CurrentDeviceInstallationQueue());
    InstallDeviceInstallationQueue(&*queue_);
    if (stopRequestsCaught_) loop_.watchReadable(StopRequests::Handle(), [this] { onSignal(); });

    // The window program's start-up order.
    InitLinkBuffers();
    SetSettledAdapterJob(options_.command == Command::Status ? WM_LINK_STATUS : WM_LINK_DIAGNOSE);
    RegisterAdapterNotification(handle_);
    const std::int32_t worker = StartLinkWorker(handle_);
    if (worker != 0 && worker != kWaitTimeout) {
        return Failed(
            "Error",
            "The adapter link could not be started (error " + std::to_string(worker) + ").",
            SystemErrorText(worker));
    }
    FindPresentAdapter();

    const bool present = !CopyAdapterDevicePath().empty();
    // Status tells what is plugged in now; it waits only for an adapter that is being set up.
    if (!present && options_.command == Command::Status) {
        return Failed("", "No Tarvik adapter is plugged in.",
                      "Connect the adapter to the computer and run the command again.",
                      kExitNoAdapter, "no_adapter");
    }
    if (!present && !AdapterNotificationRegistered()) {
        return Failed("Warning",
                      "Plugging the Tarvik in or out cannot be followed.\nConnect it before you "
                      "start this tool.",
                      "Connect the adapter first, then run the command again.", kExitNoAdapter,
                      "no_adapter");
    }
    if (options_.timeoutSeconds > 0) {
        deadline_ = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
        loop_.setTimer(handle_, kDeadlineTimer,
                       static_cast<std::uint32_t>(options_.timeoutSeconds) * 1000u,
                       &SessionTimerProc);
    }
    loop_.setTimer(handle_, kTickTimer, kTickMs, &SessionTimerProc);
    tick();
    return std::nullopt;
}

void AdapterSession::receiveMessage(const Message& m) {
    switch (m.number) {
        case kWmDeviceChange:
            if (m.wParam == kDbtDeviceArrival || m.wParam == kDbtDeviceRemoveComplete) {
                OnDeviceChange(m.wParam, reinterpret_cast<const DeviceBroadcastHeader*>(m.lParam));
            }
            tick();
            break;
        case kWmTimer:
            if (m.wParam == kTickTimer) tick();
            if (m.wParam == kDeadlineTimer) deadlinePassed();
            break;
        case WM_ADAPTER_REMOVED:
            // A job in progress fails by itself and says so; while waiting, status has nothing
            // left to tell about.
            if (phase_ == Phase::Waiting && options_.command == Command::Status) {
                finish(Failed("", "The Tarvik adapter was pulled out.",
                              "Connect it again and run the command again.", kExitNoAdapter,
                              "no_adapter"));
                return;
            }
            tick();
            break;
        // The worker's answers: a job ran, whether or not a tick saw it asked for.
        case WM_LINK_ERROR:
            stopWaiting();
            onLinkError();
            break;
        case WM_REPORT_READY:
            stopWaiting();
            onReportReady(m.wParam, m.lParam);
            break;
        case WM_DIAGNOSE_ERROR:
            stopWaiting();
            onDiagnoseError(m.wParam);
            break;
        case WM_FIRMWARE_OUTDATED:
        case WM_FIRMWARE_RECOVER:
            stopWaiting();
            onFirmwareNeeded(m.number == WM_FIRMWARE_RECOVER);
            break;
        case WM_ADAPTER_STATUS:
            stopWaiting();
            onStatus(m.wParam, m.lParam);
            break;
        case WM_UPGRADE_PROGRESS:
            onProgress(static_cast<unsigned>(m.wParam));
            break;
        default:
            break;
    }
}

AdapterSession::AdapterState AdapterSession::adapterState() const {
    if (CopyAdapterDevicePath().empty()) return AdapterState::Absent;
    if (loop_.isTimerRunning(handle_, ADAPTER_SETTLE_TIMER_ID)) return AdapterState::Settling;
    return queue_->last() == kWaitFailed ? AdapterState::GivenUp : AdapterState::Requested;
}

std::string AdapterSession::waitingText(AdapterState state) const {
    switch (state) {
        case AdapterState::Absent:
            return "Waiting for " + std::string(kAdapterName) + " to be plugged in";
        case AdapterState::Settling: {
            const auto node = HidNodeFromInterfacePath(adapterPath_);
            return "Found the adapter at " + node.value_or(adapterPath_) +
                   "; waiting for the system to set it up";
        }
        case AdapterState::GivenUp:
            return "The system cannot tell whether the adapter is set up: plug it in again";
        case AdapterState::Requested:
            return runningText();
    }
    return {};
}

std::string AdapterSession::runningText() const {
    switch (options_.command) {
        case Command::Report:
            return "Reading the enumeration data from the adapter";
        case Command::Upgrade:
            return "Asking the adapter which firmware it runs";
        default:
            return "Asking the adapter";
    }
}

// The changing line on a terminal, with the time left while the deadline counts; elsewhere each
// new state is noted once, for logs.
void AdapterSession::show(const std::string& text) {
    if (console_.drawsStatusLine()) {
        std::string line = text;
        if (deadline_) {
            const auto left = std::chrono::ceil<std::chrono::seconds>(*deadline_ - Clock::now());
            line +=
                " (" + Seconds(static_cast<int>(std::max<long long>(0, left.count()))) + " left)";
        }
        console_.showStatus(SpinnerLine(ticks_, line));
    } else if (text != lastShown_ && !console_.json()) {
        console_.note(text + "...");
    }
    lastShown_ = text;
}

void AdapterSession::tick() {
    ++ticks_;
    if (const std::string path = CopyAdapterDevicePath(); !path.empty()) adapterPath_ = path;
    if (phase_ == Phase::Waiting) {
        const AdapterState state = adapterState();
        if (state == AdapterState::Requested) stopWaiting();
        show(phase_ == Phase::Waiting ? waitingText(state) : runningText());
    } else if (phase_ == Phase::Running) {
        show(runningText());
    } else if (phase_ == Phase::Writing && !meter_) {
        show("Erasing the adapter's firmware region");
    }
}

// From here the link's own time limits bound the job; the deadline no longer counts.
void AdapterSession::stopWaiting() {
    if (phase_ != Phase::Waiting) return;
    phase_ = Phase::Running;
    deadline_.reset();
    loop_.killTimer(handle_, kDeadlineTimer);
}

void AdapterSession::deadlinePassed() {
    loop_.killTimer(handle_, kDeadlineTimer);
    if (phase_ != Phase::Waiting) return;
    const std::string limit = Seconds(options_.timeoutSeconds);
    switch (adapterState()) {
        case AdapterState::Absent:
            finish(Failed("", "No Tarvik adapter was plugged in within " + limit + ".",
                          "Connect the adapter to the computer (and the device to be diagnosed "
                          "to the adapter), or allow more time with --timeout.",
                          kExitNoAdapter, "no_adapter"));
            return;
        case AdapterState::Settling:
            finish(Failed("",
                          "The adapter was found, but the system was still setting it up "
                          "after " +
                              limit + ".",
                          "Wait until the system has finished with the device, or allow more "
                          "time with --timeout.",
                          kExitNoAdapter, "no_adapter"));
            return;
        case AdapterState::GivenUp:
            finish(Failed("", "The system could not tell whether it has set up the adapter.",
                          "Unplug the adapter, plug it in again and run the command again.",
                          kExitNoAdapter, "no_adapter"));
            return;
        case AdapterState::Requested:
            tick();
            return;
    }
}

void AdapterSession::onLinkError() {
    const std::string line = GetLinkErrorText();
    std::string explanation = ExplainLinkError(line);
    if (phase_ == Phase::Writing) {
        explanation +=
            " The adapter's firmware may be written only in part now: install it "
            "again with \"" +
            std::string(kUpgradeCommand) + "\" before the adapter is used.";
    }
    Outcome outcome =
        Failed("USB Error", "Please ensure your Tarvik is firmly connected to PC.\n\n" + line,
               explanation);
    outcome.data["error_line"] = line;
    if (const auto code = LinkErrorCode(line)) outcome.data["error_code"] = *code;
    finish(std::move(outcome));
}

void AdapterSession::onReportReady(std::uintptr_t buffer, std::intptr_t length) {
    // The buffer came with the message: it is released whatever happens to it.
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer);
    const std::size_t size = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    if (options_.command != Command::Report) {
        ReleaseEnumDataBuffer(buffer);
        finish(alreadyDiagnoseFirmware(""));
        return;
    }
    const int result = SaveReportFile(destination_, {data, size}, options_.force);
    ReleaseEnumDataBuffer(buffer);
    if (result != 0) {
        char message[64];
        std::snprintf(message, sizeof message, "Save File Failure(%d)", result);
        Outcome outcome = Failed("Error", message, ExplainSaveFailure(result));
        outcome.data["path"] = destination_;
        finish(std::move(outcome));
        return;
    }
    const std::size_t bytes = kDeviceInfoBlockSize + size;
    nlohmann::ordered_json facts;
    facts["path"] = destination_;
    facts["bytes"] = bytes;
    facts["enum_data_bytes"] = size;
    finish(Done(
        "Saved the test report to " + destination_ + " (" + std::to_string(bytes) + " bytes).\n",
        std::move(facts)));
}

void AdapterSession::onDiagnoseError(std::uintptr_t reason) {
    if (options_.command == Command::Upgrade && reason != kDiagnoseErrorMemory) {
        // Both reasons mean the diagnose firmware runs there already.
        finish(alreadyDiagnoseFirmware(
            reason == kDiagnoseErrorWorkingMode
                ? " It is not in diagnose mode: plug the device to be diagnosed into it and "
                  "connect it again before fetching the report."
                : ""));
        return;
    }
    if (reason >= std::size(kDiagnoseErrors)) {
        finish(Failed("Error", "",
                      "The adapter refused the diagnosis. Unplug it, plug it in "
                      "again and run the command again."));
        return;
    }
    finish(Failed("Error", kDiagnoseErrors[reason].message, kDiagnoseErrors[reason].explanation));
}

Outcome AdapterSession::alreadyDiagnoseFirmware(const char* more) const {
    nlohmann::ordered_json data;
    data["installed"] = false;
    data["firmware_version"] = Version(kDiagnoseFirmwareVersion);
    return Done("The adapter already runs the diagnose firmware 1.1.0; nothing was installed." +
                    std::string(more) + "\n",
                std::move(data));
}

void AdapterSession::onFirmwareNeeded(bool recover) {
    std::uint8_t block[kFirmwareConfigBlockSize];
    CopyFirmwareConfigBlock(block);
    fromVersion_ = Version(block + kConfigVersionOffset);
    if (options_.command != Command::Upgrade) {
        Outcome outcome = recover
                              ? Failed("Upgrade Firmware",
                                       "The adapter asks for its firmware to be written again.",
                                       "Write it with: " + std::string(kUpgradeCommand))
                              : Failed("Error", std::string(kOutdatedNoticeText),
                                       "The adapter runs firmware " + fromVersion_ +
                                           ", not the diagnose firmware 1.1.0. Install it with: " +
                                           std::string(kUpgradeCommand));
        outcome.data["firmware_version"] = fromVersion_;
        finish(std::move(outcome));
        return;
    }

    // The window program's question, its first line as a note and its second as the prompt.
    const std::string question = UpgradeQuestion(block);
    const auto lineEnd = question.find('\n');
    console_.clearStatus();
    if (recover) console_.note("The adapter asks for its firmware to be written again.");
    console_.note(question.substr(0, question.find_last_not_of(' ', lineEnd - 1) + 1));
    if (options_.yes) {
        startUpgrade();
        return;
    }
    phase_ = Phase::Asking;
    console_.ask(question.substr(lineEnd + 1) + " [y/N] ");
    if (!AnswerReader::Start(loop_, [this](std::string line, bool ended) {
            onAnswer(std::move(line), ended);
        })) {
        onAnswer("", true);
    }
}

void AdapterSession::onAnswer(std::string word, bool ended) {
    if (phase_ != Phase::Asking) return;
    word.erase(0, word.find_first_not_of(" \t"));
    word.erase(word.find_last_not_of(" \t\r") + 1);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ended) console_.note("");
    if (word == "y" || word == "yes") {
        startUpgrade();
        return;
    }
    Outcome outcome =
        Failed("", "Upgrade declined: the adapter was not touched.", "", kExitDeclined, "declined");
    outcome.data["firmware_version"] = fromVersion_;
    finish(std::move(outcome));
}

void AdapterSession::startUpgrade() {
    const UpgradeImageResult prepared = PrepareUpgradeImage();
    if (prepared != UpgradeImageResult::kReady) {
        const bool missing = prepared == UpgradeImageResult::kNoFirmware;
        finish(Failed(std::string(kUpgradeTitle), std::string(UpgradeImageFailureText(prepared)),
                      missing ? "This build of the tool carries no diagnose firmware: it is a "
                                "file from the adapter's maker that the build packs when given "
                                "(see the README, \"Supplying the firmware\"). The adapter was "
                                "not touched."
                              : "The firmware this build carries does not fit the adapter's "
                                "firmware region (1 to 81,855 bytes). The adapter was not "
                                "touched."));
        return;
    }
    phase_ = Phase::Writing;
    console_.note(
        "Installing the diagnose firmware 1.1.0. Keep the adapter plugged in until "
        "this is done.");
    PostMessageToThread(AdapterLink.workerThread.load(), WM_LINK_UPGRADE, 0,
                        static_cast<std::intptr_t>(handle_));
    tick();
}

void AdapterSession::onProgress(unsigned percent) {
    if (phase_ != Phase::Writing) return;
    if (!meter_) meter_.emplace(UpgradeJob.writeLength);
    if (console_.drawsStatusLine()) {
        console_.showStatus("Writing " + meter_->line(percent, Clock::now()));
    } else if (percent % 25 == 0 && !console_.json()) {
        console_.note("Writing: " + std::to_string(percent) + "%");
    }
    if (percent < 100) return;
    // The last percentage comes after the last chunk was written and read back.
    nlohmann::ordered_json data;
    data["installed"] = true;
    data["from_version"] = fromVersion_;
    data["firmware_version"] = Version(kDiagnoseFirmwareVersion);
    // The adapter starts the new firmware only when it is plugged in again, as after the window
    // program's upgrade.
    finish(Done(std::string(kUpgradeSucceededText.substr(1)) +
                    " The diagnose firmware 1.1.0 is installed.\n"
                    "Unplug the adapter and plug it in again, then fetch the test report with: "
                    "tarvik-diagnose-cli report\n",
                std::move(data)));
}

void AdapterSession::onStatus(std::uintptr_t mode, std::intptr_t size) {
    std::uint8_t block[kFirmwareConfigBlockSize];
    CopyFirmwareConfigBlock(block);
    const std::uint8_t* version = block + kConfigVersionOffset;
    const bool diagnoseFirmware = IsDiagnoseVersion(version);
    const bool diagnoseMode = mode == 5;

    std::string modeText = std::to_string(mode);
    std::string reportText;
    if (diagnoseMode) {
        modeText += " (diagnose mode)";
        reportText = size > 0
                         ? "can be fetched: " + std::to_string(size) + " bytes of enumeration data"
                         : "cannot be fetched: the adapter holds no enumeration data";
    } else if (mode == 3) {
        modeText += " (asks for its firmware to be written again)";
        reportText = "cannot be fetched: the firmware must be written again (" +
                     std::string(kUpgradeCommand) + ")";
    } else if (diagnoseFirmware) {
        modeText += " (not diagnose mode)";
        reportText = "cannot be fetched: the adapter is not in diagnose mode";
    } else {
        modeText += " (other firmware)";
        reportText = "cannot be fetched: the diagnose firmware is needed (" +
                     std::string(kUpgradeCommand) + ")";
    }
    const std::string versionText =
        Version(version) +
        (diagnoseFirmware ? " (the diagnose firmware)" : " (not the diagnose firmware 1.1.0)");
    const auto node = HidNodeFromInterfacePath(adapterPath_);
    const bool available = diagnoseMode && size > 0;

    nlohmann::ordered_json adapter;
    adapter["node"] = node ? nlohmann::ordered_json(*node) : nlohmann::ordered_json(nullptr);
    adapter["interface_path"] = adapterPath_;
    adapter["working_mode"] = mode;
    adapter["firmware_version"] = Version(version);
    adapter["diagnose_firmware"] = diagnoseFirmware;
    adapter["report_available"] = available;
    adapter["enum_data_bytes"] =
        diagnoseMode ? nlohmann::ordered_json(size) : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json data;
    data["adapter"] = std::move(adapter);
    finish(Done("Adapter        " + node.value_or(adapterPath_) + "\n" + "Working mode   " +
                    modeText + "\n" + "Firmware       " + versionText + "\n" + "Test report    " +
                    reportText + "\n",
                std::move(data)));
}

void AdapterSession::onSignal() {
    const int signal = StopRequests::Take();
    if (signal == 0) return;
    if (phase_ == Phase::Writing && !warnedAboutStopping_ && signal == SIGINT) {
        warnedAboutStopping_ = true;
        console_.note(
            "The firmware is being written: stopping now leaves the adapter without a "
            "working firmware. Press Ctrl-C again to stop anyway.");
        return;
    }
    const bool writing = phase_ == Phase::Writing;
    finish(Failed("", "Stopped.",
                  writing ? "The firmware was not written completely: install it again with \"" +
                                std::string(kUpgradeCommand) + "\" before the adapter is used."
                          : "",
                  128 + signal, "stopped"));
}

void AdapterSession::finish(Outcome outcome) {
    console_.clearStatus();
    outcome_ = std::move(outcome);
    loop_.quit(outcome_.exitCode);
}

}  // namespace

Outcome RunAdapterCommand(const CliOptions& options, MainEventLoop& loop, Console& console,
                          const ServiceInstaller& install, bool stopRequestsCaught) {
    // The link worker and discovery may still reach the session until the process ends, which
    // follows right after: it is never destroyed.
    auto* session = new AdapterSession(options, loop, console, stopRequestsCaught);
    return session->run(install);
}

}  // namespace tarvik::cli
