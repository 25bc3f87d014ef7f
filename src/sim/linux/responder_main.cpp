// tarvik-adapter-responder: the simulated adapter answering on a real device path, so that the
// product can be tested unmodified on emulated devices (a pseudo-terminal standing in for a hidraw
// node) and on a real kernel (the gadget side of a USB HID function).

#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/linux/adapter_responder.h"
#include "sim/scenario.h"
#include "sim/scenario_file.h"

namespace {

using namespace tarvik::sim;

// Problems found during setup, up to the flash dump, end with 2, except a failing signalfd(); that
// and a device failing while it is served end with 1.
constexpr int kExitStopped = 0;
constexpr int kExitDeviceFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    R"(Usage: tarvik-adapter-responder (--fd N | --device PATH) [OPTION]...
Plays the Tarvik adapter on a device path: answers the diagnose tool's reports as the simulated
adapter of tarvik-diagnose-sim does, on a descriptor that the tool reaches as a hidraw node.

  --fd N             serve the open descriptor N, inherited from the caller (for instance the
                     master of a pseudo-terminal whose slave stands in for /dev/hidrawN)
  --device PATH      open PATH and serve it (for instance /dev/hidg0, the gadget side of a USB
                     HID function)
  --transport KIND   how the tool's requests arrive:
                       pty     as a byte stream of the 65-byte reports the tool writes, report
                               ID 0 first (what a pseudo-terminal passes on)
                       gadget  one 64-byte output report per read, without the ID (what a HID
                               function without numbered reports hands over)
                     Default: pty when the descriptor is a terminal, gadget otherwise.
                     Answers are 64-byte input reports without an ID on both.
  --scenario FILE    what the adapter holds and how it misbehaves, in the scenario format of
                     tarvik-diagnose-sim (docs/scenario.md); without it, every key's default.
                     The keys about plugging (plugged, plug_in_after_ms, install_pending_ms,
                     unplug_after_ms, replug_after_ms) are for whoever plugs the device in and
                     are not acted on here. Exchanges count from 1 from the start.
  --flash-dump FILE  keep the adapter's whole flash in FILE: 131,072 bytes, adapter address
                     0x08000000 at offset 0; created or overwritten at start, up to date at every
                     moment, so a test can read what an upgrade wrote
  --verbose          one line per exchange on standard error
  --help             show this text and end

Standard output, one line each, flushed at once:
  ready              the adapter is set up and answers from now on
  unplug K           an "unplug" fault pulled the adapter out at exchange K; the responder then
                     ends (status 0), which on a pseudo-terminal hangs the tool's side up as
                     pulling the adapter out does to a hidraw node; whoever plugged the device
                     in takes it away (removes the node, unbinds the gadget)

On a pseudo-terminal the responder switches the terminal to raw mode and keeps the slave open
itself, so the tool closing and opening the slave never hangs the master up.

Exit status: 0 after SIGTERM, SIGINT or SIGHUP, and after an "unplug" fault; 1 when the
descriptor fails or hangs up;
2 for wrong options, a scenario with an error, or a flash dump that cannot be kept.
)";

// Absence carries meaning: without a framing main() chooses by isatty(), and an empty string
// stands for an option not given. 0 is a valid descriptor, so fd needs the optional.
struct Options {
    std::optional<int> fd;
    std::string device;
    std::optional<RequestFraming> framing;
    std::string scenario;
    std::string flashDump;
    bool verbose = false;
};

[[noreturn]] void Refuse(const std::string& problem) {
    std::fprintf(stderr, "tarvik-adapter-responder: %s\n", problem.c_str());
    std::fprintf(stderr, "Try 'tarvik-adapter-responder --help'.\n");
    std::exit(kExitUsage);
}

// std::exit() does not destroy main()'s objects: the kernel closes the descriptors and drops the
// flash mapping, and what was written through it stays in the file.
[[noreturn]] void Fail(const std::string& problem, int code) {
    std::fprintf(stderr, "tarvik-adapter-responder: %s\n", problem.c_str());
    std::exit(code);
}

// Values are refused while scanning, so the first bad one ends the program, and --help ends it
// without a look at what follows. A repeated option overrides its earlier value.
Options ParseOptions(int argc, char** argv) {
    // Counting from 1 to 7 keeps the codes clear of '?', which getopt_long() returns for an
    // unknown option or a missing value and which ends in the default case.
    enum { kFd = 1, kDevice, kTransport, kScenario, kFlashDump, kVerbose, kHelpOption };
    static const option kLong[] = {
        {"fd", required_argument, nullptr, kFd},
        {"device", required_argument, nullptr, kDevice},
        {"transport", required_argument, nullptr, kTransport},
        {"scenario", required_argument, nullptr, kScenario},
        {"flash-dump", required_argument, nullptr, kFlashDump},
        {"verbose", no_argument, nullptr, kVerbose},
        {"help", no_argument, nullptr, kHelpOption},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    // Silences getopt_long()'s own message, so that Refuse() prints the only one.
    opterr = 0;
    for (;;) {
        // The call moves optind on, so the index is kept for the message: with --fd 3 --bogus it
        // is 1, then 3, and argv[3] is the option to name.
        const int previous = optind;
        const int c = getopt_long(argc, argv, "", kLong, nullptr);
        if (c == -1) break;
        // optarg is null for an option without a value, and a string_view must not be made from
        // null.
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (c) {
            case kFd: {
                int fd = -1;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), fd);
                // The whole text must be one number: 3x stops at the x, an empty value has no
                // digits, -1 parses but is negative, and a number too large for int comes back as
                // an error.
                if (error != std::errc() || end != value.data() + value.size() || fd < 0) {
                    Refuse("--fd needs a descriptor number, not '" + std::string(value) + "'");
                }
                options.fd = fd;
                break;
            }
            case kDevice:
                options.device = value;
                break;
            case kTransport:
                if (value == "pty") {
                    options.framing = RequestFraming::Stream;
                } else if (value == "gadget") {
                    options.framing = RequestFraming::Packets;
                } else {
                    Refuse("--transport is pty or gadget, not '" + std::string(value) + "'");
                }
                break;
            case kScenario:
                options.scenario = value;
                break;
            case kFlashDump:
                options.flashDump = value;
                break;
            case kVerbose:
                options.verbose = true;
                break;
            case kHelpOption:
                std::fputs(kHelp, stdout);
                std::exit(0);
            default:
                Refuse("unknown or incomplete option '" + std::string(argv[previous]) + "'");
        }
    }
    // Operands are left from optind on: with --fd 3 extra, optind is 3 and argc is 4.
    if (optind < argc) Refuse("unexpected argument '" + std::string(argv[optind]) + "'");
    // Equal truth values mean both or neither: --fd 3 alone compares true with false and passes,
    // while both together compare true with true.
    if (options.fd.has_value() == !options.device.empty()) {
        Refuse("give exactly one of --fd N and --device PATH");
    }
    return options;
}

// Raw mode, and a slave kept open, for the master of a pseudo-terminal; nothing for anything else.
void PrepareTerminal(int fd) {
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0) return;
    // On a master these act on the slave's settings: no echo, no line editing, no translation.
    ::cfmakeraw(&mode);
    ::tcsetattr(fd, TCSANOW, &mode);
    char slave[256];
    if (::ptsname_r(fd, slave, sizeof slave) != 0) return;
    // Never closed: while it is open, the tool closing its own descriptors on the slave does not
    // hang the master up.
    [[maybe_unused]] const int kept = ::open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Standard output is fully buffered when it is a pipe; without the flush a caller waiting for the
// line would not see it before the program ends.
void Announce(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

// Options, scenario, signals, device and flash dump are settled in this order before "ready" is
// printed, so a caller that has read that line knows that none of them was refused.
int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);

    // Read before the stop signals are blocked, so Ctrl-C can still end the program here. Without
    // --scenario the default-constructed Scenario goes into the model.
    Scenario scenario;
    std::string error;
    if (!options.scenario.empty()) {
        auto loaded = LoadScenarioFile(options.scenario, &error);
        if (!loaded) Fail(error, kExitUsage);
        scenario = std::move(*loaded);
    }

    // The stop signals are taken from a descriptor the responder polls beside the device, so a
    // stop is seen wherever the responder waits. A closed standard output must not kill it.
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, s);
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // signalfd() needs the signals blocked first: otherwise SIGTERM would take its default action
    // and end the process instead of becoming readable here.
    const int stop = ::signalfd(-1, &stops, SFD_CLOEXEC);
    if (stop < 0) {
        Fail(std::string("cannot take signals: ") + std::strerror(errno), kExitDeviceFailed);
    }

    // ParseOptions() let exactly one source through, so -1 lasts only until the open below. For an
    // inherited number F_GETFD fails when nothing is open under it, which makes a mistyped --fd a
    // usage error.
    int device = options.fd.value_or(-1);
    if (!options.device.empty()) {
        device = ::open(options.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (device < 0) {
            Fail("cannot open " + options.device + ": " + std::strerror(errno), kExitUsage);
        }
    } else if (::fcntl(device, F_GETFD) < 0) {
        Fail("--fd " + std::to_string(device) + " is not an open descriptor", kExitUsage);
    }
    // Decides both raw mode and the default framing. With --transport gadget on a terminal,
    // requests are taken as packets but raw mode is still set.
    const bool terminal = ::isatty(device) != 0;
    if (terminal) PrepareTerminal(device);

    AdapterModel model;
    LoadScenarioIntoModel(scenario, model);
    // keepInFile() copies the flash as it stands and moves the model onto the file's mapping, so
    // the dump has the loaded state before pluggedIn() runs. It also locks the file: a second
    // responder given the same one ends here with status 2 and leaves the first one's dump as it
    // is.
    if (!options.flashDump.empty()) {
        if (const std::int32_t r = model.flash().keepInFile(options.flashDump); r != 0) {
            Fail("cannot keep the flash in " + options.flashDump + ": " + FlashFileProblem(r),
                 kExitUsage);
        }
    }
    model.pluggedIn();

    ResponderSettings settings;
    settings.framing =
        options.framing.value_or(terminal ? RequestFraming::Stream : RequestFraming::Packets);
    // Keyed by exchange number, so of two faults for the same exchange the later in the list
    // replaces the earlier.
    for (const ScenarioFault& fault : scenario.faults) settings.faults[fault.exchange] = fault.kind;
    settings.latency = scenario.latency;
    // Stays empty without --verbose. The lines go to standard error because callers read "ready"
    // and "unplug" from standard output.
    std::function<void(const std::string&)> trace;
    if (options.verbose) {
        trace = [](const std::string& line) {
            std::fprintf(stderr, "tarvik-adapter-responder: %s\n", line.c_str());
        };
    }

    AdapterResponder responder(model, device, stop, std::move(settings), std::move(trace));
    // Must come before run(), which returns only when serving has ended.
    Announce("ready");
    switch (responder.run()) {
        case ResponderEnd::Stopped:
            break;
        case ResponderEnd::PulledOut:
            // Ending closes the descriptors: on a pseudo-terminal that hangs the tool's side up
            // at once, as pulling the adapter out does to a hidraw node.
            Announce("unplug " + std::to_string(responder.exchangeCount()));
            break;
        // Fail() does not return, so the return below is reached only after a stop or an unplug,
        // both with status 0.
        case ResponderEnd::DeviceFailed:
            Fail("the device failed: " + std::string(std::strerror(responder.error())),
                 kExitDeviceFailed);
    }
    return kExitStopped;
}
