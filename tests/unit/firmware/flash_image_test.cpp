/*
 * Checks the image and the job record that a firmware upgrade is prepared with. Both live in the
 * globals FlashImage and UpgradeJob, so the fixture fills them with known leftovers and keeps a
 * copy before a test runs. The test then prepares from plain bytes or through a registered
 * archive, and compares the globals with the expected layout or with the copy. The last test
 * checks the question text alone, without those globals.
 */
#include "firmware/flash_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "firmware/standin_gate.h"
#include "firmware/upgrade_image.h"
#include "firmware/upgrade_texts.h"
#include "firmware_test_support.h"
#include "link/adapter_link.h"

namespace tarvik {
namespace {

using testing::FirmwareBytes;
using testing::MakeArchive;

bool AllBytesAre(std::size_t from, std::size_t to, std::uint8_t value) {
    return std::all_of(FlashImage + from, FlashImage + to,
                       [value](std::uint8_t b) { return b == value; });
}

// Leaves FlashImage and UpgradeJob holding what a different, earlier job left there, so that a
// preparation that forgets a part shows.
class FlashImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0x5A is neither the 0xFF fill nor a byte of the expected block, and FirmwareBytes cannot
        // produce it, so a byte that a preparation leaves unwritten fails the comparison.
        std::memset(FlashImage, 0x5A, kFlashImageSize);
        std::fill(std::begin(UpgradeJob.eraseParams), std::end(UpgradeJob.eraseParams), 0x77);
        UpgradeJob.eraseParamCount = 9;
        UpgradeJob.writeStart = 0x08000000;
        UpgradeJob.writeLength = 0x400;
        std::memcpy(imageBefore_.data(), FlashImage, kFlashImageSize);
        jobBefore_ = UpgradeJob;
    }
    // Runs before the fixture's members are destroyed, so the resource is unregistered while
    // archive_ still holds its bytes. The permission is kept outside the fixture and would
    // otherwise carry over into the next test.
    void TearDown() override {
        testing::UnregisterSkinArchive();
        SetStandInFirmwarePermitted(false);
    }

    void ExpectUntouched() const {
        EXPECT_EQ(std::memcmp(FlashImage, imageBefore_.data(), kFlashImageSize), 0);
        EXPECT_EQ(std::memcmp(&UpgradeJob, &jobBefore_, sizeof UpgradeJob), 0);
    }

    void ExpectPreparedFor(const std::vector<std::uint8_t>& firmware) const {
        const std::size_t length = firmware.size();
        EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), FlashImage));
        // For 81,855 bytes of firmware this range is the single byte at 0x13FBF; for one byte it
        // runs from 1 to 0x13FBF.
        EXPECT_TRUE(AllBytesAre(length, 0x13FC0, 0xFF));
        const std::uint8_t head[] = {0x55, 0x01, 0x01, 0x00, 0x00, 0xC0, 0x00, 0x08};
        EXPECT_TRUE(std::equal(std::begin(head), std::end(head), FlashImage + 0x13FC0));
        EXPECT_TRUE(AllBytesAre(0x13FC8, 0x13FFF, 0xFF));
        EXPECT_EQ(FlashImage[0x13FFF], 0xAA);
        EXPECT_TRUE(AllBytesAre(0x14000, kFlashImageSize, 0xFF));

        EXPECT_EQ(UpgradeJob.eraseParams[0], 3);
        EXPECT_EQ(UpgradeJob.eraseParams[1], 4);
        EXPECT_EQ(UpgradeJob.eraseParamCount, 2u);
        EXPECT_EQ(UpgradeJob.writeStart, 0x0800C000u);
        // The length does not follow the firmware: even a single byte is written as 0x14000 bytes,
        // which takes in the block at 0x13FC0 and the 0xAA at 0x13FFF.
        EXPECT_EQ(UpgradeJob.writeLength, 0x14000u);
    }

    UpgradeImageResult Prepare(const std::vector<std::uint8_t>& firmwareInArchive) {
        archive_ = MakeArchive({{"Tarvik_Diagnose_Firmware.bin", firmwareInArchive}});
        testing::RegisterSkinArchive(archive_);
        return PrepareUpgradeImage();
    }

private:
    std::vector<std::uint8_t> imageBefore_ = std::vector<std::uint8_t>(kFlashImageSize);
    UpgradeJobRecord jobBefore_;
    std::vector<std::uint8_t> archive_;
};

// 81,856 is 0x13FC0, the offset where the config block begins. A firmware of that length would end
// right before the block without overlapping it, and is still refused.
TEST(FirmwareLengthTest, AcceptsOneTo81855Bytes) {
    const struct {
        std::uint32_t length;
        bool accepted;
    } cases[] = {{0, false},     {1, true},      {56076, true},
                 {81855, true},  {81856, false}, {0x14000, false},
                 {0xFFFFFFFF, false}};
    for (const auto& c : cases) EXPECT_EQ(FirmwareLengthAccepted(c.length), c.accepted) << c.length;
}

TEST_F(FlashImageTest, LaysTheFirmwareAndTheConfigBlockAndDescribesTheJob) {
    // 81,855 bytes put the last firmware byte at 0x13FBE; 0x13FBF stays 0xFF.
    for (const std::size_t length : {std::size_t{1}, std::size_t{56076}, std::size_t{81855}}) {
        SCOPED_TRACE(length);
        // Without this, the 0xFF fill of the previous length would hide a fill that the next one
        // leaves out.
        SetUp();  // an earlier job's leftovers again for each length
        const auto firmware = FirmwareBytes(length, static_cast<std::uint32_t>(length));
        ASSERT_TRUE(PrepareFlashImage(firmware));
        ExpectPreparedFor(firmware);
    }
    EXPECT_EQ(FlashImage[0x13FBE], FirmwareBytes(81855, 81855).back());
    EXPECT_EQ(FlashImage[0x13FBF], 0xFF);
}

TEST_F(FlashImageTest, LeavesImageAndJobAloneForARefusedLength) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{81856}, std::size_t{0x20000}}) {
        EXPECT_FALSE(PrepareFlashImage(FirmwareBytes(length, 1))) << length;
        // A refusal has to come before the first write, so the leftovers need no renewal between
        // the lengths.
        ExpectUntouched();
    }
}

TEST_F(FlashImageTest, PreparesTheUpgradeFromTheSkinArchive) {
    const auto firmware = FirmwareBytes(81855, 8);
    EXPECT_EQ(Prepare(firmware), UpgradeImageResult::kReady);
    ExpectPreparedFor(firmware);
    EXPECT_EQ(UpgradeImageFailureText(UpgradeImageResult::kReady), "");
}

TEST_F(FlashImageTest, RefusesAnOverlongFirmwareWithTheLengthError) {
    EXPECT_EQ(Prepare(FirmwareBytes(81856, 8)), UpgradeImageResult::kLengthRefused);
    EXPECT_EQ(UpgradeImageFailureText(UpgradeImageResult::kLengthRefused),
              "\nFirmware File Len Error!");
    ExpectUntouched();
}

TEST_F(FlashImageTest, TakesAnEmptyFirmwareForNoFirmware) {
    // PrepareFlashImage refuses zero bytes too, but on this path an empty entry is reported as
    // missing firmware and not as a length error.
    EXPECT_EQ(Prepare({}), UpgradeImageResult::kNoFirmware);
    EXPECT_EQ(UpgradeImageFailureText(UpgradeImageResult::kNoFirmware),
              "\nOpen Firmware File Fail!");
    ExpectUntouched();
}

TEST_F(FlashImageTest, PreparesTheStandInWherePermitted) {
    const auto standIn = testing::StandInFile();
    SetStandInFirmwarePermitted(true);
    EXPECT_EQ(Prepare(standIn), UpgradeImageResult::kReady);
    ExpectPreparedFor(standIn);
}

TEST(UpgradeQuestionTest, ShowsTheAdaptersVersionBytesUnsigned) {
    const struct {
        std::uint8_t major, minor, patch;
        const char* version;
    } cases[] = {{0xFF, 0xFF, 0xFF, "255.255.255"}, {1, 0, 9, "1.0.9"}};
    for (const auto& c : cases) {
        std::uint8_t block[kFirmwareConfigBlockSize];
        std::memset(block, 0xFF, sizeof block);
        // Only bytes 1 to 3 vary; byte 0 stays 0xFF. A version byte of 0xFF has to print as 255,
        // where a signed reading would give -1.
        block[1] = c.major;
        block[2] = c.minor;
        block[3] = c.patch;
        EXPECT_EQ(UpgradeQuestion(block), std::string("Upgrade firmware, from version ") +
                                              c.version +
                                              " to 1.1.0. \nAre you sure to continue this "
                                              "procedure?");
    }
}

}  // namespace
}  // namespace tarvik
