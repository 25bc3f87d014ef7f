// The terminal program's roads, run as a user or a script runs it, on the simulated adapter.
// Each run gets a folder of its own as working directory and session runtime directory (the
// single-instance lock lives there), and a scenario file that describes the adapter.

#include <gtest/gtest.h>
#include <signal.h>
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
#include "program_runner.h"

namespace tarvik::testing {
namespace {

using inspect::testing::Bytes;

std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The report's default name for today, as the program makes it.
std::string TodaysReportName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "Test_Report_" + std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) +
           "-" + std::to_string(local.tm_year + 1900) + ".txt";
}

// Bytes `length` from adapter address `address` in a flash dump (the flash starts at 0x08000000).
Bytes FlashAt(const Bytes& flash, std::uint32_t address, std::size_t length) {
    const std::size_t offset = address - 0x08000000u;
    return Bytes(flash.begin() + static_cast<std::ptrdiff_t>(offset),
                 flash.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

const Bytes kInfoBlock = [] {
    Bytes block(64);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xC0 + i);
    return block;
}();

class TerminalProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvik-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        runtime = folder + "/runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The program with `args`, on the adapter `scenario` describes.
    ProgramSetup setup(const std::string& scenario, std::vector<std::string> args) {
        const std::string file = folder + "/scenario-" + std::to_string(++scenarios) + ".json";
        std::ofstream(file) << scenario;
        ProgramSetup s;
        s.args = {TARVIK_CLI_SIM};
        s.args.insert(s.args.end(), args.begin(), args.end());
        s.env = {"TARVIK_SIM_SCENARIO=" + file, "TARVIK_SIM_FLASH_DUMP=" + folder + "/flash.bin",
                 "XDG_RUNTIME_DIR=" + runtime, "TERM=xterm"};
        s.directory = folder;
        return s;
    }

    ProgramRun run(const std::string& scenario, std::vector<std::string> args) {
        ProgramRun r = RunProgram(setup(scenario, std::move(args)));
        EXPECT_FALSE(r.timedOut) << r.out << r.err;
        return r;
    }

    Bytes flash() const { return ReadBytes(folder + "/flash.bin"); }

    std::string folder;
    std::string runtime;
    int scenarios = 0;
};

TEST_F(TerminalProgramTest, ReportSavesTheAdaptersDataAndInspectShowsIt) {
    const Bytes enumeration = inspect::testing::KeyboardEnumeration();
    const std::string scenario = "{\"info_block\": \"" + Hex(kInfoBlock) + "\", \"enum_data\": \"" +
                                 Hex(enumeration) + "\"}";
    const ProgramRun saved = run(scenario, {"report"});
    const std::string name = TodaysReportName();
    const std::size_t bytes = 64 + enumeration.size();
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out,
              "Saved the test report to " + name + " (" + std::to_string(bytes) + " bytes).\n");
    Bytes expected = kInfoBlock;
    expected.insert(expected.end(), enumeration.begin(), enumeration.end());
    EXPECT_EQ(ReadBytes(folder + "/" + name), expected);

    const ProgramRun shown = run("{}", {"inspect", name});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("Information block  64 bytes\n        0x0000  C0 C1 C2"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("0x0074  HID report descriptor  63 bytes"), std::string::npos);
    EXPECT_NE(shown.out.find("0x0078  A1 01"), std::string::npos);
    // Names from the USB ID database, as lsusb gives them.
    EXPECT_NE(shown.out.find("  Usage Page (Keyboard)\n"), std::string::npos);

    const ProgramRun data = run("{}", {"inspect", name, "--json"});
    const auto json = nlohmann::json::parse(data.out);
    EXPECT_EQ(json["result"], "done");
    EXPECT_EQ(json["report"]["enumeration_data"]["blocks"][0]["kind"], "device");
    EXPECT_EQ(json["report"]["enumeration_data"]["blocks"][2]["items"][1]["meaning"], "Keyboard");
}

TEST_F(TerminalProgramTest, ReportRefusesAnExistingFileUnlessForced) {
    std::ofstream(folder + "/r.txt") << "keep";
    const ProgramRun refused = run("{}", {"report", "r.txt"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "Error: The test report cannot be saved: r.txt already exists.\n"
              "What to do: Choose another PATH, or add --force to replace an existing file.\n");
    EXPECT_EQ(ReadBytes(folder + "/r.txt"), Bytes({'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::exists(folder + "/flash.bin")) << "the adapter was made";

    const ProgramRun forced = run("{}", {"report", "r.txt", "--force", "--json"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    const auto json = nlohmann::json::parse(forced.out);
    EXPECT_EQ(json["path"], "r.txt");
    EXPECT_EQ(json["bytes"], 164);
    EXPECT_EQ(ReadBytes(folder + "/r.txt").size(), 164u);
}

TEST_F(TerminalProgramTest, UpgradeWithYesInstallsTheFirmware) {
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
    ASSERT_EQ(image.size(), 0x20000u);
    EXPECT_EQ(FlashAt(image, 0x0800C000, standIn.size()), standIn);
    Bytes block = {0x55, 1, 1, 0, 0x00, 0xC0, 0x00, 0x08};
    block.resize(63, 0xFF);
    block.push_back(0xAA);
    EXPECT_EQ(FlashAt(image, 0x0801FFC0, 64), block);
}

TEST_F(TerminalProgramTest, UpgradeAsksOnATerminalAndRefusesWithoutOne) {
    const std::string scenario = "{\"mode\": 1, \"version\": [1, 0, 3]}";
    const Bytes untouched = [&] {
        // The flash as the scenario lays it out, before anything is asked.
        run(scenario, {"status"});
        return flash();
    }();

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
    for (const Case& c : {Case{"n\n", 4, false}, Case{"\n", 4, false}, Case{"yes\n", 0, true}}) {
        SCOPED_TRACE(c.answer);
        bool answered = false;
        const ProgramRun typed = RunOnTerminal(
            setup(scenario, {"upgrade"}), [&](const std::string& shown, int, int input) {
                if (answered || shown.find("[y/N] ") == std::string::npos) return;
                answered = true;
                ASSERT_GT(::write(input, c.answer, std::strlen(c.answer)), 0);
            });
        EXPECT_FALSE(typed.timedOut);
        EXPECT_EQ(typed.exitCode, c.exitCode) << typed.out;
        EXPECT_NE(typed.out.find("Upgrade firmware, from version 1.0.3 to 1.1.0.\r\n"
                                 "Are you sure to continue this procedure? [y/N] "),
                  std::string::npos)
            << typed.out;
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
        EXPECT_EQ(r.out, "");
        // Notes of the wait come first; the failure ends standard error.
        const auto at = r.err.find(c.message);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.advice, at + c.message.size()), std::string::npos) << r.err;
    }
}

TEST_F(TerminalProgramTest, FailuresAsJsonCarryTheErrorLine) {
    const ProgramRun r =
        run(R"({"faults": [{"exchange": 1, "kind": "short"}]})", {"status", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["result"], "failed");
    EXPECT_EQ(json["title"], "USB Error");
    EXPECT_EQ(json["message"],
              "Please ensure your Tarvik is firmly connected to PC.\n\nGetSysRunStatus:Read(-3)");
    EXPECT_EQ(json["error_line"], "GetSysRunStatus:Read(-3)");
    EXPECT_EQ(json["error_code"], -3);
}

TEST_F(TerminalProgramTest, StatusTellsWhatThePluggedInAdapterRunsAndHolds) {
    const ProgramRun ready = run(R"({"enum_data": {"length": 300}})", {"status"});
    EXPECT_EQ(ready.exitCode, 0) << ready.err;
    EXPECT_EQ(ready.out,
              "Adapter        sim:tarvik-adapter-1\n"
              "Working mode   5 (diagnose mode)\n"
              "Firmware       1.1.0 (the diagnose firmware)\n"
              "Test report    can be fetched: 300 bytes of enumeration data\n");

    const ProgramRun old = run(R"({"mode": 2, "version": [1, 0, 3]})", {"status", "--json"});
    EXPECT_EQ(old.exitCode, 0) << old.err;
    const auto json = nlohmann::json::parse(old.out);
    EXPECT_EQ(json["adapter"]["working_mode"], 2);
    EXPECT_EQ(json["adapter"]["firmware_version"], "1.0.3");
    EXPECT_EQ(json["adapter"]["diagnose_firmware"], false);
    EXPECT_EQ(json["adapter"]["report_available"], false);
    EXPECT_TRUE(json["adapter"]["enum_data_bytes"].is_null());
}

TEST_F(TerminalProgramTest, OneCopyOfTheToolAtATimeWithTheWindowProgram) {
    // The test takes the lock the window program takes, in this test's runtime folder.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const SingleInstanceResult held = AcquireSingleInstanceLock(kToolInstanceLockName);
    if (before != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ASSERT_EQ(held, SingleInstanceResult::Acquired);

    const ProgramRun r = run("{}", {"report"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "Warning: Manager is already running!");
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + TodaysReportName()));
    // Reading a report needs no adapter and runs beside the other copy.
    EXPECT_EQ(run("{}", {"inspect", "missing.txt"}).exitCode, 1);
}

TEST_F(TerminalProgramTest, CtrlCStopsTheWait) {
    bool sent = false;
    const ProgramRun r =
        RunProgramWith(setup(R"({"plugged": false})", {"report", "--timeout", "0"}),
                       [&](const std::string& shown, int pid, int) {
                           if (sent || shown.find("to be plugged in...") == std::string::npos)
                               return;
                           sent = true;
                           ::kill(pid, SIGINT);
                       });
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 130);
    EXPECT_NE(r.err.find("Stopped.\n"), std::string::npos) << r.err;
}

TEST_F(TerminalProgramTest, CtrlCWhileTheFirmwareIsWrittenWarnsBeforeItStops) {
    // 2 ms per exchange keep the write going for about three seconds.
    const std::string scenario = R"({"mode": 1, "version": [1, 0, 3], "latency_ms": 2})";
    for (const int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        int sent = 0;
        const ProgramRun r = RunProgramWith(
            setup(scenario, {"upgrade", "--yes"}), [&](const std::string& shown, int pid, int) {
                const bool writing = shown.find("Writing: 25%") != std::string::npos;
                const bool warned = shown.find("Press Ctrl-C again") != std::string::npos;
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
            EXPECT_NE(r.out.find("Upgrade successfully!"), std::string::npos);
        } else {
            EXPECT_EQ(r.exitCode, 130);
            EXPECT_NE(r.err.find("Stopped.\nWhat to do: The firmware was not written completely"),
                      std::string::npos)
                << r.err;
        }
    }
}

}  // namespace
}  // namespace tarvik::testing
