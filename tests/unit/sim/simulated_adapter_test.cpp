/*
 * Runs the link's real commands against SimulatedAdapter and checks the results, the link's error
 * text and the simulated flash. A command goes through the installed report opener to the adapter
 * whose path is set, and the answer comes back the same way. The opener, the device path, the open
 * channel, RunStatus and the error text are shared by the whole process, so a test has to plug in,
 * install the opener and set the path before OpenDevice, and close the device before its adapter
 * goes away. Faults and delays are tied to exchange numbers, which makes the count of earlier
 * commands part of many tests.
 */
#include "sim/simulated_adapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/link_results.h"
#include "link/report_channel.h"
#include "link/report_frame.h"
#include "platform/hid_interface_path.h"
#include "platform/os_errors.h"
#include "support/error_texts.h"
#include "support/report_handles.h"
#include "support/temp_folder.h"

namespace tarvik::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 13 * i repeats every 256 bytes; i / 251 adds a slow shift, so one stretch of 256 bytes differs
// from the next and data put at a wrong offset shows up.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 251);
    return bytes;
}

// A firmware region image whose configuration block says major.minor.patch.
Bytes FirmwareImage(std::uint8_t major, std::uint8_t minor, std::uint8_t patch) {
    Bytes image = Pattern(kFirmwareSize, 0x31);
    // The configuration block is the last kBlockSize bytes of the region. It is blanked to 0xFF
    // before its marks 0x55 and 0xAA and the version go in, so no pattern bytes remain between
    // them.
    std::fill(image.end() - kBlockSize, image.end(), 0xFF);
    const std::size_t block = kFirmwareSize - kBlockSize;
    image[block] = 0x55;
    image[block + 1] = major;
    image[block + 2] = minor;
    image[block + 3] = patch;
    image[block + 63] = 0xAA;
    return image;
}

// The simulated adapter, plugged in and reached by the link's own channel and commands; the test
// thread acts as the link worker.
class SimulatedAdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Plugging in comes first because OpenDevice finds nothing while the adapter is unplugged.
        // Opening is left to the tests, which can then set up the adapter beforehand.
        ASSERT_EQ(sim.plug(), 0);
        InstallReportDeviceOpener(&sim);
        SetAdapterDevicePath(sim.interfacePath());
    }
    void TearDown() override {
        // Closes the channel while the opener and the adapter behind its handles still exist.
        CloseDevice();
        InstallReportDeviceOpener(nullptr);
    }

    std::int32_t eraseFirmwareRegion() {
        const std::uint8_t params[] = {3, 4};
        return EraseFlash(params, 2);
    }

    // Each call costs one exchange, which matters where a fault has a number. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value; after a failure
    // the result is whatever RunStatus held before.
    std::uint8_t mode() {
        EXPECT_EQ(GetSysRunStatus(), 0);
        return RunStatus[0];
    }

    SimulatedAdapter sim;
};

TEST_F(SimulatedAdapterTest, AnswersTheCommandsFromWhatItHolds) {
    const Bytes info = Pattern(64, 0x10);
    const Bytes enumData = Pattern(100, 0x70);
    sim.loadFlash(kInfoBlockAddress, info);
    sim.setEnumerationData(enumData);
    sim.setFirmwareVersion(1, 2, 3);
    ASSERT_EQ(OpenDevice(), 0);

    EXPECT_EQ(mode(), 5);
    std::uint8_t block[64];
    ASSERT_EQ(ReadFlash(block, 0x56, kInfoBlockAddress, 64), 0);
    EXPECT_EQ(Bytes(block, block + 64), info);
    ASSERT_EQ(ReadFlash(block, 0x56, kConfigBlockAddress, 64), 0);
    // setFirmwareVersion(1, 2, 3) appears as bytes 1 to 3 of the block, behind the leading 0x55.
    EXPECT_EQ(Bytes(block, block + 8), (Bytes{0x55, 1, 2, 3, 0x00, 0xC0, 0x00, 0x08}));
    EXPECT_EQ(block[63], 0xAA);
    std::uint32_t size = 0;
    ASSERT_EQ(ReadEnumDataSize(&size), 0);
    EXPECT_EQ(size, 100u);
    std::uint8_t data[100];
    ASSERT_EQ(ReadFlash(data, 0x5E, 0, 100), 0);
    EXPECT_EQ(Bytes(data, data + 100), enumData);
    // 52 bytes fit in one exchange, so the status takes 1, the two 64-byte reads 2 each, the size
    // 1 and the 100 bytes of data 2: 8 in all. OpenDevice adds none.
    EXPECT_EQ(sim.exchangeCount(), 8u);
}

TEST_F(SimulatedAdapterTest, HoldsUpTo65535BytesOfEnumerationData) {
    sim.setEnumerationData(Bytes(70000, 0x42));
    ASSERT_EQ(OpenDevice(), 0);
    std::uint32_t size = 0;
    ASSERT_EQ(ReadEnumDataSize(&size), 0);
    // The surplus is cut off and does not wrap: 70000 modulo 65536 would have given 4464.
    EXPECT_EQ(size, 65535u);
}

TEST_F(SimulatedAdapterTest, OutsideDiagnoseModeThereIsNoEnumerationData) {
    sim.setWorkingMode(1);
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_EQ(mode(), 1);
    std::uint32_t size = 0;
    // The adapter still answers in mode 1, but with something the link does not accept, so this is
    // a failed check and not a timeout.
    EXPECT_EQ(ReadEnumDataSize(&size), kVerifyFailed);
}

TEST_F(SimulatedAdapterTest, EraseClearsTheFirmwareRegionOnly) {
    // Eight zero bytes lie across the start of the region, four on each side, so one read shows
    // both that the erase begins there and that it spares what lies before.
    sim.loadFlash(kFirmwareStart - 4, Bytes(8, 0x00));
    // Without these zeros the block could already read as 0xFF and hide an erase that stops short
    // of the region's end.
    sim.loadFlash(kConfigBlockAddress, Bytes(64, 0x00));
    ASSERT_EQ(OpenDevice(), 0);
    ASSERT_EQ(eraseFirmwareRegion(), 0);
    EXPECT_EQ(sim.readFlash(kFirmwareStart - 4, 8), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(sim.readFlash(kFirmwareStart, kFirmwareSize), Bytes(kFirmwareSize, 0xFF));

    const std::uint8_t noSuchSector[] = {3, 9};
    EXPECT_EQ(EraseFlash(noSuchSector, 2), kEraseAnswerWrong);
}

TEST_F(SimulatedAdapterTest, WritingOverUnerasedFlashDoesNotEchoWhatWasSent) {
    // Writing can clear bits but not set them, as in real flash: 0x0F with 0xF0 written over it
    // leaves 0x00. The echo then differs from the data sent, and WriteFlash reports it.
    sim.loadFlash(kFirmwareStart, Bytes(52, 0x0F));
    ASSERT_EQ(OpenDevice(), 0);
    const Bytes data(52, 0xF0);
    EXPECT_EQ(WriteFlash(0, data.data(), kFirmwareStart, 52), kVerifyFailed);
    EXPECT_EQ(GetLinkErrorText(), "WriteFlash:Verify1(87,-2)");
    EXPECT_EQ(sim.readFlash(kFirmwareStart, 1), Bytes{0x00});
}

// What the adapter runs from its next plug-in after an erase and a write of the firmware region.
TEST_F(SimulatedAdapterTest, NextPlugInRunsWhatWasWritten) {
    struct Case {
        const char* what;
        Bytes image;
        std::uint32_t written;  // bytes of the image written after the erase
        std::uint8_t mode;      // from the next plug-in
    };
    // The four modes 2, 5, 7 and 3 all differ, so each result has one possible source: 2 is what
    // runs beforehand, 5 the diagnose firmware, 7 the value from setOtherFirmwareMode, and 3 a
    // region without complete firmware.
    const Case cases[] = {
        {"the diagnose firmware, complete", FirmwareImage(1, 1, 0), kFirmwareSize, 5},
        {"other firmware, complete", FirmwareImage(1, 0, 9), kFirmwareSize, 7},
        {"the diagnose firmware, incomplete", FirmwareImage(1, 1, 0), kFirmwareSize - 52, 3},
        {"nothing written", FirmwareImage(1, 1, 0), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hides the fixture's adapter. A fresh one per case starts with untouched flash, and it
        // must take over as opener and path before OpenDevice.
        SimulatedAdapter sim;
        sim.setWorkingMode(2);
        sim.setOtherFirmwareMode(7);
        ASSERT_EQ(sim.plug(), 0);
        InstallReportDeviceOpener(&sim);
        SetAdapterDevicePath(sim.interfacePath());
        ASSERT_EQ(OpenDevice(), 0);
        ASSERT_EQ(eraseFirmwareRegion(), 0);
        // The write up to the configuration block comes last, so "incomplete" misses a middle part.
        const std::uint32_t head = std::min<std::uint32_t>(c.written, kFirmwareSize - 52);
        // With nothing written, `head` is 0, and a write of no bytes has to succeed as well.
        ASSERT_EQ(WriteFlash(0, c.image.data(), kFirmwareStart, head), 0);
        // True for the complete images alone: `head` stops 52 bytes before their end.
        if (c.written > head) {
            ASSERT_EQ(WriteFlash(0, c.image.data() + head, kFirmwareStart + head, c.written - head),
                      0);
        }
        EXPECT_EQ(mode(), 2) << "the running firmware does not change before a plug-in";
        // Handles opened before a replug are dead afterwards, so the channel is closed here and
        // opened again after it.
        CloseDevice();
        ASSERT_EQ(sim.replug(), 0);
        ASSERT_EQ(OpenDevice(), 0);
        EXPECT_EQ(mode(), c.mode);
        // The adapter of this case is destroyed at the end of the loop body, so the channel and
        // the opener must let go of it first.
        CloseDevice();
        InstallReportDeviceOpener(nullptr);
    }
}

TEST_F(SimulatedAdapterTest, FaultsAtTheirExchange) {
    struct Case {
        Fault fault;
        std::int32_t result;
        const char* text;
    };
    // In the texts, 86 is the command 0x56 in decimal, and test::WithErrorCodes replaces {gone}.
    // BadEcho and NoAnswer have tests of their own.
    const Case cases[] = {
        // The adapter numbers no reports: a short answer and one with an ID in front both
        // arrive with a wrong length, as through hidraw.
        {Fault::Short, kShortTransfer, "ReadFlash:Read(86,-3)"},
        {Fault::ReportId, kShortTransfer, "ReadFlash:Read(86,-3)"},
        {Fault::BadCode, kVerifyFailed, "ReadFlash:Verify(86,-2)"},
        {Fault::BadAddress, kVerifyFailed, "ReadFlash:Verify(86,-2)"},
        {Fault::BadLength, kVerifyFailed, "ReadFlash:Verify(86,-2)"},
        {Fault::Unplug, kErrorDeviceGone, "ReadFlash:Read(86,{gone})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FaultName(c.fault));
        SimulatedAdapter faulty;
        faulty.setFault(2, c.fault);
        ASSERT_EQ(faulty.plug(), 0);
        InstallReportDeviceOpener(&faulty);
        SetAdapterDevicePath(faulty.interfacePath());
        ASSERT_EQ(OpenDevice(), 0);
        std::uint8_t block[64];
        // 52 bytes take exactly one exchange, so the fault at exchange 2 hits the next call. A
        // read of 64 would already run into it here.
        ASSERT_EQ(ReadFlash(block, 0x56, kInfoBlockAddress, 52), 0) << "exchange 1 is sound";
        EXPECT_EQ(ReadFlash(block, 0x56, kInfoBlockAddress, 52), c.result);
        EXPECT_EQ(GetLinkErrorText(), test::WithErrorCodes(c.text));
        // Unplug is the one fault that takes the device away; after the others it stays plugged
        // in.
        EXPECT_EQ(faulty.plugged(), c.fault != Fault::Unplug);
        CloseDevice();
    }
}

TEST_F(SimulatedAdapterTest, BadEchoInvertsTheFirstDataByte) {
    // The read is exchange 1, the erase 2 and the write 3, so the faults hit the read and the
    // write.
    sim.setFault(1, Fault::BadEcho);
    sim.setFault(3, Fault::BadEcho);
    sim.loadFlash(kInfoBlockAddress, Bytes(52, 0x12));
    ASSERT_EQ(OpenDevice(), 0);
    std::uint8_t block[52];
    ASSERT_EQ(ReadFlash(block, 0x56, kInfoBlockAddress, 52), 0);
    // 0x12 inverted is 0xED. The read still returns 0 because the link has nothing to compare the
    // data with, while the write below compares the echo with what it sent.
    EXPECT_EQ(block[0], 0xED);
    EXPECT_EQ(block[1], 0x12);
    ASSERT_EQ(eraseFirmwareRegion(), 0);
    const Bytes data(52, 0x34);
    EXPECT_EQ(WriteFlash(0, data.data(), kFirmwareStart, 52), kVerifyFailed);
    EXPECT_EQ(GetLinkErrorText(), "WriteFlash:Verify1(87,-2)");
}

TEST_F(SimulatedAdapterTest, NoAnswerRunsIntoTheReadLimit) {
    sim.setFault(1, Fault::NoAnswer);
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_EQ(GetSysRunStatus(), kWaitTimeout);
    EXPECT_EQ(GetLinkErrorText(), "GetSysRunStatus:Read(258)");
    // The unanswered request still used up exchange 1, so the fault does not strike again.
    EXPECT_EQ(mode(), 5) << "exchange 2 is answered";
}

TEST_F(SimulatedAdapterTest, LatencyDelaysTheAnswer) {
    // The delay must be longer than the status command waits, but short enough to end within the
    // erase's wait.
    sim.setLatencyAt(1, std::chrono::milliseconds(1100));
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_EQ(GetSysRunStatus(), kWaitTimeout);
    const std::uint8_t params[] = {3, 4};
    EXPECT_EQ(EraseFlash(params, 2), kEraseAnswerWrong)
        << "the late status answer arrives within the erase's 2000 ms and is taken for its answer";
}

TEST_F(SimulatedAdapterTest, AReopenedChannelSeesNoEarlierAnswer) {
    ASSERT_EQ(OpenDevice(), 0);
    // Sends a request by hand without reading its answer, which the link's commands would do at
    // once.
    Report request{};
    PutU32(request, 1, 0x5D);
    ASSERT_EQ(WriteReport(request), 0);
    // Wait for the answer to be there, then reopen: as with a hidraw node, a new reader starts
    // with an empty queue.
    ASSERT_TRUE(test::ReportHandleReadable(AdapterLink.readHandle, 10000));
    CloseDevice();
    ASSERT_EQ(OpenDevice(), 0);
    Report response;
    // A limit of 0 ms does not wait: it shows that the new channel's queue is empty now.
    EXPECT_EQ(ReadReport(response, 0), kWaitTimeout);
}

TEST_F(SimulatedAdapterTest, UnplugFailsOpenHandlesAndReplugCountsOn) {
    // mode() is exchange 1. The request after unplug() fails before it reaches the adapter and is
    // not counted, so exchange 2 with its fault is the first one after the plug-in.
    sim.setFault(2, Fault::BadCode);
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_EQ(mode(), 5);
    sim.unplug();
    EXPECT_EQ(GetSysRunStatus(), kErrorDeviceGone);
    CloseDevice();
    EXPECT_EQ(OpenDevice(), kErrorFileNotFound);

    ASSERT_EQ(sim.plug(), 0);
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_EQ(GetSysRunStatus(), kVerifyFailed) << "exchanges count across plug-ins";
    EXPECT_EQ(mode(), 5);
    EXPECT_EQ(sim.exchangeCount(), 3u) << "a request that never reached the adapter does not count";
}

TEST_F(SimulatedAdapterTest, OpensOnlyItsOwnPathInAnyCase) {
    ReportHandle handle = kNoReportHandle;
    // Starts with the opposite of the expected value, so the check below proves that open() sets
    // it.
    ReportNumbering numbering = ReportNumbering::Numbered;
    // This path has the same vendor and product numbers as the simulated one but another node:
    // matching the numbers alone must not be enough.
    EXPECT_EQ(sim.open(MakeHidInterfacePath("/dev/hidraw0", 0x0E3A, 0xB370),
                       ReportDirection::Read, &handle, &numbering),
              kErrorFileNotFound);
    EXPECT_EQ(sim.open("", ReportDirection::Write, &handle, &numbering), kErrorFileNotFound);
    std::string lower = sim.interfacePath();
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(sim.open(lower, ReportDirection::Read, &handle, &numbering), 0);
    EXPECT_EQ(numbering, ReportNumbering::Unnumbered);
    EXPECT_EQ(CloseReportDevice(handle), 0);
    EXPECT_NE(UpperCaseAscii(sim.interfacePath()).find("VID_0E3A&PID_B370"), std::string::npos);
    // The path leads to no node a hidraw opener could reach.
    const auto node = HidNodeFromInterfacePath(sim.interfacePath());
    ASSERT_TRUE(node.has_value());
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(*node, error));
}

TEST_F(SimulatedAdapterTest, InstallationPendsForItsTimeAfterPlugIn) {
    EXPECT_FALSE(sim.installationPending());
    // Set after SetUp has plugged in, yet it takes effect at once, because the time runs from the
    // last plug-in. An hour cannot run out during the test.
    sim.setInstallationPendingTime(std::chrono::hours(1));
    EXPECT_TRUE(sim.installationPending());
    sim.unplug();
    EXPECT_FALSE(sim.installationPending());
    ASSERT_EQ(sim.plug(), 0);
    EXPECT_TRUE(sim.installationPending());
}

TEST_F(SimulatedAdapterTest, FlashFileHoldsTheCurrentFlash) {
    const tarvik::testing::TempFolder folder("tarvik-sim-flash");
    const std::string path = folder.File("flash.bin");
    // Loaded before the file is attached, so the file must start with the flash as it is and not
    // just collect later changes.
    sim.loadFlash(kInfoBlockAddress, Pattern(64, 0x99));
    ASSERT_EQ(sim.keepFlashInFile(path), 0);
    ASSERT_EQ(OpenDevice(), 0);
    ASSERT_EQ(eraseFirmwareRegion(), 0);
    const Bytes data = Pattern(100, 0x05);
    ASSERT_EQ(WriteFlash(0, data.data(), kFirmwareStart, 100), 0);

    // Read while the adapter is still alive: the erase and the write have to be in the file
    // already, not merely when the adapter is destroyed.
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses stop the compiler from taking this line for a function declaration.
    const Bytes content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    ASSERT_EQ(content.size(), kFlashSize);
    // The file starts at kFlashBase, so an offset in it is the address minus that base.
    const std::size_t info = kInfoBlockAddress - kFlashBase;
    const std::size_t start = kFirmwareStart - kFlashBase;
    EXPECT_EQ(Bytes(content.begin() + info, content.begin() + info + 64), Pattern(64, 0x99));
    EXPECT_EQ(Bytes(content.begin() + start, content.begin() + start + 100), data);
    // The first byte after the 100 written ones still shows the erase.
    EXPECT_EQ(content[start + 100], 0xFF);

    EXPECT_EQ(sim.keepFlashInFile("/nonexistent-dir/flash.bin"), kErrorPathNotFound);
    EXPECT_EQ(sim.readFlash(kFirmwareStart, 100), data) << "a failed file keeps the flash";
}

TEST(FaultNamesTest, RoundTrip) {
    for (Fault f : {Fault::NoAnswer, Fault::Short, Fault::ReportId, Fault::BadCode,
                    Fault::BadAddress, Fault::BadLength, Fault::BadEcho, Fault::Unplug}) {
        EXPECT_EQ(FaultFromName(FaultName(f)), f);
    }
    // A round trip passes with any distinct names; this line pins one spelling, which scenario
    // files use.
    EXPECT_EQ(FaultName(Fault::NoAnswer), "no_answer");
    EXPECT_FALSE(FaultFromName("slow").has_value());
}

}  // namespace
}  // namespace tarvik::sim
