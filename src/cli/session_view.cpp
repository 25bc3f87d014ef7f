/*
 * Words and prints what the user sees while a command runs and when it ends. StatusOutcome turns
 * the adapter's state into an Outcome, and ShowOutcome sends an Outcome to the console as text or
 * JSON. In between, SessionView either redraws one status line or, where none can be drawn, writes
 * occasional notes that --json suppresses. Its members carry state from call to call: the
 * spinner's tick, the last text shown, the meter of the write and whether a question is open.
 */
#include "cli/session_view.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cli/terminal_io.h"
#include "firmware/flash_layout.h"
#include "link/link_protocol.h"

namespace tarvik::cli {
namespace {

bool IsDiagnoseVersion(const std::uint8_t* bytes) {
    return std::memcmp(bytes, kDiagnoseFirmwareVersion, sizeof kDiagnoseFirmwareVersion) == 0;
}

}  // namespace

// Help and Version fall to the empty default; RunTerminalProgram ends the process for them before
// an outcome is shown.
std::string_view CommandKey(Command command) {
    switch (command) {
        case Command::Report:
            return "report";
        case Command::Upgrade:
            return "upgrade";
        case Command::Status:
            return "status";
        case Command::Inspect:
            return "inspect";
        default:
            return "";
    }
}

void ShowOutcome(Console& console, Command command, const Outcome& outcome) {
    if (console.json()) {
        console.out(JsonText(OutcomeJson(CommandKey(command), outcome)));
    } else if (outcome.done()) {
        console.out(OutcomeText(outcome));
    } else {
        std::string text = OutcomeText(outcome);
        // note() is handed lines without their line end, so the final newline from OutcomeText
        // comes off first.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        console.note(text);
    }
}

std::string VersionText(const std::uint8_t* bytes) {
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]);
}

std::string GroupedNumber(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 65535 gets it at
        // i = 2, with three left. The i > 0 test keeps 100000 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string Seconds(int n) {
    return std::to_string(n) + (n == 1 ? " second" : " seconds");
}

// The result is Done, with exit code 0, even when no report can be fetched; that finding is in the
// text and in "report_available". The working mode is judged before the firmware version, so an
// adapter in recover mode is told to upgrade whatever version it reports.
Outcome StatusOutcome(const AdapterStatus& status) {
    const bool diagnoseFirmware = IsDiagnoseVersion(status.version);
    const bool diagnoseMode = status.mode == protocol::kModeDiagnose;
    const std::intptr_t size = status.enumDataBytes;

    std::string modeText = std::to_string(status.mode);
    std::string reportText;
    if (diagnoseMode) {
        modeText += " (diagnose mode)";
        reportText = size > 0
                         ? "can be fetched: " + std::to_string(size) + " bytes of enumeration data"
                         : "cannot be fetched: the adapter holds no enumeration data";
    } else if (status.mode == protocol::kModeRecover) {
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
        VersionText(status.version) +
        (diagnoseFirmware ? " (the diagnose firmware)" : " (not the diagnose firmware 1.1.0)");

    nlohmann::ordered_json adapter;
    adapter["node"] =
        status.node ? nlohmann::ordered_json(*status.node) : nlohmann::ordered_json(nullptr);
    adapter["interface_path"] = status.interfacePath;
    adapter["working_mode"] = status.mode;
    adapter["firmware_version"] = VersionText(status.version);
    adapter["diagnose_firmware"] = diagnoseFirmware;
    adapter["report_available"] = diagnoseMode && size > 0;
    // The size counts in diagnose mode only, so elsewhere the key stays but holds null, which a
    // script can tell from a real 0.
    adapter["enum_data_bytes"] =
        diagnoseMode ? nlohmann::ordered_json(size) : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json data;
    data["adapter"] = std::move(adapter);
    return Done("Adapter        " + status.node.value_or(status.interfacePath) + "\n" +
                    "Working mode   " + modeText + "\n" + "Firmware       " + versionText + "\n" +
                    "Test report    " + reportText + "\n",
                std::move(data));
}

void SessionView::show(const std::string& text, std::optional<Clock::time_point> deadline,
                       const std::string& detail) {
    ++ticks_;
    if (console_.drawsStatusLine()) {
        std::string line = text + detail;
        if (deadline) {
            // Rounded up, so 4.2 seconds left reads "5 seconds" and 0 appears only once the
            // deadline is reached; the max() holds it there afterwards.
            const auto left = std::chrono::ceil<std::chrono::seconds>(*deadline - Clock::now());
            line +=
                " (" + Seconds(static_cast<int>(std::max<long long>(0, left.count()))) + " left)";
        }
        console_.showStatus(SpinnerLine(ticks_, line));
    } else if (text != lastShown_ && !console_.json()) {
        console_.note(text + "...");
    }
    lastShown_ = text;
}

void SessionView::progress(unsigned percent, std::uint32_t totalBytes) {
    // The first call fixes the total and the meter is never reset, so one view measures one write.
    if (!meter_) meter_.emplace(totalBytes);
    if (console_.drawsStatusLine()) {
        console_.showStatus("Writing " + meter_->line(percent, Clock::now()));
    } else if (percent % 25 == 0 && !console_.json()) {
        console_.note("Writing: " + std::to_string(percent) + "%");
    }
}

bool SessionView::askYesNo(std::string_view question, DescriptorWatcher& watcher,
                           std::function<void(bool yes)> answered) {
    console_.ask(std::string(question) + " [y/N] ");
    asking_ = true;
    // The handler captures `this`, so the view must outlive the pending read.
    return AnswerReader::Start(watcher, [this, answered](std::string word, bool ended) {
        // endQuestion() has already closed the question, so a late answer is dropped and
        // `answered` is not called.
        if (!asking_) return;
        asking_ = false;
        word.erase(0, word.find_first_not_of(" \t"));
        // For an answer of blanks only, the word is already empty here and npos + 1 wraps to 0,
        // which erases nothing. " Yes \r" becomes "Yes", then "yes" below.
        word.erase(word.find_last_not_of(" \t\r") + 1);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Input that ended without a line end leaves the cursor behind the question, so the line
        // is ended here.
        if (ended) console_.note("");
        answered(word == "y" || word == "yes");
    });
}

void SessionView::endQuestion() {
    if (!asking_) return;
    // Clearing the flag also makes the waiting handler ignore whatever is typed later.
    asking_ = false;
    console_.note("");
}

}  // namespace tarvik::cli
