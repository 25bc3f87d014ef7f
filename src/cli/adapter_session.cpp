/*
 * Runs a report, upgrade or status command against the adapter as a state machine on the main
 * loop. The session registers as a window, so device notifications, timer ticks and the link
 * worker's answers reach it through one message handler. Preflight checks come before the device
 * services are installed; then discovery and the worker start and the loop runs. A worker answer
 * ends the waiting and leads to an outcome or, for an upgrade, to a question and a firmware write.
 * Once the loop runs, the session ends through finish(), which stores the outcome that run()
 * returns.
 */
#include "cli/adapter_session.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>

#include "cli/explanations.h"
#include "cli/report_destination.h"
#include "cli/session_view.h"
#include "cli/terminal_io.h"
#include "discovery/adapter_discovery.h"
#include "firmware/flash_layout.h"
#include "firmware/upgrade_image.h"
#include "firmware/upgrade_texts.h"
#include "link/adapter_link.h"
#include "link/enum_data_buffer.h"
#include "link/link_messages.h"
#include "link/message_texts.h"
#include "link/support_log.h"
#include "link/link_worker.h"
#include "platform/device_broadcast.h"
#include "platform/device_installation.h"
#include "platform/hid_interface_path.h"
#include "platform/single_instance.h"
#include "platform/thread_messages.h"
#include "report/report_file.h"
#include "report/save_test_report.h"

namespace tarvik::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The session's own timers, beside discovery's settle timer on the same window.
constexpr std::uintptr_t kTickTimer = 100;      // the changing line, and noticing state changes
constexpr std::uintptr_t kDeadlineTimer = 101;  // --timeout
// The end of the settle timer is noticed by polling in tick(), so the shown state can lag the real
// one by about this long.
constexpr std::uint32_t kTickMs = 100;

constexpr std::string_view kAdapterName = "the Tarvik adapter (USB 0E3A:B370)";

// What to do about each reason the adapter gives for refusing the diagnosis, in the order of
// the reasons (kDiagnoseErrorWorkingMode, kDiagnoseErrorMemory, kDiagnoseErrorEnumLength).
constexpr const char* kDiagnoseErrorExplanations[] = {
    "The adapter runs the diagnose firmware but is not in diagnose mode. Unplug it from the "
     "computer, plug the device to be diagnosed into it, and connect it again.",
    "The computer ran out of memory for the enumeration data. Close other programs and run the "
     "command again.",
    "The adapter holds no enumeration data: it has not captured a device yet. Plug the device to "
     "be diagnosed into the adapter, then connect the adapter to the computer again.",
};

// Discovery's timer procedures are plain functions; the session's timers reach it as kWmTimer
// messages, the way a window without a timer procedure gets them.
void SessionTimerProc(WindowHandle window, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    // The timer id travels as wParam, which is how receiveMessage() tells the tick from the
    // deadline.
    DeliverWindowMessage(Message{window, kWmTimer, id, 0});
}

// Remembers the answers of the installation queue, so that the session can tell a settle timer
// that asked the worker for a job from one that gave up.
class ObservedInstallationQueue final : public DeviceInstallationQueue {
  public:
    // The inner queue is borrowed, not owned, and may be null.
    explicit ObservedInstallationQueue(DeviceInstallationQueue* inner) : inner_(inner) {}

    std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) override {
        // With no inner queue there is nothing to wait for, so the answer is the one for a
        // finished wait.
        last_ = inner_ != nullptr ? inner_->waitNoPendingInstallEvents(limitMs) : kWaitObject0;
        return last_;
    }
    std::int32_t last() const { return last_; }

  private:
    DeviceInstallationQueue* inner_;
    // Starts as a value other than kWaitFailed, so adapterState() does not report GivenUp before
    // the queue was asked even once.
    std::int32_t last_ = kWaitTimeout;
};

// Holds the state of one command. The phase decides what a tick draws, whether the deadline counts
// and what a stop request does; the handlers for the worker's messages move it forward.
class AdapterSession final : public WindowMessageReceiver {
  public:
    AdapterSession(const CliOptions& options, MainEventLoop& loop, Console& console,
                   std::string_view instanceLockName, bool stopRequestsCaught)
        : options_(options),
          loop_(loop),
          console_(console),
          view_(console),
          instanceLockName_(instanceLockName),
          stopRequestsCaught_(stopRequestsCaught) {}

    ~AdapterSession() override {
        if (handle_ != 0) UnregisterWindow(handle_);
    }

    Outcome run(const ServiceInstaller& install);

  private:
    // Waiting becomes Running when a job is seen to be asked for or an answer arrives. An upgrade
    // goes on to Asking and then Writing, or straight to Writing with --yes. There is no phase for
    // the end: finish() leaves the phase as it was, so a handler must return after calling it.
    enum class Phase { Waiting, Running, Asking, Writing };
    // Computed afresh by adapterState() from discovery's path, its settle timer and the queue's
    // last answer; it is not stored, so it cannot go stale.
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
    void onAnswer(bool yes);
    void onSignal();
    void startUpgrade();

    AdapterState adapterState() const;
    std::string waitingText(AdapterState state) const;
    std::string runningText() const;
    std::string readProgress() const;
    void finish(Outcome outcome);
    Outcome alreadyDiagnoseFirmware(const char* more) const;

    // The options, loop and console are references and the lock name is a view, so the caller must
    // keep them alive as long as the session can still be reached.
    const CliOptions& options_;
    MainEventLoop& loop_;
    Console& console_;
    SessionView view_;
    std::string_view instanceLockName_;
    bool stopRequestsCaught_;
    WindowHandle handle_ = 0;
    // Empty until startDiscovery() fills it. adapterState() dereferences it unchecked, so it has
    // to be filled before the first tick.
    std::optional<ObservedInstallationQueue> queue_;
    // Set by preflight() for a report and left empty for the other commands.
    std::string destination_;

    Phase phase_ = Phase::Waiting;
    // Empty with --timeout 0 and again once the waiting is over; the view gets it with each
    // changing line.
    std::optional<Clock::time_point> deadline_;
    // The last path that was not empty. It outlives the adapter's removal, so a late status answer
    // can still name the device.
    std::string adapterPath_;
    // Filled in onFirmwareNeeded(), before the question, and used later in the outcome of a
    // declined or finished upgrade.
    std::string fromVersion_;
    bool writeProgressSeen_ = false;
    bool warnedAboutStopping_ = false;
    // A hang-up came while the job could not be stopped; it ends as it goes, and the exit code
    // tells the outcome.
    bool hungUp_ = false;
    Outcome outcome_;
};

// The order matters: a refusal in preflight() returns before any device service is installed, and
// a failure in startDiscovery() returns before the loop runs. Past that point the result comes
// from outcome_, which finish() sets.
Outcome AdapterSession::run(const ServiceInstaller& install) {
    if (auto refused = preflight()) return *refused;

    std::string error;
    // A usage error from the installer keeps its own kind; every other nonzero code becomes a
    // plain failure.
    if (const int code = install(loop_, &error); code != 0) {
        return Failed("", error, "",
                      code == kExitUsage ? OutcomeKind::Usage : OutcomeKind::Failed);
    }
    if (auto ended = startDiscovery()) return *ended;
    loop_.run();
    return outcome_;
}

std::optional<Outcome> AdapterSession::preflight() {
    // One copy of the tool at a time, the window program included: two would mix their reports
    // on the adapter's one channel. A lock that cannot be taken at all does not stop the start,
    // as in the window program.
    if (AcquireSingleInstanceLock(instanceLockName_) == SingleInstanceResult::AlreadyExists) {
        return Failed(std::string(kAlreadyRunningTitle), std::string(kAlreadyRunningText),
                      "Another copy of the tool runs in this session (the window program or the "
                      "terminal one), and only one may talk to the adapter. Let it finish, or "
                      "close it, and run the command again.");
    }
    if (options_.command == Command::Report) {
        const Destination destination =
            ResolveReportDestination(options_.path, TodayLocalDate(), options_.force);
        // The resolver's answer has three forms: a path, no path with a save failure code, or no
        // path with just an error text. The code is tested first because it selects the wording
        // shared with the window program.
        if (!destination.path && destination.saveFailure != 0) {
            // What the window program says about the same file, before anything is read.
            Outcome outcome =
                Failed("Error", SaveFailureText(destination.saveFailure),
                       "The test report cannot be saved: " + destination.error + ". " +
                           destination.advice + " Nothing was read from the adapter.");
            SetPathFact(outcome.data, "path", options_.path.value_or(""));
            return outcome;
        }
        if (!destination.path) {
            return Failed("Error", "The test report cannot be saved: " + destination.error + ".",
                          destination.advice);
        }
        destination_ = *destination.path;
    }
    // Without a terminal and without --yes the question could not be answered later, so the
    // command ends as declined before the adapter is looked for.
    if (options_.command == Command::Upgrade && !options_.yes && !console_.canAsk()) {
        return Failed("Upgrade Firmware", "Installing firmware needs your confirmation.",
                      "Run the command on a terminal to be asked, or add --yes.",
                      OutcomeKind::Declined);
    }
    return std::nullopt;
}

std::optional<Outcome> AdapterSession::startDiscovery() {
    handle_ = RegisterWindow(this);
    // Wraps the queue that is current now. Reading it after the next line would make the wrapper
    // its own inner queue and the wait would call itself without end. For the same reason the
    // service installer must have run already if its queue is to be the one observed.
    queue_.emplace(CurrentDeviceInstallationQueue());
    InstallDeviceInstallationQueue(&*queue_);
    // The loop watches the handle, so onSignal() runs as an ordinary callback on the loop and may
    // draw, log and finish.
    if (stopRequestsCaught_) loop_.watchReadable(StopRequests::Handle(), [this] { onSignal(); });

    // The window program's start-up order.
    InitLinkBuffers();
    // Report and upgrade both begin with the diagnose job. For an upgrade its answer is the
    // firmware check: outdated or recover leads to the question, while report data or a refusal
    // other than for memory means the diagnose firmware is already there. The job is chosen before
    // FindPresentAdapter(), so that an adapter already plugged in gets the right one.
    SetSettledAdapterJob(options_.command == Command::Status ? WM_LINK_STATUS : WM_LINK_DIAGNOSE);
    RegisterAdapterNotification(handle_);
    const std::int32_t worker = StartLinkWorker(handle_);
    // A timeout while starting the worker is let through; any other nonzero code ends the command.
    if (worker != 0 && worker != kWaitTimeout) {
        return Failed(std::string(kStartupErrorTitle), LinkStartFailureText(worker),
                      SystemErrorText(worker));
    }
    FindPresentAdapter();

    const bool present = !CopyAdapterDevicePath().empty();
    // Status tells what is plugged in now; it waits only for an adapter that is being set up.
    if (!present && options_.command == Command::Status) {
        return Failed("", "No Tarvik adapter is plugged in.",
                      "Connect the adapter to the computer and run the command again.",
                      OutcomeKind::NoAdapter);
    }
    // With no adapter present and no notifications, a later arrival would go unnoticed and the
    // wait could not succeed.
    if (!present && !AdapterNotificationRegistered()) {
        return Failed(std::string(kNoNotificationsTitle), std::string(kNoNotificationsText),
                      "Connect the adapter first, then run the command again.",
                      OutcomeKind::NoAdapter);
    }
    // A timeout of 0 sets neither the deadline nor its timer, so the wait has no limit. With 60
    // the timer is set to 60 * 1000 = 60,000 ms.
    if (options_.timeoutSeconds > 0) {
        deadline_ = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
        loop_.setTimer(handle_, kDeadlineTimer,
                       static_cast<std::uint32_t>(options_.timeoutSeconds) * 1000u,
                       &SessionTimerProc);
    }
    loop_.setTimer(handle_, kTickTimer, kTickMs, &SessionTimerProc);
    // Draws the first line at once instead of after the first 100 ms, and may already move the
    // phase to Running.
    tick();
    return std::nullopt;
}

void AdapterSession::receiveMessage(const Message& m) {
    switch (m.number) {
        case kWmDeviceChange:
            // lParam is read as a broadcast header for these two events alone; any other device
            // change just refreshes the line.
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
                              "Connect it again and run the command again.", OutcomeKind::NoAdapter));
                // Falling through to tick() would draw the waiting line again over the cleared
                // view, since the phase is still Waiting.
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

// The order of the tests carries the meaning. The queue's last answer counts only when a path is
// known and the settle timer no longer runs; while that timer runs, an earlier kWaitFailed is
// ignored. Anything but kWaitFailed is then taken as a job asked for.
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
            // If no device node can be derived from the interface path, the path itself is shown.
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

// A long read (a slow link, a large capture) shows how far it got.
std::string AdapterSession::readProgress() const {
    // A size of 0 means there is no total to measure against yet, so the line stays without a
    // count.
    const std::uint32_t size = AdapterLink.enumDataSize.load();
    if (options_.command != Command::Report || size == 0) return {};
    return ": " + GroupedNumber(AdapterLink.enumDataRead.load()) + " of " + GroupedNumber(size) +
           " bytes";
}

// Refreshes the remembered path and the changing line for the current phase. In Asking it draws
// nothing, which keeps the question's line intact. GivenUp stays in Waiting, so plugging the
// adapter in again can still succeed before the deadline.
void AdapterSession::tick() {
    if (const std::string path = CopyAdapterDevicePath(); !path.empty()) adapterPath_ = path;
    if (phase_ == Phase::Waiting) {
        const AdapterState state = adapterState();
        if (state == AdapterState::Requested) stopWaiting();
        // The phase is read again because stopWaiting() may just have changed it. When the state
        // is Requested the line already comes from runningText() and deadline_ is empty.
        view_.show(phase_ == Phase::Waiting ? waitingText(state) : runningText(), deadline_);
    } else if (phase_ == Phase::Running) {
        view_.show(runningText(), deadline_, readProgress());
    } else if (phase_ == Phase::Writing && !writeProgressSeen_) {
        view_.show("Erasing the adapter's firmware region", deadline_);
    }
}

// From here the link's own time limits bound the job; the deadline no longer counts.
void AdapterSession::stopWaiting() {
    // Each worker answer calls this, also during a firmware write. Without the test, a link error
    // while Writing would set the phase back to Running and onLinkError() would lose its warning
    // about half-written firmware.
    if (phase_ != Phase::Waiting) return;
    phase_ = Phase::Running;
    deadline_.reset();
    loop_.killTimer(handle_, kDeadlineTimer);
}

void AdapterSession::deadlinePassed() {
    // The timer is stopped first, so the deadline is handled once even if the phase has moved on.
    loop_.killTimer(handle_, kDeadlineTimer);
    if (phase_ != Phase::Waiting) return;
    const std::string limit = Seconds(options_.timeoutSeconds);
    switch (adapterState()) {
        case AdapterState::Absent:
            finish(Failed("", "No Tarvik adapter was plugged in within " + limit + ".",
                          "Connect the adapter to the computer (and the device to be diagnosed "
                          "to the adapter), or allow more time with --timeout.",
                          OutcomeKind::NoAdapter));
            return;
        case AdapterState::Settling:
            finish(Failed("",
                          "The adapter was found, but the system was still setting it up "
                          "after " +
                              limit + ".",
                          "Wait until the system has finished with the device, or allow more "
                          "time with --timeout.",
                          OutcomeKind::NoAdapter));
            return;
        case AdapterState::GivenUp:
            finish(Failed("", "The system could not tell whether it has set up the adapter.",
                          "Unplug the adapter, plug it in again and run the command again.",
                          OutcomeKind::NoAdapter));
            return;
        // The settle timer can end between the last tick and the deadline. The job is then already
        // asked for, so the tick moves the phase to Running and the command goes on instead of
        // timing out.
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
        Failed(std::string(kLinkErrorTitle), std::string(kLinkErrorText) + line, explanation);
    outcome.data["error_line"] = line;
    // The code is added for scripts only when one can be read out of the line; error_line is there
    // in either case.
    if (const auto code = LinkErrorCode(line)) outcome.data["error_code"] = *code;
    finish(std::move(outcome));
}

void AdapterSession::onReportReady(std::uintptr_t buffer, std::intptr_t length) {
    // The buffer came with the message: it is released whatever happens to it.
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer);
    // A null buffer or a length of 0 or less counts as no data. The report is then still written,
    // with the device block alone.
    const std::size_t size = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    // Data arriving for an upgrade shows that the diagnose firmware answered, so there is nothing
    // to install.
    if (options_.command != Command::Report) {
        ReleaseEnumDataBuffer(buffer);
        finish(alreadyDiagnoseFirmware(""));
        return;
    }
    // The block of this run: the worker stored it before it posted the data.
    std::uint8_t block[kDeviceInfoBlockSize];
    CopyDeviceInfoBlock(block);
    // The --force choice is passed again here because a file may have appeared at the destination
    // since preflight(). The data still points into the worker's buffer, so the buffer can be
    // released only after this call.
    const int result = WriteReportFile(destination_, block, {data, size},
                                       options_.force ? ExistingFile::Replace : ExistingFile::Keep);
    ReleaseEnumDataBuffer(buffer);
    if (result != 0) {
        Outcome outcome = Failed("Error", SaveFailureText(result), ExplainSaveFailure(result));
        SetPathFact(outcome.data, "path", destination_);
        finish(std::move(outcome));
        return;
    }
    // The file holds the device block followed by the data: with 1,000 bytes of data, "bytes" is
    // kDeviceInfoBlockSize + 1,000 and "enum_data_bytes" is 1,000.
    const std::size_t bytes = kDeviceInfoBlockSize + size;
    nlohmann::ordered_json facts;
    SetPathFact(facts, "path", destination_);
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
    // The reason indexes the table of three explanations: 2 picks the last one, and 3 or more gets
    // the general advice instead of reading past the end.
    finish(Failed(std::string(kDiagnoseErrorTitle), std::string(DiagnoseErrorText(reason)),
                  reason < std::size(kDiagnoseErrorExplanations)
                      ? kDiagnoseErrorExplanations[reason]
                      : "The adapter refused the diagnosis. Unplug it, plug it in again and run "
                        "the command again."));
}

// Counts as done, not failed, with "installed" false for scripts to tell it from a real upgrade.
// The extra text is appended directly, so it must be empty or start with a space.
Outcome AdapterSession::alreadyDiagnoseFirmware(const char* more) const {
    nlohmann::ordered_json data;
    data["installed"] = false;
    data["firmware_version"] = VersionText(kDiagnoseFirmwareVersion);
    return Done("The adapter already runs the diagnose firmware 1.1.0; nothing was installed." +
                    std::string(more) + "\n",
                std::move(data));
}

void AdapterSession::onFirmwareNeeded(bool recover) {
    std::uint8_t block[kFirmwareConfigBlockSize];
    CopyFirmwareConfigBlock(block);
    fromVersion_ = VersionText(block + kConfigVersionOffset);
    // Only upgrade may write firmware. The other commands end here with a failure that names the
    // version found and the command to run.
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
    view_.clear();
    if (recover) view_.note("The adapter asks for its firmware to be written again.");
    // Cuts the first line at its last character that is not a space. For "Old  \nInstall?" the
    // newline is at 5, the last such character at 2, so the note is "Old" and the prompt, from 6
    // on, is "Install?".
    view_.note(question.substr(0, question.find_last_not_of(' ', lineEnd - 1) + 1));
    if (options_.yes) {
        startUpgrade();
        return;
    }
    // Set before asking, because onAnswer() ignores an answer in any other phase. If the question
    // cannot be asked, the same path is taken as for a no.
    phase_ = Phase::Asking;
    if (!view_.askYesNo(question.substr(lineEnd + 1), loop_, [this](bool yes) { onAnswer(yes); })) {
        view_.endQuestion();
        onAnswer(false);
    }
}

void AdapterSession::onAnswer(bool yes) {
    if (phase_ != Phase::Asking) return;
    if (yes) {
        startUpgrade();
        return;
    }
    Outcome outcome =
        Failed("", "Upgrade declined: the adapter was not touched.", "", OutcomeKind::Declined);
    outcome.data["firmware_version"] = fromVersion_;
    finish(std::move(outcome));
}

void AdapterSession::startUpgrade() {
    // The image is prepared before the write job is posted, so a missing or unfit image ends the
    // command with the adapter's firmware unchanged.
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
    // Has to precede the posted job: in another phase onProgress() drops the progress, and
    // onLinkError() and onSignal() leave out their warnings about an unfinished write.
    phase_ = Phase::Writing;
    view_.note(
        "Installing the diagnose firmware 1.1.0. Keep the adapter plugged in until "
        "this is done.");
    PostMessageToThread(AdapterLink.workerThread.load(), WM_LINK_UPGRADE, 0,
                        static_cast<std::intptr_t>(handle_));
    tick();
}

void AdapterSession::onProgress(unsigned percent) {
    if (phase_ != Phase::Writing) return;
    // From now on tick() no longer draws the erasing line, which would overwrite the progress.
    writeProgressSeen_ = true;
    view_.progress(percent, UpgradeJob.writeLength);
    if (percent < 100) return;
    // The last percentage comes after the last chunk was written and read back.
    nlohmann::ordered_json data;
    data["installed"] = true;
    data["from_version"] = fromVersion_;
    data["firmware_version"] = VersionText(kDiagnoseFirmwareVersion);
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
    AdapterStatus status;
    status.node = HidNodeFromInterfacePath(adapterPath_);
    status.interfacePath = adapterPath_;
    status.mode = static_cast<unsigned>(mode);
    // Copies as many bytes as status.version holds, starting at the version's offset in the
    // configuration block.
    std::copy_n(block + kConfigVersionOffset, sizeof status.version, status.version);
    status.enumDataBytes = size;
    finish(StatusOutcome(status));
}

// What a request does depends on the phase. While writing, the first SIGINT only warns and the
// second stops, but SIGTERM stops at once. While a report is read, SIGINT stops without a warning.
// While waiting or asking, each of them ends the command, a hang-up included.
void AdapterSession::onSignal() {
    const int signal = StopRequests::Take();
    if (signal == 0) return;
    // A hang-up (a closed terminal, a dropped remote session) while the firmware is written or
    // the report is read lets the job finish, as the first Ctrl-C does: stopping would leave the
    // adapter half-written or lose the data, and nobody is there to be asked. What is left of
    // the terminal shows the outcome, and the exit code tells it.
    const bool reading = phase_ == Phase::Running && options_.command == Command::Report;
    if (signal == kHangUpRequest && (phase_ == Phase::Writing || reading)) {
        // Repeated hang-ups are logged once.
        if (!hungUp_) LogSupportEvent("hang-up: the job goes on to its end");
        hungUp_ = true;
        return;
    }
    if (phase_ == Phase::Writing && !warnedAboutStopping_ && signal == SIGINT) {
        warnedAboutStopping_ = true;
        view_.note(
            "The firmware is being written: stopping now leaves the adapter without a "
            "working firmware. Press Ctrl-C again to stop anyway.");
        return;
    }
    // Kept in a variable because it decides whether the outcome tells the user to install the
    // firmware again.
    const bool writing = phase_ == Phase::Writing;
    // At the question the answer's line is still open.
    if (phase_ == Phase::Asking) view_.endQuestion();
    finish(Stopped(signal, writing ? "The firmware was not written completely: install it "
                                     "again with \"" +
                                         std::string(kUpgradeCommand) +
                                         "\" before the adapter is used."
                                   : ""));
}

// The outcome is stored before the loop is told to quit, since the exit code is read from the
// stored copy after the move. The view is cleared first so that no changing line is left behind
// the final text.
void AdapterSession::finish(Outcome outcome) {
    view_.clear();
    outcome_ = std::move(outcome);
    loop_.quit(outcome_.exitCode);
}

}  // namespace

Outcome RunAdapterCommand(const CliOptions& options, MainEventLoop& loop, Console& console,
                          std::string_view instanceLockName, const ServiceInstaller& install,
                          bool stopRequestsCaught) {
    // The link worker and discovery may still reach the session until the process ends, which
    // follows right after: it is never destroyed.
    auto* session =
        new AdapterSession(options, loop, console, instanceLockName, stopRequestsCaught);
    return session->run(install);
}

}  // namespace tarvik::cli
