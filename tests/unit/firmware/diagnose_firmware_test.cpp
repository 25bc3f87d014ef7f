#include "firmware/diagnose_firmware.h"

#include <gtest/gtest.h>

#include "firmware/standin_gate.h"
#include "firmware/standin_marker.h"
#include "firmware_test_support.h"

namespace tarvik {
namespace {

using testing::ArchiveEntry;
using testing::FirmwareBytes;
using testing::MakeArchive;
using testing::StandInFile;

// A null buffer can go with a length above 0, so Bytes() decides by the pointer; going by the
// length would read through null.
struct Loaded {
    std::unique_ptr<std::uint8_t[]> firmware;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> Bytes() const {
        if (!firmware) return {};
        return {firmware.get(), firmware.get() + length};
    }
};

class LoadDiagnoseFirmwareTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the registration is gone before the bytes in
    // archive_ are.
    void TearDown() override {
        testing::UnregisterSkinArchive();
        SetStandInFirmwarePermitted(false);
    }
    // The bytes move into a member so that they live on while they are registered, which a
    // parameter would not do beyond this call.
    Loaded LoadFrom(std::vector<std::uint8_t> archive) {
        archive_ = std::move(archive);
        testing::RegisterSkinArchive(archive_);
        Loaded loaded;
        loaded.firmware = LoadDiagnoseFirmware(&loaded.length);
        return loaded;
    }

private:
    std::vector<std::uint8_t> archive_;
};

TEST_F(LoadDiagnoseFirmwareTest, FindsTheEntryWhateverItsLetterCase) {
    const auto firmware = FirmwareBytes(56076, 11);
    // The wanted entry is placed between these two, so it has to be found by name; taking the
    // first or the last entry would fail.
    const ArchiveEntry neighbours[] = {{"Main_dlg.xml", FirmwareBytes(300, 1)},
                                       {"progress_dlg.xml", FirmwareBytes(200, 2)}};
    // The last row repeats the first spelling with stored set, so the way of packing is varied
    // apart from the letter case.
    const struct {
        const char* name;
        bool stored;
    } cases[] = {
        {"Tarvik_Diagnose_Firmware.bin", false}, {"tarvik_diagnose_firmware.bin", false},
        {"TARVIK_DIAGNOSE_FIRMWARE.BIN", false}, {"tArViK_dIaGnOsE_fIrMwArE.BiN", false},
        {"Tarvik_Diagnose_Firmware.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = LoadFrom(MakeArchive(
            {neighbours[0], {c.name, firmware, c.stored}, neighbours[1]}));
        ASSERT_TRUE(loaded.firmware);
        EXPECT_EQ(loaded.length, firmware.size());
        EXPECT_TRUE(loaded.Bytes() == firmware);
    }
}

TEST_F(LoadDiagnoseFirmwareTest, GivesNoneWithoutAUsableArchiveOrEntry) {
    const auto firmware = FirmwareBytes(4000, 3);
    const struct {
        const char* what;
        std::vector<std::uint8_t> archive;
    } cases[] = {
        {"an empty resource", {}},
        {"not an archive", FirmwareBytes(5000, 4)},
        {"a cut archive", [&] {
             // Dropping the last 30 bytes leaves the start of the archive intact, entry name
             // included, so a familiar beginning is not enough to be accepted.
             auto whole = MakeArchive({{"Tarvik_Diagnose_Firmware.bin", firmware}});
             whole.resize(whole.size() - 30);
             return whole;
         }()},
        {"no such entry", MakeArchive({{"Main_dlg.xml", firmware}})},
        {"the name with more behind it",
         MakeArchive({{"Tarvik_Diagnose_Firmware.bin.old", firmware}})},
        {"the name in a folder", MakeArchive({{"xml/Tarvik_Diagnose_Firmware.bin", firmware}})},
        {"an empty entry", MakeArchive({{"Tarvik_Diagnose_Firmware.bin", {}}})},
    };
    // The name has to match as a whole, without a suffix or a folder in front. An entry that is
    // found but empty counts as no firmware as well.
    for (const auto& c : cases) {
        const Loaded loaded = LoadFrom(c.archive);
        EXPECT_FALSE(loaded.firmware) << c.what;
        EXPECT_EQ(loaded.length, 0u) << c.what;
    }
}

TEST_F(LoadDiagnoseFirmwareTest, GivesNoneWithoutTheArchiveResource) {
    // Makes the starting point explicit, so the test does not depend on what ran before it.
    testing::UnregisterSkinArchive();
    std::uint32_t length = 0;
    EXPECT_FALSE(LoadDiagnoseFirmware(&length));
    EXPECT_EQ(length, 0u);
}

// The length is known as soon as the entry is found, so it is set although the inflation fails.
// Under ASan the run also shows that nothing stays allocated.
TEST_F(LoadDiagnoseFirmwareTest, GivesNoneForADamagedEntryButTellsItsLength) {
    const auto firmware = FirmwareBytes(56076, 5);
    // recorded is the length the caller is told despite the failure. In the last case that is
    // 56076 + 1 = 56077, one byte more than the data yields, so the buffer is withheld.
    const struct {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
        std::size_t recorded;
    } cases[] = {
        {"a wrong checksum", testing::BreakFirstEntryCrc, firmware.size()},
        {"broken compressed data", testing::BreakFirstEntryData, firmware.size()},
        // The data itself is sound but shorter than the length the caller is told.
        {"a size larger than the data", testing::OverstateFirstEntrySize, firmware.size() + 1},
    };
    for (const auto& c : cases) {
        // Packed anew for each case, so one kind of damage is not added to another.
        auto archive = MakeArchive({{"Tarvik_Diagnose_Firmware.bin", firmware}});
        c.damage(archive);
        const Loaded loaded = LoadFrom(std::move(archive));
        EXPECT_FALSE(loaded.firmware) << c.what;
        EXPECT_EQ(loaded.length, c.recorded) << c.what;
    }
}

TEST_F(LoadDiagnoseFirmwareTest, TakesTheStandInOnlyWhereTheProgramPermitsIt) {
    const auto standIn = StandInFile();
    ASSERT_EQ(standIn.size(), kStandInFirmwareLength);
    const auto archive = MakeArchive({{"Tarvik_Diagnose_Firmware.bin", standIn}});

    // Relies on the permission being off at the start. The refusal comes after the entry was
    // found, so its length is reported all the same.
    const Loaded refused = LoadFrom(archive);
    EXPECT_FALSE(refused.firmware);
    EXPECT_EQ(refused.length, kStandInFirmwareLength);

    // The same archive bytes are loaded again, so the permission alone accounts for the different
    // result.
    SetStandInFirmwarePermitted(true);
    const Loaded taken = LoadFrom(archive);
    EXPECT_TRUE(taken.Bytes() == standIn);
}

TEST(StandInFirmwareTest, IsRecognisedByItsMarkerOnly) {
    const auto standIn = StandInFile();
    ASSERT_EQ(standIn.size(), kStandInFirmwareLength);
    EXPECT_TRUE(IsStandInFirmware(standIn));
    // The marker bytes alone are enough and one byte fewer is not, so the length of the file plays
    // no part.
    EXPECT_TRUE(IsStandInFirmware({standIn.data(), kStandInMarkerSize}));
    EXPECT_FALSE(IsStandInFirmware({standIn.data(), kStandInMarkerSize - 1}));
    auto altered = standIn;
    // Flips one bit in the last marker byte while the size stays the same, which shows that the
    // marker is compared to its end.
    altered[kStandInMarkerSize - 1] ^= 1;
    EXPECT_FALSE(IsStandInFirmware(altered));
    EXPECT_FALSE(IsStandInFirmware(FirmwareBytes(56076, 6)));
}

}  // namespace
}  // namespace tarvik
