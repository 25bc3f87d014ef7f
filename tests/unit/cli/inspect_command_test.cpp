/*
 * Checks how the parser reads the inspect arguments, then calls RunInspect directly on a report
 * file that the fixture writes anew for each test in a temporary folder. The report is filler
 * followed by fixed enumeration bytes, so both the expected finding and the exported text can be
 * stated exactly. The export test uses one output path in a fixed order (create, refuse, force),
 * and each step relies on the file the step before it left behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/inspect_command.h"
#include "cli/outcome.h"
#include "support/temp_folder.h"

// inspect with findings and with --export: what the command line takes, what is written, and
// that an existing file is replaced only when asked.
namespace tarvik::cli {
namespace {

TEST(InspectCommandLine, ExportAndForce) {
    const std::vector<std::string_view> args = {"inspect", "r.txt", "--export", "pcapng",
                                                "out.pcapng", "--force"};
    const ParsedCommandLine parsed = ParseCommandLine(args);
    // Stops the test here on a parse failure, because the lines below dereference options.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->path, "r.txt");
    EXPECT_EQ(parsed.options->exportFormat, "pcapng");
    EXPECT_EQ(parsed.options->exportFile, "out.pcapng");
    EXPECT_TRUE(parsed.options->force);

    // The error text is compared as a whole, so a change of wording in the parser has to be
    // repeated here.
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    const Case mistakes[] = {
        {{"inspect", "r.txt", "--export", "pcapng"}, "--export needs a FORMAT and a FILE"},
        {{"inspect", "r.txt", "--force"}, "inspect takes --force with --export only"},
        {{"status", "--export", "pcapng", "x"}, "status has no option --export"},
    };
    for (const Case& c : mistakes) {
        const ParsedCommandLine wrong = ParseCommandLine(c.args);
        EXPECT_FALSE(wrong.options);
        EXPECT_EQ(wrong.error, c.error);
    }
}

class InspectCommand : public ::testing::Test {
  protected:
    // The 64 filler bytes come first, so the enumeration starts at offset 64 and inspect has to
    // find it behind unrelated data.
    void SetUp() override {
        // A keyboard whose configuration says it has 2 interfaces and holds 1.
        std::vector<std::uint8_t> report(64, 0x41);
        const std::vector<std::uint8_t> enumeration = {
            0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0x34, 0x12, 0x78, 0x56, 0x00,
            0x01, 0x00, 0x00, 0x00, 0x01, 0x09, 0x02, 0x22, 0x00, 0x02, 0x01, 0x00, 0xA0,
            0x32, 0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x01, 0x00, 0x09, 0x21, 0x01,
            0x01, 0x00, 0x01, 0x22, 0x0B, 0x00, 0x07, 0x05, 0x81, 0x03, 0x08, 0x00, 0x0A,
            0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08, 0x81, 0x01, 0xC0};
        report.insert(report.end(), enumeration.begin(), enumeration.end());
        report_ = folder_ + "/r.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before RunInspect opens it.
        std::ofstream(report_, std::ios::binary)
            .write(reinterpret_cast<const char*>(report.data()),
                   static_cast<std::streamsize>(report.size()));
    }
    // Reads in binary mode so that line ends are compared as written. A file that cannot be opened
    // gives an empty string, not an error.
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Has to stay declared before folder_: members are initialised in declaration order, and
    // folder_ takes its value from temp_.
    tarvik::testing::TempFolder temp_{"tarvik-inspect"};
    std::string folder_ = temp_.path().string();
    std::string report_;
};

TEST_F(InspectCommand, FindingsAreNoFailure) {
    Console console(true);
    const Outcome outcome = RunInspect(report_, console);
    EXPECT_EQ(outcome.exitCode, kExitDone);
    const auto& findings = outcome.data["report"]["findings"];
    ASSERT_FALSE(findings.empty());
    bool count = false;
    // One matching message is enough, so further findings in the same report do not fail the test.
    for (const auto& f : findings) {
        count = count || f["message"] == "config 1 has 1 interface, descriptor says 2";
    }
    EXPECT_TRUE(count) << findings.dump();
}

TEST_F(InspectCommand, ExportsNeverReplaceUnasked) {
    Console console(true);
    const std::string out = folder_ + "/r.hid";
    const InspectExport first{"hid-recorder", out, false};
    Outcome outcome = RunInspect(report_, console, &first);
    ASSERT_EQ(outcome.exitCode, kExitDone) << outcome.message;
    const std::string written = read(out);
    EXPECT_NE(written.find("R: 11 05 01 09 06 a1 01 75 08 81 01 c0\n"), std::string::npos)
        << written;

    // Shortens the export to four known bytes, so that the read after the refusal can tell an
    // untouched file from one written again.
    std::ofstream(out) << "mine";
    outcome = RunInspect(report_, console, &first);
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_EQ(outcome.message, out + " already exists.");
    EXPECT_EQ(read(out), "mine");

    // Uses another format than the first export, so the line searched for below can come neither
    // from "mine" nor from the earlier output.
    const InspectExport forced{"umockdev", out, true};
    outcome = RunInspect(report_, console, &forced);
    ASSERT_EQ(outcome.exitCode, kExitDone) << outcome.message;
    EXPECT_NE(read(out).find("A: idVendor=1234\n"), std::string::npos);

    // An unknown format counts as a usage error, with its own exit code, and must not leave an
    // empty file behind.
    const InspectExport unknown{"pcap", folder_ + "/x", false};
    outcome = RunInspect(report_, console, &unknown);
    EXPECT_EQ(outcome.exitCode, kExitUsage);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/x"));

    // The folder "none" is not created by any step, so opening the output fails and the system's
    // reason has to reach the message.
    const InspectExport nowhere{"pcapng", folder_ + "/none/x.pcapng", false};
    outcome = RunInspect(report_, console, &nowhere);
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_NE(outcome.message.find("cannot be written: No such file or directory"),
              std::string::npos)
        << outcome.message;
}

}  // namespace
}  // namespace tarvik::cli
