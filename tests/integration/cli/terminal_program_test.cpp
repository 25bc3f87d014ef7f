// The terminal program's roads, run as a user or a script runs it, on the simulated adapter.
// Each run gets a folder of its own as working directory and session runtime directory (the
// single-instance lock lives there), and a scenario file that describes the adapter.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "descriptor_sets.h"
#include "platform/single_instance.h"
#include "sim/simulated_program_services.h"
#include "program_runner.h"
#include "support/temp_folder.h"

namespace tarvik::testing {
namespace {

using inspect::testing::Bytes;

// Two digits for a byte, high half first: 0xC5 gives "C5". The scenarios carry binary blocks in
// this form.
std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

// A file that cannot be opened gives an empty result and no error, so callers compare sizes or
// contents.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The report's default name for today, as the program makes it.
std::string TodaysReportName() {
    // Local time, and numbers without leading zeros: tm_mon 2 and tm_mday 5 give "3-5". tm_mon
    // counts from 0 and tm_year from 1900, hence the two additions.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "Test_Report_" + std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) +
           "-" + std::to_string(local.tm_year + 1900) + ".txt";
}

// Bytes `length` from adapter address `address` in a flash dump (the flash starts at 0x08000000).
Bytes FlashAt(const Bytes& flash, std::uint32_t address, std::size_t length) {
    // 0x0800C000 becomes offset 0xC000. Nothing is checked here: the range must lie inside the
    // dump, and an address below the start would wrap to a huge offset.
    const std::size_t offset = address - 0x08000000u;
    return Bytes(flash.begin() + static_cast<std::ptrdiff_t>(offset),
                 flash.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// 64 different values, 0xC0 to 0xFF, so a byte that is lost or moved shows up in a comparison. The
// last one, 0xC0 + 63, still fits in a byte.
const Bytes kInfoBlock = [] {
    Bytes block(64);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xC0 + i);
    return block;
}();

// Sets one of the variables the setup gives the program (NAME=value), in place of its earlier
// value.
void SetVariable(ProgramSetup& setup, const std::string& entry) {
    // The '=' is kept in the name, so that "TERM=" does not match an entry such as "TERMINFO=...".
    // A variable the setup does not hold yet is not added.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (std::string& e : setup.env) {
        if (e.starts_with(name)) e = entry;
    }
}

// Gives a test its own folder and builds the program's setups in it. setup() writes the scenario
// and prepares the variables, run() starts the program on pipes and fails the test on a timeout,
// and flash() reads the dump the simulated adapter left. Tests that need a changed setup take one
// from setup(), alter it and call a runner themselves; those runs are not checked for a timeout
// unless the test does it.
class TerminalProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder for the lock is opened to its owner alone, whatever the umask gave it, as the
        // XDG rules ask of a runtime directory.
        runtime = folder + "/runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    // The program with `args`, on the adapter `scenario` describes.
    ProgramSetup setup(const std::string& scenario, std::vector<std::string> args) {
        // The counter gives every setup a scenario file of its own, so two setups made before
        // either runs do not overwrite each other.
        const std::string file = folder + "/scenario-" + std::to_string(++scenarios) + ".json";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the program starts.
        std::ofstream(file) << scenario;
        ProgramSetup s;
        s.args = {TARVIK_CLI_SIM};
        s.args.insert(s.args.end(), args.begin(), args.end());
        // The dump has the same path in every run of a test. A later run replaces it, so a test
        // that compares two states must read the first one before it runs the program again.
        s.env = {"TARVIK_SIM_SCENARIO=" + file, "TARVIK_SIM_FLASH_DUMP=" + folder + "/flash.bin",
                 "XDG_RUNTIME_DIR=" + runtime, "TERM=xterm"};
        // Relative names such as "r.txt" in the arguments therefore end up in the test's folder.
        s.directory = folder;
        return s;
    }

    ProgramRun run(const std::string& scenario, std::vector<std::string> args) {
        ProgramRun r = RunProgram(setup(scenario, std::move(args)));
        // A timeout is recorded as a failure but the result is still returned, so the caller's own
        // checks run too and show what was printed.
        EXPECT_FALSE(r.timedOut) << r.out << r.err;
        return r;
    }

    Bytes flash() const { return ReadBytes(folder + "/flash.bin"); }

    // Runs the program as nobody, in a session runtime folder that user owns: without one the
    // program would keep its lock where all of nobody's runs keep theirs, and a run of another
    // test tree at the same moment would be refused as a second copy.
    void runAsNobody(ProgramSetup& s) {
        const std::string nobodysRuntime = folder + "/runtime-nobody";
        // create_directory() returns false when the folder is already there, so the owner and
        // permissions are set on the first call of a test only.
        if (std::filesystem::create_directory(nobodysRuntime)) {
            // Giving a folder away needs root. The ASSERT leaves this function alone and not the
            // test: `s` then keeps its user and runtime folder, while the test, already marked as
            // failed, goes on.
            ASSERT_EQ(::chown(nobodysRuntime.c_str(), kNobody, kNobody), 0);
            std::filesystem::permissions(nobodysRuntime, std::filesystem::perms::owner_all);
        }
        // The runner changes the user in the child, just before exec, and does so when the test
        // itself is root.
        s.user = kNobody;
        SetVariable(s, "XDG_RUNTIME_DIR=" + nobodysRuntime);
    }

    // The user and group number that Linux systems customarily give to nobody.
    static constexpr int kNobody = 65534;

    // Must stay above `folder`, which is initialised from it: members are built in the order of
    // their declaration. The folder's lifetime is tied to this object.
    TempFolder temp{"tarvik-cli"};
    std::string folder = temp.path().string();
    std::string runtime;
    int scenarios = 0;
};

// Follows one report through the whole tool: saved from the adapter, compared byte for byte, then
// read back by inspect as text and as JSON.
TEST_F(TerminalProgramTest, ReportSavesTheAdaptersDataAndInspectShowsIt) {
    const Bytes enumeration = inspect::testing::KeyboardEnumeration();
    const std::string scenario = "{\"info_block\": \"" + Hex(kInfoBlock) + "\", \"enum_data\": \"" +
                                 Hex(enumeration) + "\"}";
    const ProgramRun saved = run(scenario, {"report"});
    const std::string name = TodaysReportName();
    // The file is the 64-byte information block followed directly by the enumeration data, with
    // nothing between or after them.
    const std::size_t bytes = 64 + enumeration.size();
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out,
              "Saved the test report to " + name + " (" + std::to_string(bytes) + " bytes).\n");
    Bytes expected = kInfoBlock;
    expected.insert(expected.end(), enumeration.begin(), enumeration.end());
    EXPECT_EQ(ReadBytes(folder + "/" + name), expected);

    // The scenario is empty because the data comes from the file saved above, found by its bare
    // name in the working directory.
    const ProgramRun shown = run("{}", {"inspect", name});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("Information block  64 bytes\n        0x0000  C0 C1 C2"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("0x0074  HID report descriptor  63 bytes"), std::string::npos);
    // The line at 0x0078 lies four bytes into the descriptor that starts at 0x0074, so this checks
    // that items get their own offsets and not the block's.
    EXPECT_NE(shown.out.find("0x0078  A1 01"), std::string::npos);
    // Names from the USB ID database, as lsusb gives them.
    EXPECT_NE(shown.out.find("  Usage Page (Keyboard)\n"), std::string::npos);

    const ProgramRun data = run("{}", {"inspect", name, "--json"});
    // parse() throws on anything that is not JSON, so a stray line on standard output fails the
    // test as well.
    const auto json = nlohmann::json::parse(data.out);
    EXPECT_EQ(json["result"], "done");
    EXPECT_EQ(json["report"]["enumeration_data"]["blocks"][0]["kind"], "device");
    EXPECT_EQ(json["report"]["enumeration_data"]["blocks"][2]["items"][1]["meaning"], "Keyboard");
}

// Runs the same destination twice. The refusal has to leave the old file and the adapter alone,
// and --force then has to replace the contents completely.
TEST_F(TerminalProgramTest, ReportRefusesAnExistingFileUnlessForced) {
    std::ofstream(folder + "/r.txt") << "keep";
    const ProgramRun refused = run("{}", {"report", "r.txt"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "Error: The test report cannot be saved: r.txt already exists.\n"
              "What to do: Choose another PATH, or add --force to replace an existing file.\n");
    EXPECT_EQ(ReadBytes(folder + "/r.txt"), Bytes({'k', 'e', 'e', 'p'}));
    // The simulated adapter leaves its flash file when it is made, so a missing file shows that
    // the refusal came before that. The check must stand before the forced run, which does make
    // one.
    EXPECT_FALSE(std::filesystem::exists(folder + "/flash.bin")) << "the adapter was made";

    const ProgramRun forced = run("{}", {"report", "r.txt", "--force", "--json"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    const auto json = nlohmann::json::parse(forced.out);
    EXPECT_EQ(json["path"], "r.txt");
    // 64 bytes of information block and the 100 bytes of enumeration data that an empty scenario
    // stands for.
    EXPECT_EQ(json["bytes"], 164);
    EXPECT_EQ(ReadBytes(folder + "/r.txt").size(), 164u);
}

TEST_F(TerminalProgramTest, UpgradeWithYesInstallsTheFirmware) {
    // 128 hex digits are 64 bytes of 0xFF, the state of erased flash. The version is read from
    // that block, which is why the program reports 255.255.255 as the old one.
    const std::string erased(128, 'F');
    const ProgramRun r =
        run("{\"mode\": 1, \"config_block\": \"" + erased + "\"}", {"upgrade", "--yes", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["result"], "done");
    EXPECT_EQ(json["installed"], true);
    EXPECT_EQ(json["from_version"], "255.255.255");

    const Bytes standIn = ReadBytes(TARVIK_STANDIN_FIRMWARE_FILE);
    const Bytes image = flash();
    // An ASSERT, because FlashAt reads up to the end of the dump without a check: a shorter file
    // would be read past its end.
    ASSERT_EQ(image.size(), 0x20000u);
    EXPECT_EQ(FlashAt(image, 0x0800C000, standIn.size()), standIn);
    // The expected configuration block: 0x55, the version 1, 1, 0, then the firmware's address
    // 0x0800C000 with its lowest byte first (00 C0 00 08).
    Bytes block = {0x55, 1, 1, 0, 0x00, 0xC0, 0x00, 0x08};
    // Filled with 0xFF up to index 62, so that the closing 0xAA lands on index 63 and the block is
    // 64 bytes long.
    block.resize(63, 0xFF);
    block.push_back(0xAA);
    // The block takes the last 64 bytes of the flash: offset 0x1FFC0 plus 64 is 0x20000.
    EXPECT_EQ(FlashAt(image, 0x0801FFC0, 64), block);
}

TEST_F(TerminalProgramTest, UpgradeAsksOnATerminalAndRefusesWithoutOne) {
    const std::string scenario = "{\"mode\": 1, \"version\": [1, 0, 3]}";
    // The status run is there for its side effect, the dump. The bytes are copied out now because
    // the upgrades below write to the same path.
    const Bytes untouched = [&] {
        // The flash as the scenario lays it out, before anything is asked.
        run(scenario, {"status"});
        return flash();
    }();

    // On pipes, with /dev/null as input, there is nobody to ask. The program must refuse with code
    // 4 and not take the end of input for an answer.
    const ProgramRun script = run(scenario, {"upgrade"});
    EXPECT_EQ(script.exitCode, 4);
    EXPECT_EQ(script.err,
              "Upgrade Firmware: Installing firmware needs your confirmation.\n"
              "What to do: Run the command on a terminal to be asked, or add --yes.\n");

    struct Case {
        const char* answer;
        int exitCode;
        bool written;
    };
    // An empty line counts as no, as the capital N in the prompt says. A declined question ends
    // with the same code 4 as one that could not be asked.
    for (const Case& c : {Case{"n\n", 4, false}, Case{"\n", 4, false}, Case{"yes\n", 0, true}}) {
        SCOPED_TRACE(c.answer);
        bool answered = false;
        const ProgramRun typed = RunOnTerminal(
            setup(scenario, {"upgrade"}), [&](const std::string& shown, int, int input) {
                // `shown` holds everything since the start, so the prompt is still found on later
                // calls. Without the flag the answer would be typed again after each read.
                if (answered || shown.find("[y/N] ") == std::string::npos) return;
                answered = true;
                ASSERT_GT(::write(input, c.answer, std::strlen(c.answer)), 0);
            });
        EXPECT_FALSE(typed.timedOut);
        EXPECT_EQ(typed.exitCode, c.exitCode) << typed.out;
        // The program writes \n and the terminal turns it into \r\n, so text expected from a
        // terminal run needs \r\n between its lines.
        EXPECT_NE(typed.out.find("Upgrade firmware, from version 1.0.3 to 1.1.0.\r\n"
                                 "Are you sure to continue this procedure? [y/N] "),
                  std::string::npos)
            << typed.out;
        // The configuration block must have changed exactly when the answer was yes. Comparing the
        // two truth values covers both directions in one check.
        EXPECT_EQ(FlashAt(flash(), 0x0801FFC0, 64) != FlashAt(untouched, 0x0801FFC0, 64),
                  c.written);
        if (c.written) {
            EXPECT_NE(typed.out.find("Writing [###"), std::string::npos) << "no progress bar";
            EXPECT_NE(typed.out.find("100%"), std::string::npos);
            // The new firmware starts only once the adapter is plugged in again.
            EXPECT_NE(typed.out.find("Upgrade successfully! The diagnose firmware 1.1.0 is "
                                     "installed.\r\nUnplug the adapter and plug it in again, "
                                     "then fetch the test report with: tarvik-diagnose-cli "
                                     "report\r\n"),
                      std::string::npos)
                << typed.out;
        } else {
            EXPECT_NE(typed.out.find("Upgrade declined: the adapter was not touched."),
                      std::string::npos);
        }
    }
}

// Each row makes the simulated adapter or the command line fail in one way and checks the exit
// code, the message and the advice after it. The codes tell a script the kind of failure: 1 for a
// failed job, 2 for a usage mistake, 3 for an adapter that was not there or not ready in time.
TEST_F(TerminalProgramTest, EachFailureTellsTheWindowProgramsLineAndWhatToDo) {
    struct Case {
        const char* what;
        std::string scenario;
        std::vector<std::string> args;
        int exitCode;
        std::string message;  // the first lines of standard error
        const char* advice;   // a phrase of the explanation
    };
    const std::string usb = "USB Error: Please ensure your Tarvik is firmly connected to PC.\n";
    // A fault names the exchange it strikes, counted from 1: a fault at 1 hits GetSysRunStatus,
    // and one at 2 hits the ReadFlash that follows. A change in the order or number of the
    // program's exchanges moves these faults to another step, and the expected lines with them.
    const Case cases[] = {
        {"no answer",
         R"({"faults": [{"exchange": 1, "kind": "no_answer"}]})",
         {"report"},
         1,
         usb + "GetSysRunStatus:Read(258)\n",
         "did not answer in time"},
        {"unplugged while the data is read",
         R"({"enum_data": {"length": 200}, "faults": [{"exchange": 6, "kind": "unplug"}]})",
         {"report"},
         1,
         usb + "ReadFlash:Read(94,19)\n",
         "Check the cable"},
        {"a wrong answer",
         R"({"faults": [{"exchange": 2, "kind": "bad_address"}]})",
         {"status"},
         1,
         usb + "ReadFlash:Verify(86,-2)\n",
         "not as the diagnose tool expects"},
        {"no enumeration data",
         R"({"enum_data": ""})",
         {"report"},
         1,
         "Error: Enum Data Length Error.\n",
         "has not captured a device"},
        {"not in diagnose mode",
         R"({"mode": 1})",
         {"report"},
         1,
         "Error: Working Mode Error.\n",
         "not in diagnose mode"},
        {"other firmware",
         R"({"mode": 1, "version": [1, 0, 3]})",
         {"report"},
         1,
         "Error: Need to upgrade firmware to use this Tools!\n",
         "runs firmware 1.0.3, not the diagnose firmware 1.1.0. Install it with: "
         "tarvik-diagnose-cli upgrade"},
        {"firmware to be written again",
         R"({"mode": 3})",
         {"report"},
         1,
         "Upgrade Firmware: The adapter asks for its firmware to be written again.\n",
         "tarvik-diagnose-cli upgrade"},
        {"a write that fails half-way",
         R"({"mode": 1, "version": [1, 0, 3], "faults": [{"exchange": 804, "kind": "bad_echo"}]})",
         {"upgrade", "--yes"},
         1,
         usb + "WriteFlash:Verify1(87,-2)\n",
         "written only in part"},
        {"no adapter in time",
         R"({"plugged": false})",
         {"report", "--timeout", "1"},
         3,
         "No Tarvik adapter was plugged in within 1 second.\n",
         "allow more time with --timeout"},
        {"still being set up",
         R"({"install_pending_ms": 30000})",
         {"report", "--timeout", "2"},
         3,
         "The adapter was found, but the system was still setting it up after 2 seconds.\n",
         "allow more time"},
        {"status without an adapter",
         R"({"plugged": false})",
         {"status"},
         3,
         "No Tarvik adapter is plugged in.\n",
         "Connect the adapter"},
        {"a usage mistake",
         "{}",
         {"upgrade", "--force"},
         2,
         "tarvik-diagnose-cli-sim: upgrade has no option --force\n",
         "--help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = run(c.scenario, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A failure must leave standard output empty, so that a script which reads it does not
        // take an error text for a result.
        EXPECT_EQ(r.out, "");
        // Notes of the wait come first; the failure ends standard error.
        const auto at = r.err.find(c.message);
        // An ASSERT, because the next line computes with `at`: npos plus the length would wrap to
        // a small position and search from there. It ends the test at this row, and the trace
        // names the row.
        ASSERT_NE(at, std::string::npos) << r.err;
        // The search starts behind the message, so the advice has to follow it; the same words in
        // an earlier note do not count.
        EXPECT_NE(r.err.find(c.advice, at + c.message.size()), std::string::npos) << r.err;
    }
}

// With --json a failure goes to standard output as one object and standard error stays empty, the
// reverse of the plain form.
TEST_F(TerminalProgramTest, FailuresAsJsonCarryTheErrorLine) {
    const ProgramRun r =
        run(R"({"faults": [{"exchange": 1, "kind": "short"}]})", {"status", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["result"], "failed");
    EXPECT_EQ(json["title"], "USB Error");
    // The message has two lines. The second is given again on its own as error_line, and the
    // number in its parentheses as error_code, so a script need not take the text apart.
    EXPECT_EQ(json["message"],
              "Please ensure your Tarvik is firmly connected to PC.\nGetSysRunStatus:Read(-3)");
    EXPECT_EQ(json["error_line"], "GetSysRunStatus:Read(-3)");
    EXPECT_EQ(json["error_code"], -3);
}

TEST_F(TerminalProgramTest, StatusTellsWhatThePluggedInAdapterRunsAndHolds) {
    // The scenario gives a length and no bytes, which is enough here: status prints how much there
    // is and not what it is.
    const ProgramRun ready = run(R"({"enum_data": {"length": 300}})", {"status"});
    EXPECT_EQ(ready.exitCode, 0) << ready.err;
    EXPECT_EQ(ready.out,
              "Adapter        sim:tarvik-adapter-1\n"
              "Working mode   5 (diagnose mode)\n"
              "Firmware       1.1.0 (the diagnose firmware)\n"
              "Test report    can be fetched: 300 bytes of enumeration data\n");

    // Old firmware in another mode is an answer for status and not a failure, so the code is 0.
    // The report command refuses an adapter with such firmware.
    const ProgramRun old = run(R"({"mode": 2, "version": [1, 0, 3]})", {"status", "--json"});
    EXPECT_EQ(old.exitCode, 0) << old.err;
    const auto json = nlohmann::json::parse(old.out);
    EXPECT_EQ(json["adapter"]["working_mode"], 2);
    EXPECT_EQ(json["adapter"]["firmware_version"], "1.0.3");
    EXPECT_EQ(json["adapter"]["diagnose_firmware"], false);
    EXPECT_EQ(json["adapter"]["report_available"], false);
    // Null and not 0: a reader can tell a count that is not available from a capture that is
    // empty.
    EXPECT_TRUE(json["adapter"]["enum_data_bytes"].is_null());
}

// The simulated terminal program takes the lock the simulated window program takes, and not
// the product's: the demo and the product may run side by side, two simulated copies may not.
TEST_F(TerminalProgramTest, OneCopyOfTheToolAtATimeWithTheWindowProgram) {
    struct Case {
        std::string_view lock;
        bool refused;
    };
    // The refused case must come first. It checks that no flash file exists, and the run in the
    // other case leaves one in the shared folder.
    const Case cases[] = {{sim::kSimulatedInstanceLockName, true}, {kToolInstanceLockName, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        // The test takes the lock in a runtime folder of the case's own: a lock is the process's
        // until it ends.
        const std::string caseRuntime = runtime + "/" + (c.refused ? "sim" : "product");
        std::filesystem::create_directory(caseRuntime);
        std::filesystem::permissions(caseRuntime, std::filesystem::perms::owner_all);
        // The lock is taken by the test process itself, so its own environment has to point at the
        // case's folder for the length of that call.
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        // Copied into a string, because the pointer getenv() returns need not stay valid once
        // setenv() has changed the variable.
        const std::string saved = before != nullptr ? before : "";
        ::setenv("XDG_RUNTIME_DIR", caseRuntime.c_str(), 1);
        const SingleInstanceResult held = AcquireSingleInstanceLock(c.lock);
        // A variable that was not set before is removed again and not set to an empty value, which
        // the program would see as something different.
        if (before != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        // Checked after the variable is restored: an ASSERT before that would leave the test and
        // let the changed value reach the tests that follow.
        ASSERT_EQ(held, SingleInstanceResult::Acquired);

        ProgramSetup s = setup("{}", {"report", "--json"});
        // The program has to look in the folder where the test holds the lock. With the folder
        // setup() gives, the two would not meet.
        SetVariable(s, "XDG_RUNTIME_DIR=" + caseRuntime);
        const ProgramRun r = RunProgram(s);
        // The product's case saves a report under the default name; it is cleared away so that it
        // cannot stand in the way of another run. Removing a file that is not there is no error.
        std::filesystem::remove(folder + "/" + TodaysReportName());
        if (!c.refused) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        const auto json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json["title"], "Warning");
        EXPECT_EQ(json["message"], "Manager is already running!");
        EXPECT_FALSE(std::filesystem::exists(folder + "/flash.bin")) << "the adapter was made";
        // Reading a report needs no adapter and runs beside the other copy.
        ProgramSetup inspect = setup("{}", {"inspect", "missing.txt"});
        SetVariable(inspect, "XDG_RUNTIME_DIR=" + caseRuntime);
        EXPECT_EQ(RunProgram(inspect).exitCode, 1);
    }
}

// Waits until the program says that it is waiting, interrupts it once and checks that it ends by
// itself.
TEST_F(TerminalProgramTest, CtrlCStopsTheWait) {
    bool sent = false;
    const ProgramRun r =
        RunProgramWith(setup(R"({"plugged": false})", {"report", "--timeout", "0"}),
                       [&](const std::string& shown, int pid, int) {
                           // The signal waits for the prompt, since one sent earlier could arrive
                           // before the program is ready to handle it. The flag keeps later output
                           // from sending a second one.
                           if (sent || shown.find("to be plugged in...") == std::string::npos)
                               return;
                           sent = true;
                           ::kill(pid, SIGINT);
                       });
    EXPECT_FALSE(r.timedOut);
    // 130 is 128 + 2, SIGINT. The runner gives the same number for a program killed by the signal,
    // so the "Stopped." line below is what shows that the program handled it.
    EXPECT_EQ(r.exitCode, 130);
    EXPECT_NE(r.err.find("Stopped.\n"), std::string::npos) << r.err;
}

TEST_F(TerminalProgramTest, CtrlCWhileTheFirmwareIsWrittenWarnsBeforeItStops) {
    // 2 ms per exchange keep the write going for about three seconds.
    const std::string scenario = R"({"mode": 1, "version": [1, 0, 3], "latency_ms": 2})";
    // One press must warn and let the write finish with code 0; two must stop it with 130. Both
    // runs have to show the warning.
    for (const int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        // The count is also the stage: at 0 the callback waits for the write to be under way, at 1
        // for the warning, and at 2 it does nothing more.
        int sent = 0;
        const ProgramRun r = RunProgramWith(
            setup(scenario, {"upgrade", "--yes"}), [&](const std::string& shown, int pid, int) {
                // On pipes the progress comes as lines such as "Writing: 25%"; the bar belongs to
                // the terminal.
                const bool writing = shown.find("Writing: 25%") != std::string::npos;
                const bool warned = shown.find("Press Ctrl-C again") != std::string::npos;
                // The second signal waits for the warning, because two SIGINTs sent close together
                // can merge into one and the program would count a single press.
                if ((sent == 0 && writing) || (sent == 1 && warned && presses == 2)) {
                    ::kill(pid, SIGINT);
                    ++sent;
                }
            });
        EXPECT_FALSE(r.timedOut);
        EXPECT_NE(r.err.find("The firmware is being written: stopping now leaves the adapter "
                             "without a working firmware. Press Ctrl-C again to stop anyway.\n"),
                  std::string::npos)
            << r.err;
        if (presses == 1) {
            EXPECT_EQ(r.exitCode, 0);
            // The exit code alone would not tell a finished write from one that was given up
            // quietly, so the success line is checked too.
            EXPECT_NE(r.out.find("Upgrade successfully!"), std::string::npos);
        } else {
            EXPECT_EQ(r.exitCode, 130);
            EXPECT_NE(r.err.find("Stopped.\nWhat to do: The firmware was not written completely"),
                      std::string::npos)
                << r.err;
        }
    }
}

// A reader that goes away (| head), a closed terminal or a hang-up once ended the program
// half-way through the firmware write (exit 141 or 129, the adapter left needing its firmware
// again) or lost a fetched report. The job now goes to its end and the exit code tells it.
TEST_F(TerminalProgramTest, ABrokenPipeOrAHangUpDoesNotStopTheWriteOrLoseTheReport) {
    // The latency stretches the write and the read, so that the job is still going when the
    // hang-up arrives.
    const std::string upgrade = R"({"mode": 1, "version": [1, 0, 3], "latency_ms": 1})";
    const std::string slowReport = R"({"enum_data": {"length": 2000, "seed": 7}, "latency_ms": 5})";
    struct Case {
        const char* what;
        std::string scenario;
        std::vector<std::string> args;
        bool closedOutput, closedError;
        const char* hangUpAt;  // hang up once this was shown; nothing: no hang-up
        int exitCode;
    };
    // A row with both pipes closed cannot ask for a hang-up: the runner then has nothing to read
    // and does not call the callback. Rows with a hang-up keep both pipes open.
    const Case cases[] = {
        {"upgrade into closed pipes", upgrade, {"upgrade", "--yes"}, true, true, nullptr, 0},
        {"upgrade, hang-up while writing", upgrade, {"upgrade", "--yes"}, false, false,
         "Writing: 25%", 0},
        {"report into a closed pipe", "{}", {"report"}, true, false, nullptr, 0},
        {"report as JSON into a closed pipe", "{}", {"report", "--json"}, true, true, nullptr, 0},
        {"report, hang-up while reading", slowReport, {"report"}, false, false,
         "Reading the enumeration data from the adapter...", 0},
        // While waiting there is nothing to lose: a hang-up stops it.
        {"report, hang-up while waiting", R"({"plugged": false})", {"report", "--timeout", "0"},
         false, false, "to be plugged in...", 129},
    };
    const Bytes standIn = ReadBytes(TARVIK_STANDIN_FIRMWARE_FILE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files of the row before are removed first. An old flash dump would let a failed
        // upgrade pass, and an old report would make the next report run refuse to save.
        std::filesystem::remove(folder + "/flash.bin");
        std::filesystem::remove(folder + "/" + TodaysReportName());
        ProgramSetup s = setup(c.scenario, c.args);
        s.closedOutput = c.closedOutput;
        s.closedError = c.closedError;
        bool sent = false;
        const ProgramRun r = RunProgramWith(s, [&](const std::string& shown, int pid, int) {
            if (sent || c.hangUpAt == nullptr || shown.find(c.hangUpAt) == std::string::npos) {
                return;
            }
            sent = true;
            ::kill(pid, SIGHUP);
        });
        EXPECT_FALSE(r.timedOut);
        // Guards the test itself: if the awaited text were reworded, no signal would go out, and
        // the row would pass without having tested a hang-up.
        EXPECT_EQ(sent, c.hangUpAt != nullptr);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // The row that is stopped ends with 129 (128 + 1, SIGHUP) and leaves nothing to look for
        // on disk.
        if (c.exitCode != 0) {
            EXPECT_NE(r.err.find("Stopped."), std::string::npos) << r.err;
            continue;
        }
        if (c.args[0] == "upgrade") {
            EXPECT_EQ(FlashAt(flash(), 0x0800C000, standIn.size()), standIn);
            // The first byte of the configuration block. Together with the firmware compared above
            // it shows that the write got as far as the block.
            EXPECT_EQ(FlashAt(flash(), 0x0801FFC0, 1), Bytes{0x55}) << "no configuration block";
        } else {
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + TodaysReportName()));
        }
    }
}

// What cannot be saved is refused before the adapter is asked (the adapter is not even made:
// no flash file), and a report that replaces a file keeps its permissions or is refused as the
// window program refuses it.
TEST_F(TerminalProgramTest, TheReportsDestinationIsCheckedBeforeTheAdapterIsAsked) {
    // The program runs as nobody here and must be able to create files in the folder, which
    // belongs to the test's user.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    // One byte over the limit of 255, so the check is made right at its edge.
    const std::string tooLong(256, 'n');
    std::filesystem::create_directory(folder + "/locked");
    // Others may list and enter the folder but not write to it. Nobody falls under "others" here,
    // so making a file fails with "Permission denied".
    std::filesystem::permissions(folder + "/locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec |
                                                          std::filesystem::perms::others_read |
                                                          std::filesystem::perms::others_exec);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // the first line
    };
    // An empty PATH is a mistake in the command line and gives 2. The other paths are well formed
    // but cannot be used, and give 1.
    const Case cases[] = {
        {{"report", ""}, 2, "tarvik-diagnose-cli-sim: report's PATH is empty"},
        {{"report", "no/such.txt"}, 1,
         "Error: The test report cannot be saved: there is no folder no."},
        {{"report", tooLong}, 1,
         "Error: The test report cannot be saved: the name " + tooLong +
             " is 256 bytes long, and a name there may have at most 255."},
        {{"report", "/proc/self/report.txt"}, 1,
         "Error: The test report cannot be saved: /proc/self is one of the system's own "
         "folders, which hold no files."},
        {{"report", "locked/report.txt"}, 1,
         "Error: The test report cannot be saved: no file can be made in the folder locked "
         "(Permission denied)."},
    };
    for (const Case& c : cases) {
        // Shortened, so that the name of 256 letters does not fill the trace.
        SCOPED_TRACE(c.args.back().substr(0, 40));
        ProgramSetup s = setup("{}", c.args);
        runAsNobody(s);  // root would be let through the folder's permissions
        const ProgramRun r = RunProgram(s);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Compares the first line alone. Without a line break find() gives npos, and substr() then
        // takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        // Holds for every row because none of them gets as far as the adapter; a row that
        // succeeded would leave a flash file and fail those after it.
        EXPECT_FALSE(std::filesystem::exists(folder + "/flash.bin")) << "the adapter was asked";
    }
    const ProgramRun missing = run("{}", {"report", "no/such.txt"});
    EXPECT_NE(missing.err.find("What to do: Create the folder first, or choose another PATH."),
              std::string::npos)
        << missing.err;

    struct Existing {
        std::filesystem::perms mode;
        int exitCode;
        const char* err;  // the first line
    };
    using P = std::filesystem::perms;
    // The owner may write to the first two files, which are replaced. The third is read-only even
    // for its owner, and 13 is EACCES, permission denied.
    const Existing existing[] = {
        {P::owner_read | P::owner_write, 0, ""},
        {P::owner_read | P::owner_write | P::group_read, 0, ""},
        {P::owner_read | P::group_read | P::others_read, 1, "Error: Save File Failure(13)"},
    };
    for (const Existing& e : existing) {
        SCOPED_TRACE(static_cast<int>(e.mode));
        const std::string file = folder + "/old.txt";
        // Each row starts from a new file, so neither the mode nor the contents of the row before
        // carry over.
        std::filesystem::remove(file);
        std::ofstream(file) << "old";
        // Nobody has to own the file for the owner's permissions to apply to the program; for
        // another user the group or other bits would decide.
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        std::filesystem::permissions(file, e.mode);
        ProgramSetup s = setup("{}", {"report", "old.txt", "--force"});
        runAsNobody(s);
        const ProgramRun r = RunProgram(s);
        EXPECT_EQ(r.exitCode, e.exitCode) << r.err;
        if (e.exitCode != 0) {
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), e.err);
        }
        // Checked for both outcomes: a replaced file keeps the mode it had, and a refused one is
        // not touched.
        EXPECT_EQ(std::filesystem::status(file).permissions(), e.mode);
        // 164 bytes are the new report, 3 are the word "old" left as it was.
        EXPECT_EQ(ReadBytes(file).size(), e.exitCode == 0 ? 164u : 3u);
        std::filesystem::remove(folder + "/flash.bin");
    }
    // No file whose name begins with ".trv-" may remain in the folder, neither after a successful
    // save nor after a refused one.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_NE(entry.path().filename().string().substr(0, 5), ".trv-") << "left behind";
    }
}

// A FIFO as the scenario once blocked the program with Ctrl-C already taken, so that it could
// not be stopped. It is refused at once.
TEST_F(TerminalProgramTest, AScenarioThatIsNoFileIsRefusedAtOnce) {
    const std::string fifo = folder + "/scenario.fifo";
    // Nothing opens the FIFO for writing, so a program that opened it for reading in the ordinary
    // way would wait without end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ProgramSetup s = setup("{}", {"status"});
    SetVariable(s, "TARVIK_SIM_SCENARIO=" + fifo);
    // Shorter than the default of 120 seconds: the refusal should be immediate, and a program that
    // hangs is reported sooner.
    s.limit = std::chrono::seconds(20);
    const ProgramRun r = RunProgram(s);
    EXPECT_FALSE(r.timedOut) << "the program waited on the FIFO";
    // The same code as a usage mistake, since the scenario is part of how the program was called.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(fifo + ": cannot read the scenario: it is not a regular file"),
              std::string::npos)
        << r.err;
}

// Ctrl-C at the question ends its line before "Stopped.", and --verbose gives the support log.
TEST_F(TerminalProgramTest, TheTerminalShowsWhatAUserNeeds) {
    bool pressed = false;
    const ProgramRun stopped =
        RunOnTerminal(setup(R"({"mode": 1, "version": [1, 0, 3]})", {"upgrade"}),
                      [&](const std::string& shown, int pid, int) {
                          // The signal goes straight to the process and is not typed. A typed
                          // Ctrl-C would make the terminal echo "^C" after the prompt, and the
                          // exact text expected below would not match.
                          if (pressed || shown.find("[y/N] ") == std::string::npos) return;
                          pressed = true;
                          ::kill(pid, SIGINT);
                      });
    EXPECT_EQ(stopped.exitCode, 130);
    // The cursor still stands behind the question, so the program has to end that line itself
    // before it writes "Stopped.".
    EXPECT_NE(stopped.out.find("[y/N] \r\nStopped."), std::string::npos) << stopped.out;

    // Run on pipes, which keeps the log on standard error apart from the result on standard
    // output.
    const ProgramRun verbose = run("{}", {"report", "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("tarvik-diagnose-cli-sim: ["), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("] information block read\n"), std::string::npos) << verbose.err;
    EXPECT_EQ(run("{}", {"report"}).err.find("information block read"), std::string::npos);

    // A long read shows how far it got.
    std::filesystem::remove(folder + "/" + TodaysReportName());
    // No callback is given, as nothing is typed or signalled. The 3000 bytes at 5 ms per exchange
    // make the read long enough for its progress to be shown.
    const ProgramRun slow = RunOnTerminal(
        setup(R"({"enum_data": {"length": 3000, "seed": 1}, "latency_ms": 5})", {"report"}),
        nullptr);
    EXPECT_EQ(slow.exitCode, 0) << slow.out;
    EXPECT_NE(slow.out.find("Reading the enumeration data from the adapter: "), std::string::npos)
        << slow.out;
    // The total is printed with a comma between the thousands, so 3000 appears as 3,000.
    EXPECT_NE(slow.out.find(" of 3,000 bytes"), std::string::npos) << slow.out;
}

}  // namespace
}  // namespace tarvik::testing
