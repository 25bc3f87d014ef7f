#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/explanations.h"
#include "cli/inspect_command.h"
#include "cli/outcome.h"
#include "cli/report_destination.h"
#include "cli/terminal_display.h"
#include "link/adapter_link.h"
#include "support/temp_folder.h"

namespace tarvik::cli {
namespace {

std::vector<std::string_view> Args(std::initializer_list<const char*> args) {
    return {args.begin(), args.end()};
}

TEST(CommandLine, CommandsAndTheirOptions) {
    struct Case {
        std::vector<std::string_view> args;
        Command command;
        std::optional<std::string> path;
        bool force, yes, json;
        int timeout;
    };
    const Case cases[] = {
        {Args({"report"}), Command::Report, std::nullopt, false, false, false, 60},
        {Args({"report", "out.txt", "--force", "--timeout", "5"}), Command::Report, "out.txt", true,
         false, false, 5},
        {Args({"report", "--timeout=0", "--json", "--", "-odd.txt"}), Command::Report, "-odd.txt",
         false, false, true, 0},
        {Args({"upgrade", "--yes"}), Command::Upgrade, std::nullopt, false, true, false, 60},
        {Args({"status", "--json", "--timeout", "86400"}), Command::Status, std::nullopt, false,
         false, true, 86400},
        {Args({"inspect", "r.txt", "--json"}), Command::Inspect, "r.txt", false, false, true, 60},
        {Args({"report", "--help"}), Command::Help, std::nullopt, false, false, false, 60},
        {Args({"--version"}), Command::Version, std::nullopt, false, false, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args[0]) + " ... " + std::string(c.args.back()));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->command, c.command);
        EXPECT_EQ(parsed.options->path, c.path);
        EXPECT_EQ(parsed.options->force, c.force);
        EXPECT_EQ(parsed.options->yes, c.yes);
        EXPECT_EQ(parsed.options->json, c.json);
        EXPECT_EQ(parsed.options->timeoutSeconds, c.timeout);
    }
}

TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {Args({"fetch"}), "unknown command \"fetch\""},
        {Args({"upgrade", "--force"}), "upgrade has no option --force"},
        {Args({"report", "--yes"}), "report has no option --yes"},
        {Args({"inspect", "r.txt", "--timeout", "3"}), "inspect has no option --timeout"},
        {Args({"report", "--timeout"}), "--timeout needs a number of seconds"},
        {Args({"report", "--timeout", "-1"}),
         "--timeout takes whole seconds from 0 to 86400, not \"-1\""},
        {Args({"status", "--timeout=2.5"}),
         "--timeout takes whole seconds from 0 to 86400, not \"2.5\""},
        {Args({"report", "--timeout", "86401"}),
         "--timeout takes whole seconds from 0 to 86400, not \"86401\""},
        {Args({"report", "a", "b"}), "report takes at most one PATH"},
        {Args({"inspect"}), "inspect takes one REPORT"},
        {Args({"status", "now"}), "status takes no operand \"now\""},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(Explanations, LinkErrorLinesAreExplainedByTheirResult) {
    struct Case {
        const char* line;
        std::optional<std::int32_t> code;
        const char* phrase;  // a phrase the explanation must hold
    };
    const Case cases[] = {
        {"Read Config: OpenDevice(13)", 13, "udev rule 70-tarvik.rules"},
        {"OpenDevice(2)", 2, "pulled out"},
        {"ReadFlash:Read(94,19)", 19, "Check the cable"},
        {"WriteFlash: Write(87,5)", 5, "Check the cable"},
        {"GetSysRunStatus:Read(258)", 258, "did not answer in time"},
        {"ReadFlash:Verify(86,-2)", -2, "not as the diagnose tool expects"},
        {"Erase Flash:Verify(-1)", -1, "not as the diagnose tool expects"},
        {"ReadEnumDataSize:Read(-4)", -4, "not as the diagnose tool expects"},
        {"ReadFlash:Read(86,16)", 16, "Another program holds the adapter"},
        {"OpenDevice(75)", 75, "System error 75"},
        {"", std::nullopt, "could not be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LinkErrorCode(c.line), c.code);
        EXPECT_NE(ExplainLinkError(c.line).find(c.phrase), std::string::npos)
            << ExplainLinkError(c.line);
    }
    EXPECT_NE(ExplainSaveFailure(ENOSPC).find("disk is full"), std::string::npos);
    EXPECT_NE(ExplainSaveFailure(EEXIST).find("--force"), std::string::npos);
}

TEST(Outcomes, FailuresReadAsTheWindowProgramsBoxThenWhatToDo) {
    const Outcome failed = Failed("USB Error",
                                  "Please ensure your Tarvik is firmly connected to PC.\n\n"
                                  "ReadFlash:Read(94,258)",
                                  "Plug it in again.");
    EXPECT_EQ(OutcomeText(failed),
              "USB Error: Please ensure your Tarvik is firmly connected to PC.\n"
              "ReadFlash:Read(94,258)\n"
              "What to do: Plug it in again.\n");
    EXPECT_EQ(OutcomeText(Failed("Warning ", "\nManager is already running!", "")),
              "Warning: Manager is already running!\n");

    Outcome done = Done("Saved.\n");
    done.data["path"] = std::string("a\xFF.txt");
    EXPECT_EQ(OutcomeText(done), "Saved.\n");
    // A path that is not UTF-8 still gives JSON.
    EXPECT_EQ(JsonText(OutcomeJson("report", done)),
              "{\"command\":\"report\",\"result\":\"done\",\"exit_code\":0,"
              "\"path\":\"a\xEF\xBF\xBD.txt\"}\n");
    const auto json =
        OutcomeJson("status", Failed("", "No adapter.", "Plug it in.", OutcomeKind::NoAdapter));
    EXPECT_EQ(json["exit_code"], 3);
    EXPECT_EQ(json["result"], "no_adapter");
    EXPECT_EQ(json["explanation"], "Plug it in.");
}

TEST(ProgressMeter, RateAndTimeLeftCountFromTheFirstPercentage) {
    using namespace std::chrono_literals;
    ProgressMeter meter(81920);
    const auto start = ProgressMeter::Clock::time_point() + 100s;
    EXPECT_EQ(meter.line(1, start),
              "[..............................]   1%     -- KiB/s  --:-- left");
    // 10 % more of 81,920 bytes in one second: 8 KiB/s; 89 % left take 8.9 s.
    EXPECT_EQ(meter.line(11, start + 1s),
              "[###...........................]  11%    8.0 KiB/s   0:09 left");
    EXPECT_EQ(meter.line(100, start + 5s),
              "[##############################] 100%   15.8 KiB/s   0:00 left");
    EXPECT_EQ(SpinnerLine(5, "Waiting"), "/ Waiting");
}

class ReportDestinationTest : public ::testing::Test {
  protected:
    void SetUp() override { InitLinkBuffers(); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    testing::TempFolder temp{"tarvik-destination"};
    std::string folder = temp.path().string();
    const LocalDate today{2016, 1, 5};
};

TEST_F(ReportDestinationTest, WhereTheReportGoesIsDecidedBeforeTheAdapterIsAsked) {
    const std::string file = folder + "/old.txt";
    std::ofstream(file) << "old";
    struct Case {
        std::optional<std::string> given;
        bool replace;
        std::optional<std::string> path;
        std::string error;
    };
    const Case cases[] = {
        {folder, false, folder + "/Test_Report_1-5-2016.txt", ""},
        {folder + "/", false, folder + "/Test_Report_1-5-2016.txt", ""},
        {file, false, std::nullopt, file + " already exists"},
        {file, true, file, ""},
        {folder + "/no/such.txt", false, std::nullopt, "there is no folder " + folder + "/no"},
        {std::string(""), false, std::nullopt, "the report's PATH is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.value_or("(none)"));
        const Destination d = ResolveReportDestination(c.given, today, c.replace);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.error, c.error);
    }
    // Nothing given: the default name in the current folder.
    EXPECT_EQ(ResolveReportDestination(std::nullopt, today, false).path,
              "Test_Report_1-5-2016.txt");
}

TEST_F(ReportDestinationTest, TheReportAppearsWholeAndNeverReplacesUnasked) {
    std::uint8_t block[kDeviceInfoBlockSize];
    for (std::size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::vector<std::uint8_t> data = {1, 2, 3};
    const std::string expected = std::string(block, block + sizeof block) + "\x01\x02\x03";

    const mode_t mask = ::umask(022);
    EXPECT_EQ(SaveReportFile(folder + "/r.txt", block, data, false), 0);
    ::umask(mask);
    EXPECT_EQ(read("r.txt"), expected);
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/r.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A file that appeared meanwhile is kept, and nothing of the attempt is left behind.
    std::ofstream(folder + "/taken.txt") << "keep";
    EXPECT_EQ(SaveReportFile(folder + "/taken.txt", block, data, false), EEXIST);
    EXPECT_EQ(read("taken.txt"), "keep");
    EXPECT_EQ(entries(), (std::vector<std::string>{"r.txt", "taken.txt"}));

    EXPECT_EQ(SaveReportFile(folder + "/taken.txt", block, data, true), 0);
    EXPECT_EQ(read("taken.txt"), expected);
    EXPECT_EQ(SaveReportFile(folder + "/gone/x.txt", block, data, false), ENOENT);
    EXPECT_EQ(entries(), (std::vector<std::string>{"r.txt", "taken.txt"}));
}

TEST_F(ReportDestinationTest, InspectReadsOnlyFilesAndNeverWaitsOnAPipe) {
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Console console(true);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {pipe, "The test report " + pipe + " cannot be read: it is not a file."},
        {folder, "The test report " + folder + " cannot be read: Is a directory."},
        {folder + "/none",
         "The test report " + folder + "/none cannot be read: No such file or directory."},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunInspect(c.path, console);
        EXPECT_EQ(outcome.exitCode, kExitFailed);
        EXPECT_EQ(outcome.message, c.message);
    }
}

}  // namespace
}  // namespace tarvik::cli
