#include "link/report_channel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "link/adapter_link.h"
#include "link/link_results.h"
#include "platform/os_errors.h"
#include "scripted_peer.h"
#include "support/report_handles.h"

namespace tarvik {
namespace {

using test::Bytes;
using test::ScriptedPeer;

Bytes ReportWithMarker(std::uint8_t reportId, std::uint8_t marker) {
    Bytes report(kReportSize, 0);
    report[0] = reportId;
    report[1] = marker;
    report[64] = marker;
    return report;
}

// The channel opened on a scripted device; the test thread acts as the link worker.
class ReportChannelTest : public ::testing::Test {
  protected:
    void TearDown() override {
        CloseDevice();
        InstallReportDeviceOpener(nullptr);
    }

    void openOn(ScriptedPeer& peer) {
        InstallReportDeviceOpener(&peer);
        SetAdapterDevicePath("scripted");
        ASSERT_EQ(OpenDevice(), 0);
    }

    std::int32_t send(std::uint8_t marker) {
        Report request{};
        request[1] = marker;
        return WriteReport(request);
    }
};

// What a read makes of each shape of input report, on a device with and without numbered reports.
// hidraw gives a device without numbered reports its reports without an ID, whatever their
// length, so a short one must read as short (-3), never as a foreign ID (-4).
TEST_F(ReportChannelTest, InputReportShapes) {
    struct Case {
        const char* what;
        ReportNumbering numbering;
        Bytes wire;
        std::int32_t result;
    };
    constexpr auto kUnnumbered = ReportNumbering::Unnumbered;
    constexpr auto kNumbered = ReportNumbering::Numbered;
    const Bytes whole = ReportWithMarker(0, 0x77);
    const Bytes body = test::Unnumbered(whole);
    const Case cases[] = {
        {"unnumbered, 64 bytes", kUnnumbered, body, 0},
        {"unnumbered, 10 bytes starting 0x77", kUnnumbered, Bytes(body.begin(), body.begin() + 10),
         kShortTransfer},
        {"unnumbered, 65 bytes", kUnnumbered, ReportWithMarker(1, 0x77), kShortTransfer},
        {"unnumbered, 1 byte", kUnnumbered, Bytes{0x58}, kShortTransfer},
        {"numbered, 65 bytes, ID 0", kNumbered, whole, 0},
        {"numbered, 65 bytes, ID 1", kNumbered, ReportWithMarker(1, 0x77), kNonzeroReportId},
        {"numbered, 10 bytes, ID 0", kNumbered, Bytes(whole.begin(), whole.begin() + 10),
         kShortTransfer},
        {"numbered, 10 bytes, ID 1", kNumbered, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         kNonzeroReportId},
        {"numbered, 1 byte, ID 0", kNumbered, Bytes{0}, kShortTransfer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer([&](const Bytes&) { return c.wire; }, c.numbering);
        openOn(peer);
        ASSERT_EQ(send(1), 0);
        Report response;
        std::memset(response, 0xEE, sizeof response);
        EXPECT_EQ(ReadReport(response, 5000), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Bytes(response, response + kReportSize), whole);
        }
        CloseDevice();
    }
}

TEST_F(ReportChannelTest, TimeOutLeavesNothingPending) {
    // The first request goes unanswered; the second is answered with its marker.
    ScriptedPeer peer([](const Bytes& request) {
        return request[1] == 1 ? Bytes{} : test::Unnumbered(ReportWithMarker(0, request[1]));
    });
    openOn(peer);
    ASSERT_EQ(send(1), 0);
    Report response;
    std::memset(response, 0xEE, sizeof response);
    EXPECT_EQ(ReadReport(response, 50), kWaitTimeout);
    EXPECT_EQ(response[0], 0xEE);
    EXPECT_EQ(response[1], 0xEE);

    // The next read takes the next answer whole: the timed-out read took nothing from the device.
    ASSERT_EQ(send(2), 0);
    EXPECT_EQ(ReadReport(response, 5000), 0);
    EXPECT_EQ(Bytes(response, response + kReportSize), ReportWithMarker(0, 2));
}

TEST_F(ReportChannelTest, VanishedDeviceGivesItsErrorCode) {
    ScriptedPeer peer([](const Bytes&) { return Bytes{}; });
    openOn(peer);
    ASSERT_EQ(send(1), 0);
    peer.vanish();
    Report response;
    EXPECT_EQ(ReadReport(response, 5000), kErrorDeviceGone);
    EXPECT_EQ(send(2), kErrorDeviceGone);
}

TEST_F(ReportChannelTest, EmptyPathFailsWithTheSystemsErrorAndStaysClosed) {
    SetAdapterDevicePath("");
    EXPECT_EQ(OpenDevice(), kErrorPathNotFound);
    EXPECT_EQ(AdapterLink.writeHandle, kNoReportHandle);
    EXPECT_EQ(AdapterLink.readHandle, kNoReportHandle);
    EXPECT_EQ(CloseDevice(), 0);
}

TEST_F(ReportChannelTest, FailedReadOpenClosesTheWriteSideAgain) {
    ScriptedPeer peer([](const Bytes&) { return Bytes{}; });
    peer.failOpen(ReportDirection::Read, kErrorAccessDenied);
    InstallReportDeviceOpener(&peer);
    SetAdapterDevicePath("scripted");
    EXPECT_EQ(OpenDevice(), kErrorAccessDenied);
    EXPECT_EQ(AdapterLink.writeHandle, kNoReportHandle);
    EXPECT_EQ(AdapterLink.readHandle, kNoReportHandle);
    ASSERT_EQ(peer.openedHandles().size(), 1u);
    EXPECT_FALSE(test::ReportHandleIsOpen(peer.openedHandles()[0]));
}

TEST_F(ReportChannelTest, CloseReleasesBothHandlesAndIsHarmlessWhenClosed) {
    ScriptedPeer peer([](const Bytes&) { return Bytes{}; });
    openOn(peer);
    const std::vector<ReportHandle> handles = peer.openedHandles();
    ASSERT_EQ(handles.size(), 2u);
    // By what they refer to: the system may give a closed handle's number to the next handle the
    // process opens, a runtime's thread or lock among them.
    const test::ReportHandleIdentity write = test::IdentifyReportHandle(handles[0]);
    const test::ReportHandleIdentity read = test::IdentifyReportHandle(handles[1]);
    EXPECT_EQ(CloseDevice(), 0);
    EXPECT_FALSE(test::ReportHandleStillOpen(handles[0], write));
    EXPECT_FALSE(test::ReportHandleStillOpen(handles[1], read));
    EXPECT_EQ(AdapterLink.writeHandle, kNoReportHandle);
    EXPECT_EQ(AdapterLink.readHandle, kNoReportHandle);
    EXPECT_EQ(CloseDevice(), 0);
}

}  // namespace
}  // namespace tarvik
