/*
 * Checks report reads and writes over a local socket pair, the hidraw opener over temporary files
 * and /dev/null, and the judgement of a node over literal descriptors, so no HID hardware is
 * needed. The calls give back 0 or an error number, with kWaitTimeout for a limit that ran out,
 * and the byte count arrives through a pointer. One send on the `device` end stands for one report
 * on the `host` end. Tests and TearDown share the two descriptors, so a test that closes one also
 * sets it to -1.
 */
#include "platform/hid_report_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hid_interface_path.h"
#include "platform/linux/hidraw_device_opener.h"
#include "platform/message_numbers.h"
#include "support/temp_folder.h"

namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both ends of a SOCK_SEQPACKET pair: `host` for the calls under test, `device` for the test.
class ReportPair : public ::testing::Test {
  protected:
    void SetUp() override {
        int ends[2];
        // Sequenced packets keep message boundaries: a receive call takes one report, and what
        // does not fit its buffer is dropped. On a stream socket two reports could run together,
        // and the rest of an over-long one would turn up in the next read.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        host = ends[0];
        device = ends[1];
    }
    void TearDown() override {
        // A negative value marks an end that is already closed. Closing its old number again could
        // hit a descriptor opened in the meantime.
        if (host >= 0) ::close(host);
        if (device >= 0) ::close(device);
    }
    // Both stay -1 when socketpair() fails, so TearDown, which runs even then, closes nothing.
    int host = -1;
    int device = -1;
};

// A device without numbered reports sends no ID, whatever the length of its report: the 0 is put
// in front of everything that arrives, and a report longer than 64 bytes shows as 66. A numbered
// device's reports are taken as they arrive, cut to 65 bytes.
TEST_F(ReportPair, InputReportsAsTheirNumberingHasThem) {
    struct Case {
        const char* what;
        ReportNumbering numbering;
        Bytes wire;
        // The count also tells of a report that was too long: for an unnumbered device it can be
        // 66, one more than the buffer's 65 bytes.
        std::uint32_t moved;
        Bytes report;  // the first min(moved, 65) bytes of the caller's buffer
    };
    // 64 different values, 0x40 to 0x7F, so a report shifted by one byte cannot compare equal.
    Bytes body(64);
    for (int i = 0; i < 64; ++i) body[i] = static_cast<std::uint8_t>(0x40 + i);
    // What the caller must find after `body` came from an unnumbered device: a 0 at index 0, then
    // the 64 bytes, 65 in all.
    Bytes numbered(kReportSize, 0);
    std::copy(body.begin(), body.end(), numbered.begin() + 1);
    // With 1 in front the same 65 bytes serve both kinds: a numbered device's first byte is its
    // report ID and stays at index 0, while an unnumbered device's is plain data and moves to
    // index 1.
    Bytes idOne = numbered;
    idOne[0] = 1;
    // Takes its argument by value, so the insertion leaves the caller's bytes as they were.
    const auto withZero = [](Bytes bytes) {
        bytes.insert(bytes.begin(), 0);
        return bytes;
    };
    constexpr auto kUnnumbered = ReportNumbering::Unnumbered;
    constexpr auto kNumbered = ReportNumbering::Numbered;
    // Unnumbered: 10 bytes count as 11 with the 0 in front; 65 bytes count as 66, and the buffer
    // holds the 0 and the first 64 of them; 80 bytes also count as 66, not 81. Numbered: 10 bytes
    // stay 10, without padding, and 80 are cut to 65 with no sign of the cut in the count.
    const Case cases[] = {
        {"unnumbered, 64 bytes", kUnnumbered, body, 65, numbered},
        {"unnumbered, 10 bytes", kUnnumbered, Bytes(body.begin(), body.begin() + 10), 11,
         withZero(Bytes(body.begin(), body.begin() + 10))},
        {"unnumbered, 65 bytes", kUnnumbered, idOne, 66,
         withZero(Bytes(idOne.begin(), idOne.end() - 1))},
        {"unnumbered, 80 bytes", kUnnumbered, Bytes(80, 0x11), 66, withZero(Bytes(64, 0x11))},
        {"numbered, 65 bytes", kNumbered, idOne, 65, idOne},
        {"numbered, 10 bytes", kNumbered, Bytes(body.begin(), body.begin() + 10), 10,
         Bytes(body.begin(), body.begin() + 10)},
        {"numbered, 80 bytes", kNumbered, Bytes(80, 0x11), 65, Bytes(65, 0x11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::send(device, c.wire.data(), c.wire.size(), 0),
                  static_cast<ssize_t>(c.wire.size()));
        // One byte longer than a report. The last byte is a guard that must still be 0xEE after
        // the read, which matters most for the cases of 65 and 80 bytes.
        std::uint8_t report[kReportSize + 1];
        std::fill(std::begin(report), std::end(report), 0xEE);
        std::uint32_t moved = 0;
        EXPECT_EQ(ReadReportFrom(host, c.numbering, report, 1000, &moved), 0);
        EXPECT_EQ(moved, c.moved);
        // The count may be 66 though the report ends at 65, so the comparison stops at
        // kReportSize. Without that limit the guard byte would be taken in and the lengths would
        // differ.
        EXPECT_EQ(Bytes(report, report + std::min<std::size_t>(moved, kReportSize)), c.report);
        EXPECT_EQ(report[kReportSize], 0xEE) << "written past the report";
    }
}

TEST_F(ReportPair, WriteMovesOneWholeReport) {
    Bytes report(kReportSize);
    for (std::size_t i = 0; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i);
    std::uint32_t moved = 0;
    EXPECT_EQ(WriteReportTo(host, report.data(), 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
    // Larger than a report, so surplus bytes would show in the count from recv() instead of being
    // cut off unseen.
    std::uint8_t got[100];
    ASSERT_EQ(::recv(device, got, sizeof got, 0), static_cast<ssize_t>(kReportSize));
    EXPECT_EQ(Bytes(got, got + kReportSize), report);
}

// Fills the socket's queue until the kernel refuses more, which leaves the write nothing to do but
// wait. Emptying the queue afterwards shows that a timed-out write leaves the descriptor usable.
TEST_F(ReportPair, ADeviceThatTakesNothingTimesTheWriteOut) {
    const Bytes report(kReportSize, 0x5A);
    int queued = 0;
    while (::send(host, report.data(), report.size(), MSG_DONTWAIT) > 0) ++queued;
    // Makes sure that the loop ended on a full queue and not on some other error; otherwise the
    // timeout below would prove nothing.
    ASSERT_EQ(errno, EAGAIN);
    // Starts at 7 so that the 0 checked below must have been written by the call.
    std::uint32_t moved = 7;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WriteReportTo(host, report.data(), 20, &moved), kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(moved, 0u);

    std::uint8_t got[100];
    // recv() blocks here, so the loop takes exactly as many reports as were queued. One more would
    // wait for ever.
    for (int i = 0; i < queued; ++i) ASSERT_EQ(::recv(device, got, sizeof got, 0), 65);
    EXPECT_EQ(WriteReportTo(host, report.data(), 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
}

TEST_F(ReportPair, NothingArrivingIsATimeOut) {
    std::uint8_t report[kReportSize] = {};
    // The limit is never cut short, however little of a millisecond is left of it.
    for (const int limit : {1, 2, 5, 20}) {
        SCOPED_TRACE(limit);
        std::uint32_t moved = 7;
        // Taken before the call, so the measured time covers the whole wait. The steady clock does
        // not jump when the system time is set.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadReportFrom(host, ReportNumbering::Unnumbered, report, limit, &moved),
                  kWaitTimeout);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(limit));
        EXPECT_EQ(moved, 0u);
    }
}

TEST_F(ReportPair, AGoneDeviceIsAnError) {
    ::close(device);
    // Keeps TearDown from closing the same number a second time.
    device = -1;
    std::uint8_t report[kReportSize] = {};
    std::uint32_t moved = 0;
    // The limit of 1000 ms is not what ends this call: a gone peer must be told apart from a
    // silent one, which gives kWaitTimeout.
    EXPECT_EQ(ReadReportFrom(host, ReportNumbering::Unnumbered, report, 1000, &moved), ENODEV);
    EXPECT_EQ(WriteReportTo(host, report, 1000, &moved), ENODEV);
    // `host` keeps its number after the close, so the next two calls meet a descriptor that is no
    // longer open. Nothing may be opened between them, because the kernel could hand out the same
    // number again.
    EXPECT_EQ(CloseReportDevice(host), 0);
    EXPECT_EQ(ReadReportFrom(host, ReportNumbering::Unnumbered, report, 1000, &moved), EBADF);
    EXPECT_EQ(CloseReportDevice(host), EBADF);
    host = -1;
}

// The socket still delivers what was queued before its peer closed. The first read therefore gets
// the report, 64 bytes and the leading 0 making 65, and the loss of the device shows in the second
// read.
TEST_F(ReportPair, AReportSentBeforeTheDeviceWentIsStillRead) {
    const Bytes body(64, 0x21);
    ASSERT_EQ(::send(device, body.data(), body.size(), 0), 64);
    ::close(device);
    device = -1;
    std::uint8_t report[kReportSize] = {};
    std::uint32_t moved = 0;
    EXPECT_EQ(ReadReportFrom(host, ReportNumbering::Unnumbered, report, 1000, &moved), 0);
    EXPECT_EQ(moved, kReportSize);
    EXPECT_EQ(ReadReportFrom(host, ReportNumbering::Unnumbered, report, 1000, &moved), ENODEV);
}

class HidrawOpenerTest : public ::testing::Test {
  protected:
    // Creates an empty file or a FIFO in the test's folder and gives back its full path. It uses
    // EXPECT and not ASSERT because GoogleTest's fatal assertions need a function that returns
    // void.
    std::string make(const std::string& name, bool fifo) {
        const std::string path = dir + "/" + name;
        if (fifo) {
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            EXPECT_GE(fd, 0);
            ::close(fd);
        }
        return path;
    }
    testing::TempFolder temp{"tarvik-hidraw-test"};
    // Must be declared after `temp`: members are initialised in order of declaration, and this one
    // reads the folder's path.
    std::string dir = temp.path().string();
};

TEST_F(HidrawOpenerTest, OpensOnlyHidrawNodes) {
    struct Case {
        const char* what;
        std::string path;
        std::int32_t result;
        // Takes the value of `result` unless a case names its own. The FIFO does: a non-blocking
        // open for writing fails with ENXIO while nobody reads, whereas one for reading succeeds
        // at once, so the node is turned down later, with ENODEV.
        std::int32_t writeResult = result;  // where opening for writing fails differently
    };
    const std::string missing = dir + "/hidraw9";
    const std::string lowerCase = [&] {
        std::string p = MakeHidInterfacePath(missing, 0x0E3A, 0xB370);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a plain char can hold.
        for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return p;
    }();
    // ENOENT stands for a path that leads to no node, ENODEV for something that exists but is no
    // hidraw node. The file and the FIFO are created while this table is built, before the opener
    // runs.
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
            // Starts as a plausible handle, so the check below shows that a failed open() resets
            // it and does not leave an old value for the caller to use.
            ReportHandle handle = 5;
            ReportNumbering numbering = ReportNumbering::Unnumbered;
            EXPECT_EQ(opener.open(c.path, direction, &handle, &numbering),
                      direction == ReportDirection::Write ? c.writeResult : c.result);
            EXPECT_EQ(handle, kNoReportHandle);
        }
    }
}

// The error number tells which opener answered: the hidraw one gives ENOENT for an empty path,
// `Fixed` gives EACCES for whatever it is asked.
TEST(ReportDeviceOpenerTest, HidrawIsTheDefaultAndAnInstalledOneReplacesIt) {
    struct Fixed : ReportDeviceOpener {
        std::int32_t open(const std::string&, ReportDirection, ReportHandle* handle,
                          ReportNumbering*) override {
            *handle = kNoReportHandle;
            return EACCES;
        }
    } fixed;
    ReportHandle handle = kNoReportHandle;
    ReportNumbering numbering;
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle, &numbering), ENOENT);
    InstallReportDeviceOpener(&fixed);
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle, &numbering), EACCES);
    // Puts the default back. This has to happen before `fixed` goes out of scope, or the installed
    // pointer would outlive its object and reach later tests.
    InstallReportDeviceOpener(nullptr);
    EXPECT_EQ(CurrentReportDeviceOpener().open("", ReportDirection::Read, &handle, &numbering), ENOENT);
}

// What a hidraw node must answer before the link writes to it: the interface path's identity (a
// node number can pass to another device before the removal arrives), and a descriptor that
// declares the link's 64-byte vendor reports, numbered or not.
TEST(HidrawNodeJudgementTest, OnlyTheAdaptersCommandInterfaceIsTaken) {
    const Bytes adapter = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                           0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01,
                           0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};
    Bytes numbered = adapter;
    // Goes in after the first seven bytes and moves the rest back by two, so 27 bytes become 29.
    numbered.insert(numbered.begin() + 7, {0x85, 0x03});  // Report ID 3 in the collection
    const Bytes keyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0,
                            0x29, 0xE7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,
                            0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0xC0};
    const HidInterfaceIdentity tarvik{0x0E3A, 0xB370};
    struct Case {
        const char* what;
        std::uint16_t vendor;
        std::uint16_t product;
        Bytes descriptor;
        std::int32_t result;
        ReportNumbering numbering = ReportNumbering::Unnumbered;
    };
    // Identity and descriptor must both fit: product 0xB371 is refused in spite of the right
    // descriptor, and the keyboard's descriptor in spite of the right identity. The damaged one
    // lacks just its last byte.
    const Case cases[] = {
        {"the adapter", 0x0E3A, 0xB370, adapter, 0},
        {"the adapter with numbered reports", 0x0E3A, 0xB370, numbered, 0,
         ReportNumbering::Numbered},
        {"another device on the node", 0x046D, 0xC31C, adapter, ENODEV},
        {"another product of the vendor", 0x0E3A, 0xB371, adapter, ENODEV},
        {"the adapter's keyboard function", 0x0E3A, 0xB370, keyboard, ENODEV},
        {"a damaged descriptor", 0x0E3A, 0xB370, Bytes(adapter.begin(), adapter.end() - 1), ENODEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of what is expected, so the check below cannot pass unless the
        // call has set it. For a refused node the value is not looked at.
        ReportNumbering numbering = c.numbering == ReportNumbering::Numbered
                                        ? ReportNumbering::Unnumbered
                                        : ReportNumbering::Numbered;
        EXPECT_EQ(JudgeHidrawNode(tarvik, c.vendor, c.product, c.descriptor, &numbering), c.result);
        if (c.result == 0) {
            EXPECT_EQ(numbering, c.numbering);
        }
    }
}

}  // namespace
}  // namespace tarvik
