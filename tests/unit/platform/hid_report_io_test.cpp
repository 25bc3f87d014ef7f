/*
 * The read, write and close calls run against one end of a socket pair while the test plays the
 * device on the other end. The hidraw opener is then tried on paths that lead to no hidraw node,
 * and last the installed opener is swapped and restored. Results are 0, an errno value or
 * kWaitTimeout, and the byte count comes back separately through a pointer.
 */
#include "platform/hid_report_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hid_interface_path.h"
#include "platform/hidraw_device_opener.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both ends of a SOCK_SEQPACKET pair: `host` for the calls under test, `device` for the test.
class ReportPair : public ::testing::Test {
  protected:
    void SetUp() override {
        int ends[2];
        // SOCK_SEQPACKET keeps message boundaries, so each send arrives as one report of its own
        // length. A stream socket could merge or split them.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        host = ends[0];
        device = ends[1];
    }
    void TearDown() override {
        // A test that closes an end itself sets it to -1, so that a number the system may have
        // given out again is not closed here.
        if (host >= 0) ::close(host);
        if (device >= 0) ::close(device);
    }
    int host = -1;
    int device = -1;
};

// A message of exactly 64 bytes is taken as a report without an ID: it gets a 0 in front and
// counts as 65. Other lengths are passed on unchanged, up to the 65 bytes a report can hold.
TEST_F(ReportPair, InputReportsAreCopiedAsReadExceptTheUnnumberedOnes) {
    struct Case {
        const char* what;
        Bytes wire;
        std::uint32_t moved;
        Bytes report;  // the first `moved` bytes of the caller's buffer
    };
    Bytes body(64);
    // The body runs from 0x40 to 0x7F, so it holds no zero that could pass for the ID, and a shift
    // by one byte would show.
    for (int i = 0; i < 64; ++i) body[i] = static_cast<std::uint8_t>(0x40 + i);
    Bytes numbered(kReportSize, 0);
    std::copy(body.begin(), body.end(), numbered.begin() + 1);
    Bytes idOne = numbered;
    idOne[0] = 1;
    const Case cases[] = {
        {"64 bytes: the ID is put back in front", body, 65, numbered},
        {"65 bytes", idOne, 65, idOne},
        {"10 bytes", Bytes(body.begin(), body.begin() + 10), 10,
         Bytes(body.begin(), body.begin() + 10)},
        {"63 bytes", Bytes(body.begin(), body.begin() + 63), 63,
         Bytes(body.begin(), body.begin() + 63)},
        {"longer than a report: cut to 65", Bytes(80, 0x11), 65, Bytes(65, 0x11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::send(device, c.wire.data(), c.wire.size(), 0),
                  static_cast<ssize_t>(c.wire.size()));
        // One byte more than a report: the last one must keep its 0xEE even when 80 bytes arrive.
        std::uint8_t report[kReportSize + 1];
        std::fill(std::begin(report), std::end(report), 0xEE);
        std::uint32_t moved = 0;
        EXPECT_EQ(ReadReportFrom(host, report, 1000, &moved), 0);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(Bytes(report, report + moved), c.report);
        EXPECT_EQ(report[kReportSize], 0xEE) << "written past the report";
    }
}

TEST_F(ReportPair, WriteMovesOneWholeReport) {
    Bytes report(kReportSize);
    for (std::size_t i = 0; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i);
    std::uint32_t moved = 0;
    EXPECT_EQ(WriteReportTo(host, report.data(), 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
    // Larger than a report, so that a write of too many bytes would show in the received length.
    std::uint8_t got[100];
    ASSERT_EQ(::recv(device, got, sizeof got, 0), static_cast<ssize_t>(kReportSize));
    EXPECT_EQ(Bytes(got, got + kReportSize), report);
}

TEST_F(ReportPair, ADeviceThatTakesNothingTimesTheWriteOut) {
    const Bytes report(kReportSize, 0x5A);
    // Fills the socket's queue until a send would block, which makes the next write wait. The
    // count tells how many reports to drain afterwards.
    int queued = 0;
    while (::send(host, report.data(), report.size(), MSG_DONTWAIT) > 0) ++queued;
    ASSERT_EQ(errno, EAGAIN);
    // Starts at 7 to show that the call itself sets the count to 0 when it times out.
    std::uint32_t moved = 7;
    EXPECT_EQ(WriteReportTo(host, report.data(), 20, &moved), kWaitTimeout);
    EXPECT_EQ(moved, 0u);

    std::uint8_t got[100];
    // Once the queue is drained, the same write goes through on the same handle, so a time-out
    // does not spoil it.
    for (int i = 0; i < queued; ++i) ASSERT_EQ(::recv(device, got, sizeof got, 0), 65);
    EXPECT_EQ(WriteReportTo(host, report.data(), 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
}

TEST_F(ReportPair, NothingArrivingIsATimeOut) {
    std::uint8_t report[kReportSize] = {};
    std::uint32_t moved = 7;
    EXPECT_EQ(ReadReportFrom(host, report, 20, &moved), kWaitTimeout);
    EXPECT_EQ(moved, 0u);
}

TEST_F(ReportPair, AGoneDeviceIsAnError) {
    ::close(device);
    device = -1;
    std::uint8_t report[kReportSize] = {};
    std::uint32_t moved = 0;
    // A closed peer gives ENODEV in both directions, while a handle the caller has already closed
    // gives EBADF. The two must stay distinct.
    EXPECT_EQ(ReadReportFrom(host, report, 1000, &moved), ENODEV);
    EXPECT_EQ(WriteReportTo(host, report, 1000, &moved), ENODEV);
    EXPECT_EQ(CloseReportDevice(host), 0);
    EXPECT_EQ(ReadReportFrom(host, report, 1000, &moved), EBADF);
    EXPECT_EQ(CloseReportDevice(host), EBADF);
    // The handle was closed above, so TearDown must not close it again.
    host = -1;
}

TEST_F(ReportPair, AReportSentBeforeTheDeviceWentIsStillRead) {
    const Bytes body(64, 0x21);
    ASSERT_EQ(::send(device, body.data(), body.size(), 0), 64);
    ::close(device);
    device = -1;
    std::uint8_t report[kReportSize] = {};
    std::uint32_t moved = 0;
    // The queued report comes first, its 64 bytes counted as 65 with the ID. The loss of the
    // device shows only on the next read.
    EXPECT_EQ(ReadReportFrom(host, report, 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
    EXPECT_EQ(ReadReportFrom(host, report, 1000, &moved), ENODEV);
}

class HidrawOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvik-hidraw-test-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The files go first, because rmdir removes only an empty directory.
        for (const std::string& f : files) ::unlink(f.c_str());
        ::rmdir(dir.c_str());
    }
    std::string make(const std::string& name, bool fifo) {
        const std::string path = dir + "/" + name;
        if (fifo) {
            // EXPECT is used here because the fatal ASSERT macros need a function that returns
            // void.
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            EXPECT_GE(fd, 0);
            ::close(fd);
        }
        files.push_back(path);
        return path;
    }
    std::string dir;
    std::vector<std::string> files;
};

TEST_F(HidrawOpenerTest, OpensOnlyHidrawNodes) {
    struct Case {
        const char* what;
        std::string path;
        std::int32_t result;
        // Takes the value of result unless a case gives its own, so it has to be declared after
        // result. The FIFO needs that: a non-blocking open for writing fails with ENXIO when
        // nobody reads, while one for reading succeeds and the node is then refused with ENODEV.
        std::int32_t writeResult = result;  // where opening for writing fails differently
    };
    const std::string missing = dir + "/hidraw9";
    const std::string lowerCase = [&] {
        std::string p = MakeHidInterfacePath(missing, 0x0E3A, 0xB370);
        for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return p;
    }();
    const Case cases[] = {
        {"empty path", "", ENOENT},
        {"not an interface path", "/dev/null", ENOENT},
        {"no node behind the path", MakeHidInterfacePath(missing, 0x0E3A, 0xB370), ENOENT},
        {"no node behind the lower-case path", lowerCase, ENOENT},
        {"a regular file", MakeHidInterfacePath(make("file", false), 0x0E3A, 0xB370), ENODEV},
        // Neither direction waits for the other side of the FIFO.
        {"a FIFO", MakeHidInterfacePath(make("fifo", true), 0x0E3A, 0xB370), ENODEV, ENXIO},
        {"a character device that is no hidraw node",
         MakeHidInterfacePath("/dev/null", 0x0E3A, 0xB370), ENODEV},
    };
    HidrawDeviceOpener opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ReportDirection direction : {ReportDirection::Write, ReportDirection::Read}) {
            // Any value but kNoReportHandle would do: a failed open must overwrite it.
            ReportHandle handle = 5;
            EXPECT_EQ(opener.open(c.path, direction, &handle),
                      direction == ReportDirection::Write ? c.writeResult : c.result);
            EXPECT_EQ(handle, kNoReportHandle);
        }
    }
}

TEST(ReportDeviceOpenerTest, HidrawIsTheDefaultAndAnInstalledOneReplacesIt) {
    struct Fixed : ReportDeviceOpener {
        std::int32_t open(const std::string&, ReportDirection, ReportHandle* handle) override {
            *handle = kNoReportHandle;
            // Differs from the ENOENT that the default opener gives for an empty path, so the
            // result tells which opener answered.
            return EACCES;
        }
    } fixed;
    ReportHandle handle = kNoReportHandle;
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle), ENOENT);
    InstallReportDeviceOpener(&fixed);
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle), EACCES);
    // Null brings the default back. It also has to happen before the local opener goes out of
    // scope, since its address was installed.
    InstallReportDeviceOpener(nullptr);
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle), ENOENT);
}

}  // namespace
}  // namespace tarvik
