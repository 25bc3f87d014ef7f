/*
 * Runs SaveTestReport with a scripted dialog and a callback that records message boxes, then
 * checks the dialog request, the boxes, the returned code and the file on disk. The fixture stores
 * a known block before each test, and Save() passes it on with fixed data and a fixed date, so the
 * proposed name and the file contents are predictable. The dialog's answer picks the road taken:
 * no path is a cancel, a usable path a save, and an unusable one a failure.
 */
#include "report/save_test_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "link/adapter_link.h"
#include "report/report_file.h"
#include "platform/os_errors.h"
#include "report/report_name.h"
#include "report_test_support.h"

namespace tarvik {
namespace {

using testing::PatternBytes;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::StoreBlock;
using testing::TestBlock;

// Answers with a scripted path (or a cancel) and keeps what it was asked.
class FakeSaveDialog : public SaveFileDialog {
public:
    explicit FakeSaveDialog(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    std::optional<std::string> Run(const SaveFileRequest& request) override {
        // Recorded before answering, so a cancelled dialog leaves its request to inspect as well.
        requests.push_back(request);
        return answer_;
    }
    std::vector<SaveFileRequest> requests;

private:
    std::optional<std::string> answer_;
};

struct Box {
    std::string title;
    std::string text;
    int type;
    // Lets a test compare the whole list of boxes at once, so an extra, missing or reordered box
    // fails it too.
    bool operator==(const Box&) const = default;
};

TEST(ReportNameTest, IsMonthDayYearWithoutLeadingZeros) {
    const struct {
        LocalDate date;
        const char* name;
    } cases[] = {
        {{2016, 1, 5}, "Test_Report_1-5-2016.txt"},
        {{2015, 11, 12}, "Test_Report_11-12-2015.txt"},
        {{2020, 10, 1}, "Test_Report_10-1-2020.txt"},
    };
    // The first case shows single digits left unpadded, 1-5-2016; the other two show that 10, 11
    // and 12 keep both digits.
    for (const auto& c : cases) EXPECT_EQ(DefaultReportName(c.date), c.name);
}

class SaveTestReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The block lives in storage shared by the whole process, so it is set again before each
        // test. SavesTheReportAndSaysSo rebuilds its expected bytes from this same seed.
        StoreBlock(PatternBytes(kDeviceInfoBlockSize, 0xB10C));
    }

    int Save(FakeSaveDialog& dialog) {
        return SaveTestReport(
            dialog,
            [this](const std::string& title, const std::string& text, int type) {
                boxes.push_back({title, text, type});
                return 1;
            },
            TestBlock(), data, LocalDate{2016, 1, 5});
    }

    TempFolder folder;
    std::vector<std::uint8_t> data = PatternBytes(1000, 0xDA7A);
    std::vector<Box> boxes;
};

TEST_F(SaveTestReportTest, AsksForThePlaceWithTheReportsOptions) {
    FakeSaveDialog dialog(std::nullopt);
    // A cancel is enough here, since only the request is examined.
    Save(dialog);
    ASSERT_EQ(dialog.requests.size(), 1u);
    const SaveFileRequest& request = dialog.requests.front();
    EXPECT_EQ(request.title, "Save To");
    EXPECT_EQ(request.initialName, "Test_Report_1-5-2016.txt");
    ASSERT_EQ(request.types.size(), 2u);
    EXPECT_EQ(request.types[0].label, "Text Files(*.txt)");
    EXPECT_EQ(request.types[0].pattern, "*.txt");
    EXPECT_EQ(request.types[1].label, "All Files(*.*)");
    EXPECT_EQ(request.types[1].pattern, "*.*");
    EXPECT_EQ(request.selectedType, 0u);
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_TRUE(request.requireExistingFolder);
    EXPECT_FALSE(request.placesBar);
}

TEST_F(SaveTestReportTest, CancelWritesNothingAndShowsNothing) {
    FakeSaveDialog dialog(std::nullopt);
    EXPECT_EQ(Save(dialog), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(SaveTestReportTest, SavesTheReportAndSaysSo) {
    const std::string path = folder.File("chosen.txt");
    FakeSaveDialog dialog(path);
    EXPECT_EQ(Save(dialog), 0);
    EXPECT_EQ(boxes, (std::vector<Box>{{"Save", "Save Successfully!", 0}}));

    // The file must hold the block and then the 1000 data bytes, with nothing before, between or
    // after them.
    std::vector<std::uint8_t> expected = PatternBytes(kDeviceInfoBlockSize, 0xB10C);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_TRUE(ReadFileBytes(path) == expected);
}

TEST_F(SaveTestReportTest, ShowsTheFailureCodeAndReturnsIt) {
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {folder.File("missing/report.txt"), kErrorPathNotFound},
#ifndef _WIN32
        // A device is refused as anything but an ordinary file is: "Save File Failure(22)".
        {"/dev/full", kNotARegularFile},
#endif
    };
    for (const auto& c : cases) {
        // The fixture's list gathers boxes across calls, so without clearing it the second case
        // would also see the first one's box.
        boxes.clear();
        FakeSaveDialog dialog(c.path);
        EXPECT_EQ(Save(dialog), c.code) << c.path;
        EXPECT_EQ(boxes, (std::vector<Box>{{"Error",
                                            "Save File Failure(" + std::to_string(c.code) + ")",
                                            0}}))
            << c.path;
    }
}

}  // namespace
}  // namespace tarvik
