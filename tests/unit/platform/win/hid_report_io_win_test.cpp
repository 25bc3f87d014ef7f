/*
 * Drives WriteReportTo and ReadReportFrom with both pipe ends held by one thread. The host end is
 * overlapped, so a transfer can be given up at its time limit, while the device end blocks. Each
 * test must therefore order its steps so that a device call can finish at once, such as receiving
 * only after the host has written. The last test needs no pipe and asks the device opener for
 * paths that do not exist.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/hid_report_io.h"
#include "platform/message_numbers.h"
#include "platform/os_errors.h"

// Report I/O on Windows over a message-mode named pipe whose server end the test plays: the
// overlapped transfers, their limits and cancelling, and a peer that goes.
namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ReportPipeWin : public ::testing::Test {
  protected:
    void SetUp() override {
        // Together with the process id this gives every fixture a new pipe name, which
        // FILE_FLAG_FIRST_PIPE_INSTANCE requires: creation fails if the name is already in use.
        static int made = 0;
        const std::wstring name = L"\\\\.\\pipe\\tarvik-report-io-test-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++made);
        // The device's in-buffer holds one message at most, so a second unread request makes
        // the host's write wait.
        device = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                  kReportSize, 0, nullptr);
        ASSERT_NE(device, INVALID_HANDLE_VALUE);
        host = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(host, INVALID_HANDLE_VALUE);
        // A client end starts in byte mode whatever the server chose. Without this switch a read
        // could run two reports together.
        DWORD mode = PIPE_READMODE_MESSAGE;
        ASSERT_TRUE(SetNamedPipeHandleState(host, &mode, nullptr, nullptr));
    }
    // Also runs when an assertion in SetUp fails, so either end may still be unopened.
    void TearDown() override {
        if (host != INVALID_HANDLE_VALUE) CloseHandle(host);
        if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
    }

    void deviceSends(const Bytes& bytes) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(device, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr));
        ASSERT_EQ(written, bytes.size());
    }
    // Waits until a message is there, so call it only after a host write. A failed read, including
    // a message longer than 256 bytes, comes back as an empty vector.
    Bytes deviceReceives() {
        std::uint8_t buffer[256];
        DWORD read = 0;
        if (!ReadFile(device, buffer, sizeof buffer, &read, nullptr)) return {};
        return Bytes(buffer, buffer + read);
    }

    ReportHandle hostHandle() const { return reinterpret_cast<ReportHandle>(host); }

    HANDLE device = INVALID_HANDLE_VALUE;
    HANDLE host = INVALID_HANDLE_VALUE;
};

// The marker fills every byte after the ID: Numbered(1, 0x22) is 1 followed by kReportSize - 1
// bytes of 0x22.
Bytes Numbered(std::uint8_t id, std::uint8_t marker) {
    Bytes report(kReportSize, marker);
    report[0] = id;
    return report;
}

TEST_F(ReportPipeWin, WriteMovesOneWholeReport) {
    const Bytes report = Numbered(0, 0x5A);
    std::uint32_t moved = 0;
    EXPECT_EQ(WriteReportTo(hostHandle(), report.data(), 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
    EXPECT_EQ(deviceReceives(), report);
}

TEST_F(ReportPipeWin, ReadTakesOneReportAsItCame) {
    const struct {
        const char* what;
        Bytes wire;
    } cases[] = {
        {"a whole report", Numbered(0, 0x11)},
        {"report ID 1", Numbered(1, 0x22)},
        {"10 bytes", Bytes(10, 0x33)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceSends(c.wire);
        std::uint8_t report[kReportSize];
        std::uint32_t moved = 0;
        EXPECT_EQ(ReadReportFrom(hostHandle(), ReportNumbering::Numbered, report, 1000, &moved), 0);
        // Must stop the test on a mismatch, because moved bounds the copy out of report on the
        // next line. For the 10-byte case it is 10, and the rest of the buffer is not compared.
        ASSERT_EQ(moved, c.wire.size());
        EXPECT_EQ(Bytes(report, report + moved), c.wire);
    }
}

TEST_F(ReportPipeWin, NothingArrivingTimesOutAndTheCancelledReadTakesNothing) {
    std::uint8_t report[kReportSize];
    // The 0xEE fill and the 7 below are values a timed-out read would not produce, so the checks
    // show that the count is reset and the first byte left alone.
    std::memset(report, 0xEE, sizeof report);
    std::uint32_t moved = 7;
    EXPECT_EQ(ReadReportFrom(hostHandle(), ReportNumbering::Numbered, report, 50, &moved), kWaitTimeout);
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(report[0], 0xEE);
    // The next report goes whole to the next read: the cancelled one is over.
    deviceSends(Numbered(0, 0x44));
    // A read still pending from before would swallow this report, and this call would time out
    // instead.
    EXPECT_EQ(ReadReportFrom(hostHandle(), ReportNumbering::Numbered, report, 1000, &moved), 0);
    EXPECT_EQ(Bytes(report, report + moved), Numbered(0, 0x44));
}

TEST_F(ReportPipeWin, AWriteTheDeviceDoesNotTakeTimesOut) {
    std::uint32_t moved = 0;
    const Bytes first = Numbered(0, 1);
    ASSERT_EQ(WriteReportTo(hostHandle(), first.data(), 1000, &moved), 0);
    // The device reads nothing; the next write finds no room and waits until its limit.
    const Bytes second = Numbered(0, 2);
    EXPECT_EQ(WriteReportTo(hostHandle(), second.data(), 50, &moved), kWaitTimeout);
    // The write that timed out has not displaced or altered the report already waiting.
    EXPECT_EQ(deviceReceives(), first);
}

TEST_F(ReportPipeWin, ADeviceThatHasGoneIsReportedAsGone) {
    CloseHandle(device);
    // Keeps TearDown from closing the same handle a second time.
    device = INVALID_HANDLE_VALUE;
    std::uint8_t report[kReportSize] = {};
    std::uint32_t moved = 0;
    EXPECT_EQ(ReadReportFrom(hostHandle(), ReportNumbering::Numbered, report, 1000, &moved), kErrorDeviceGone);
    EXPECT_EQ(WriteReportTo(hostHandle(), report, 1000, &moved), kErrorDeviceGone);
}

TEST(ReportDeviceOpenerWinTest, OpensOnlyWhatExists) {
    // Starts as something other than kNoReportHandle, so the check after the first open proves
    // that a failed open overwrites the caller's value.
    ReportHandle handle = 5;
    ReportNumbering numbering = ReportNumbering::Unnumbered;
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle, &numbering),
              kErrorPathNotFound);
    EXPECT_EQ(handle, kNoReportHandle);
    EXPECT_EQ(CurrentReportDeviceOpener().open("\\\\?\\HID#VID_0E3A&PID_B370#NOTHING",
                                               ReportDirection::Write, &handle, &numbering),
              kErrorFileNotFound);
    EXPECT_EQ(handle, kNoReportHandle);
}

}  // namespace
}  // namespace tarvik
