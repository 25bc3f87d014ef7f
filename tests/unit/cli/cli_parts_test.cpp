/*
 * Checks the parts of the terminal program that can be tried without an adapter: reading the
 * command line, wording errors, turning outcomes into text and JSON, drawing the progress line,
 * choosing and writing the report file, and refusing unreadable reports. Most tests are tables: a
 * local Case struct holds the input and the expected result, and one loop runs the rows. The
 * expected strings are compared exactly except for the explanations, where a phrase is enough, so
 * rewording a message means changing its row here. The tests of files share a fixture that gives
 * each test its own temporary folder and a fixed date.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/explanations.h"
#include "cli/inspect_command.h"
#include "cli/outcome.h"
#include "cli/report_destination.h"
#include "report/report_file.h"
#include "cli/terminal_display.h"
#include "link/adapter_link.h"
#include "support/temp_folder.h"

namespace tarvik::cli {
namespace {

// The views point at the string literals themselves, not at the initializer list, whose array is
// gone after the call. An argument that is not a literal must outlive the vector. The braces pick
// the range constructor, because the list's iterators do not convert to string_view.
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
        // The only field with a default, so rows that leave it out expect verbose to be off.
        bool verbose = false;
    };
    // A row without a timeout expects 60 seconds, even for commands such as inspect that refuse
    // the option. 0 and 86400 are the two ends of the accepted range. In the third row "--" ends
    // the options, so "-odd.txt" is taken as the path although it starts with a dash.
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
        // As in the window program.
        {Args({"-v"}), Command::Version, std::nullopt, false, false, false, 60},
        {Args({"-V"}), Command::Version, std::nullopt, false, false, false, 60},
        {Args({"upgrade", "--verbose", "--yes"}), Command::Upgrade, std::nullopt, false, true,
         false, 60, true},
        {Args({"status", "--verbose"}), Command::Status, std::nullopt, false, false, false, 60,
         true},
    };
    for (const Case& c : cases) {
        // Reads the first and last argument, so a row here must have at least one; the empty
        // command line belongs in the table of mistakes.
        SCOPED_TRACE(std::string(c.args[0]) + " ... " + std::string(c.args.back()));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        // Must be an ASSERT: the lines below dereference the options, which are empty when parsing
        // failed.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->command, c.command);
        EXPECT_EQ(parsed.options->path, c.path);
        EXPECT_EQ(parsed.options->force, c.force);
        EXPECT_EQ(parsed.options->yes, c.yes);
        EXPECT_EQ(parsed.options->json, c.json);
        EXPECT_EQ(parsed.options->timeoutSeconds, c.timeout);
        EXPECT_EQ(parsed.options->verbose, c.verbose);
    }
}

TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // The bad timeouts lie just outside the rule: one below 0, one above 86400, and a fraction.
    // The word after --timeout is taken as its value even with a leading dash, so "-1" is reported
    // as a bad number and not as an unknown option. An option that is valid elsewhere is refused
    // by the name of the command that lacks it.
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
        {Args({"report", ""}), "report's PATH is empty"},
        {Args({"inspect", "r.txt", "--verbose"}), "inspect has no option --verbose"},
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
        // Empty when the line holds no code, which differs from a code of 0.
        std::optional<std::int32_t> code;
        const char* phrase;  // a phrase the explanation must hold
    };
    // The result is the last number in the parentheses: "ReadFlash:Read(94,19)" gives 19 and
    // "ReadFlash:Verify(86,-2)" gives -2, while "OpenDevice(2)" has just the one. A code without
    // wording of its own, such as 75, must still appear by number, and an empty line still gets an
    // explanation.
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
        // Looks for the phrase alone, so the text around it may change freely; the whole
        // explanation is printed when the phrase is missing.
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
    // Title and message are joined by a colon, the empty line inside the message is dropped, and
    // the advice follows on a line of its own.
    EXPECT_EQ(OutcomeText(failed),
              "USB Error: Please ensure your Tarvik is firmly connected to PC.\n"
              "ReadFlash:Read(94,258)\n"
              "What to do: Plug it in again.\n");
    // The trailing space of the title and the leading newline of the message go, and empty advice
    // leaves out the "What to do" line altogether.
    EXPECT_EQ(OutcomeText(Failed("Warning ", "\nManager is already running!", "")),
              "Warning: Manager is already running!\n");

    Outcome done = Done("Saved.\n");
    // The byte 0xFF cannot occur in UTF-8. The text form must come out unchanged, since it shows
    // the message and not the facts kept in data.
    done.data["path"] = std::string("a\xFF.txt");
    EXPECT_EQ(OutcomeText(done), "Saved.\n");
    const auto json =
        OutcomeJson("status", Failed("", "No adapter.", "Plug it in.", OutcomeKind::NoAdapter));
    EXPECT_EQ(json["exit_code"], 3);
    EXPECT_EQ(json["result"], "no_adapter");
    EXPECT_EQ(json["explanation"], "Plug it in.");
    // The words of the window texts, without their padding and empty lines.
    const auto warning = OutcomeJson("report", Failed("Warning ", "\nManager is already running!",
                                                      ""));
    EXPECT_EQ(warning["title"], "Warning");
    EXPECT_EQ(warning["message"], "Manager is already running!");
    // The JSON message loses the empty line too, but keeps the single line break between the two
    // remaining lines.
    EXPECT_EQ(OutcomeJson("report", failed)["message"],
              "Please ensure your Tarvik is firmly connected to PC.\nReadFlash:Read(94,258)");
}

TEST(Outcomes, EachKindHasOneResultWordAndExitCode) {
    struct Case {
        Outcome outcome;
        const char* result;
        int exitCode;
    };
    // A stopped run exits with 128 plus the signal number, as shells report it: 2 gives 130 and 15
    // gives 143. Failed without a kind means the plain failure with exit code 1.
    const Case cases[] = {
        {Done("x"), "done", 0},
        {Failed("", "x", ""), "failed", 1},
        {Failed("", "x", "", OutcomeKind::Usage), "usage", 2},
        {Failed("", "x", "", OutcomeKind::NoAdapter), "no_adapter", 3},
        {Failed("", "x", "", OutcomeKind::Declined), "declined", 4},
        {Stopped(1, ""), "stopped", 129},
        {Stopped(2, ""), "stopped", 130},
        {Stopped(15, ""), "stopped", 143},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.outcome.result(), c.result);
        EXPECT_EQ(c.outcome.exitCode, c.exitCode) << c.result;
        // The JSON must repeat the same word and number as the outcome, so that a script reading
        // it and one testing the exit status agree.
        const auto json = OutcomeJson("report", c.outcome);
        EXPECT_EQ(json["result"], c.result);
        EXPECT_EQ(json["exit_code"], c.exitCode);
    }
}

// A path that is not UTF-8 keeps its exact bytes beside the readable form, which JSON text can
// only give with U+FFFD in place of the stray bytes.
TEST(Outcomes, JsonKeepsTheExactBytesOfAPathThatIsNotUtf8) {
    struct Case {
        std::string path;
        std::string json;  // the facts as JSON text
    };
    // Each stray byte of these rows becomes one U+FFFD (EF BF BD), so the overlong pair gives two
    // and the surrogate three. The hex form covers the whole path, not just the bad bytes: "a", FF
    // and ".txt" give 61ff2e747874.
    const Case cases[] = {
        {"a\xFF.txt", "\"path\":\"a\xEF\xBF\xBD.txt\",\"path_hex\":\"61ff2e747874\""},
        // Valid UTF-8 stays as it is, with nothing beside it.
        {"\xC3\xA4\xE2\x9C\x93", "\"path\":\"\xC3\xA4\xE2\x9C\x93\""},
        {"\xC3", "\"path\":\"\xEF\xBF\xBD\",\"path_hex\":\"c3\""},  // cut short
        {"\xC0\xAF", "\"path\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"path_hex\":\"c0af\""},  // overlong
        {"\xED\xA0\x80",  // a surrogate
         "\"path\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"path_hex\":\"eda080\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Outcome done = Done("Saved.\n");
        SetPathFact(done.data, "path", c.path);
        const std::string text = JsonText(OutcomeJson("report", done));
        // Comparing the full text also fixes the order of the keys, the closing newline, and that
        // the message of a finished report is not repeated in the JSON.
        EXPECT_EQ(text, "{\"command\":\"report\",\"result\":\"done\",\"exit_code\":0," + c.json +
                            "}\n");
        EXPECT_TRUE(nlohmann::json::accept(text)) << text;
    }
}

TEST(ProgressMeter, RateAndTimeLeftCountFromTheFirstPercentage) {
    using namespace std::chrono_literals;
    ProgressMeter meter(81920);
    // The times are handed in, so the test neither sleeps nor depends on the speed of the machine.
    const auto start = ProgressMeter::Clock::time_point() + 100s;
    EXPECT_EQ(meter.line(1, start),
              "[..............................]   1%     -- KiB/s  --:-- left");
    // 10 % more of 81,920 bytes in one second: 8 KiB/s; 89 % left take 8.9 s.
    EXPECT_EQ(meter.line(11, start + 1s),
              "[###...........................]  11%    8.0 KiB/s   0:09 left");
    // Counted from the first call, 99 % of 81,920 bytes in 5 seconds is 15.8 KiB/s. Counted from
    // the previous call it would be 89 % in 4 seconds, or 17.8, so this line tells the two apart.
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
        // A directory is listed in no particular order; sorting lets the tests compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string read(const std::string& name) const {
        // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
        // string, not as an error.
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Must stay above folder, which is initialised from it: members are built in the order they
    // are declared.
    testing::TempFolder temp{"tarvik-destination"};
    std::string folder = temp.path().string();
    // Fixed so that the default name is known: month, day and year without leading zeros, as in
    // Test_Report_1-5-2016.txt.
    const LocalDate today{2016, 1, 5};
};

// Runs `check` as an ordinary user: root writes wherever it likes, so a refusal for want of
// permission can only be seen without it. Returns what `check` returns (0 to 255).
int AsOrdinaryUser(const std::function<int()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. 255 marks a child that could not give up root, so a check should not use that value
        // itself.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(255);
        // _exit ends the child without running the exit handlers or flushing the buffers it copied
        // from the test process, which would otherwise print pending output twice.
        _exit(check() & 0xFF);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status and counts as 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST_F(ReportDestinationTest, WhereTheReportGoesIsDecidedBeforeTheAdapterIsAsked) {
    const std::string file = folder + "/old.txt";
    std::ofstream(file) << "old";
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling").c_str()), 0);
    const std::string longest(255, 'n');
    const std::string tooLong(256, 'n');
    struct Case {
        std::optional<std::string> given;
        bool replace;
        // Empty when the destination is refused; error and advice then say why and what to do.
        std::optional<std::string> path;
        std::string error;
        std::string advice;
    };
    const Case cases[] = {
        {folder, false, folder + "/Test_Report_1-5-2016.txt", "", ""},
        {folder + "/", false, folder + "/Test_Report_1-5-2016.txt", "", ""},
        {file, false, std::nullopt, file + " already exists",
         "Choose another PATH, or add --force to replace an existing file."},
        {file, true, file, "", ""},
        // About the folder, not about --force.
        {folder + "/no/such.txt", false, std::nullopt, "there is no folder " + folder + "/no",
         "Create the folder first, or choose another PATH."},
        {folder + "/no/such.txt", true, std::nullopt, "there is no folder " + folder + "/no",
         "Create the folder first, or choose another PATH."},
        {std::string(""), false, std::nullopt, "the report's PATH is empty", "Give a PATH."},
        {pipe, true, std::nullopt, pipe + " is not a regular file", "Choose another PATH."},
        {folder + "/dangling", true, std::nullopt,
         folder + "/dangling is a symbolic link that leads nowhere", "Choose another PATH."},
        {folder + "/" + longest, false, folder + "/" + longest, "", ""},
        {folder + "/" + tooLong, false, std::nullopt,
         "the name " + tooLong + " is 256 bytes long, and a name there may have at most 255",
         "Choose a shorter name."},
        {std::string("/proc/self/report.txt"), false, std::nullopt,
         "/proc/self is one of the system's own folders, which hold no files",
         "Choose a folder of your own as PATH."},
        {std::string("/sys/report.txt"), false, std::nullopt,
         "/sys is one of the system's own folders, which hold no files",
         "Choose a folder of your own as PATH."},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because two rows carry names of 255 and 256 bytes.
        SCOPED_TRACE(c.given.value_or("(none)").substr(0, 80) + (c.replace ? " --force" : ""));
        const Destination d = ResolveReportDestination(c.given, today, c.replace);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.error, c.error);
        EXPECT_EQ(d.advice, c.advice);
        // These refusals come from the path itself, so none carries a system error code; the test
        // below has one that does.
        EXPECT_EQ(d.saveFailure, 0);
    }
    // Nothing given: the default name in the current folder.
    EXPECT_EQ(ResolveReportDestination(std::nullopt, today, false).path,
              "Test_Report_1-5-2016.txt");
}

// What the user may not write is refused before the adapter is asked: a read-only file as the
// window program refuses it (with its code), a folder that takes no new file.
TEST_F(ReportDestinationTest, WhatMayNotBeWrittenIsRefusedBeforeTheAdapterIsAsked) {
    // Lets the user that AsOrdinaryUser changes to enter the folder and make files in it.
    // Otherwise the refusals could come from this folder and not from the modes set below.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string readOnly = folder + "/read-only.txt";
    std::ofstream(readOnly) << "old";
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string locked = folder + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    const std::string writableInLocked = locked + "/mine.txt";
    // Opened just long enough to put a file inside, since without root the test could not create
    // one in a folder of mode 0555. The folder is closed again before the cases run.
    ASSERT_EQ(::chmod(locked.c_str(), 0777), 0);
    std::ofstream(writableInLocked) << "old";
    ASSERT_EQ(::chmod(writableInLocked.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    struct Case {
        std::string given;
        bool replace;
        bool accepted;
        int saveFailure;
        std::string error;
    };
    const Case cases[] = {
        {readOnly, true, false, EACCES, readOnly + " may not be written (Permission denied)"},
        {locked + "/new.txt", false, false, 0,
         "no file can be made in the folder " + locked + " (Permission denied)"},
        // A file the user may write in such a folder is replaced by writing it in place.
        {writableInLocked, true, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // The comparison happens inside the check because a failed EXPECT in the forked child
        // would not reach this process. Back comes 0 for a match, 1 for a difference and 255 when
        // the child could not run the check.
        const int matched = AsOrdinaryUser([&] {
            const Destination d = ResolveReportDestination(c.given, today, c.replace);
            const bool accepted = d.path.has_value();
            return accepted == c.accepted && d.saveFailure == c.saveFailure && d.error == c.error
                       ? 0
                       : 1;
        });
        EXPECT_EQ(matched, 0);
    }
}

TEST_F(ReportDestinationTest, TheReportAppearsWholeAndNeverReplacesUnasked) {
    std::uint8_t block[kDeviceInfoBlockSize];
    for (std::size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::vector<std::uint8_t> data = {1, 2, 3};
    // The file is the information block followed directly by the data, with no separator or
    // header.
    const std::string expected = std::string(block, block + sizeof block) + "\x01\x02\x03";

    // With this mask a file asked for with 0666 ends up as 0644, the mode checked below. The old
    // mask is put back because it belongs to the whole process.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(WriteReportFile(folder + "/r.txt", block, data, ExistingFile::Keep), 0);
    ::umask(mask);
    EXPECT_EQ(read("r.txt"), expected);
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/r.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A file that appeared meanwhile is kept, and nothing of the attempt is left behind.
    std::ofstream(folder + "/taken.txt") << "keep";
    EXPECT_EQ(WriteReportFile(folder + "/taken.txt", block, data, ExistingFile::Keep), EEXIST);
    EXPECT_EQ(read("taken.txt"), "keep");
    // Listing the folder shows that the refused write left no partial or temporary file.
    EXPECT_EQ(entries(), (std::vector<std::string>{"r.txt", "taken.txt"}));

    EXPECT_EQ(WriteReportFile(folder + "/taken.txt", block, data, ExistingFile::Replace), 0);
    EXPECT_EQ(read("taken.txt"), expected);
    EXPECT_EQ(WriteReportFile(folder + "/gone/x.txt", block, data, ExistingFile::Keep), ENOENT);
    EXPECT_EQ(entries(), (std::vector<std::string>{"r.txt", "taken.txt"}));
}

TEST_F(ReportDestinationTest, InspectReadsOnlyFilesAndNeverWaitsOnAPipe) {
    const std::string pipe = folder + "/pipe";
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // a wrong order of checks would show as a test that hangs.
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
