/*
 * Tests the adapter commands that read, write and erase flash and query the adapter, by running
 * them against a ScriptedPeer whose handler computes an answer from each request. openOn installs
 * the peer as the device opener and opens the device; a command then sends its reports, and the
 * test checks its result, the link error text and the requests the peer collected. GoodAnswer is
 * the correct behaviour, and the failure tests spoil its answers or their delivery. The device and
 * the link error text are shared state, so the fixture sets the text before each test, and loops
 * that build a peer per case close the device before that peer is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "link/link_results.h"
#include "link/report_channel.h"
#include "link/report_frame.h"
#include "platform/os_errors.h"
#include "platform/window_messages.h"
#include "scripted_peer.h"
#include "support/error_texts.h"

namespace tarvik {
namespace {

using test::Bytes;
using test::ScriptedPeer;

// Offsets count the report ID at byte 0: the code is at 1, the address at 5, the length at 9 and
// the payload starts at 13.
std::uint32_t Field(const Bytes& report, std::size_t offset) {
    return GetU32(report.data(), offset);
}

// Seven is odd, so any 256 consecutive addresses give 256 different bytes and a chunk stored at
// the wrong place shows up. Address 52 gives 52 * 7 + 3 = 367, kept as 111.
std::uint8_t PatternByte(std::uint32_t address) {
    return static_cast<std::uint8_t>(address * 7 + 3);
}

// A well-behaved adapter, as a 65-byte answer with report ID 0. Reads return PatternByte of each
// address; writes are echoed; the run status is 5, 6, 7, 8; the enumeration data size 0x1234.
Bytes GoodAnswer(const Bytes& request) {
    Bytes a(kReportSize, 0);
    const std::uint32_t code = Field(request, 1);
    const std::uint32_t address = Field(request, 5);
    const std::uint32_t length = Field(request, 9);
    auto header = [&](std::uint32_t answerCode, std::uint32_t addr, std::uint32_t len) {
        PutU32(a.data(), 1, answerCode);
        PutU32(a.data(), 5, addr);
        PutU32(a.data(), 9, len);
    };
    // An erase (0x55) is answered with 0x59 ('Y'), reads and writes with 0x58 ('X'), while 0x5D
    // and 0x5F come back with their own code. An unknown code gets a report of zeros.
    switch (code) {
        case 0x55:
            header(0x59, address, length);
            break;
        case 0x56:
        case 0x5E:
            header(0x58, address, length);
            // The limit of 52 is what fits behind the 13 header bytes of a 65-byte report, so a
            // larger requested length cannot run past the answer.
            for (std::uint32_t i = 0; i < length && i < 52; ++i)
                a[13 + i] = PatternByte(address + i);
            break;
        case 0x57:
            header(0x58, address, length);
            std::memcpy(a.data() + 13, request.data() + 13, std::min<std::uint32_t>(length, 52));
            break;
        case 0x5D:
            header(0x5D, 0, 4);
            a[13] = 5, a[14] = 6, a[15] = 7, a[16] = 8;
            break;
        case 0x5F:
            header(0x5F, 0, 2);
            a[13] = 0x34, a[14] = 0x12;
            break;
        default:
            break;
    }
    return a;
}

Bytes GoodDevice(const Bytes& request) {
    return test::Unnumbered(GoodAnswer(request));
}

// Keeps messages in order of arrival, so a test can check their sequence as well as their number.
class Recorder : public WindowMessageReceiver {
  public:
    void receiveMessage(const Message& m) override { received.push_back(m); }
    std::vector<Message> received;
};

// Commands run on the test thread, which acts as the link worker, against a scripted device.
class ProtocolTest : public ::testing::Test {
  protected:
    // The known text lets a test tell a command that left the error text alone from one that wrote
    // its own line.
    void SetUp() override { SetLinkErrorText("before"); }
    void TearDown() override {
        CloseDevice();
        InstallReportDeviceOpener(nullptr);
    }

    // The opener has to be in place before OpenDevice runs. ASSERT_EQ works only in a function
    // returning void, and a failure leaves this helper, not the calling test.
    void openOn(ScriptedPeer& peer) {
        InstallReportDeviceOpener(&peer);
        SetAdapterDevicePath("scripted");
        ASSERT_EQ(OpenDevice(), 0);
    }
};

// Gives every command the same call shape, so one table of cases can drive them all.
struct Command {
    const char* name;
    std::function<std::int32_t()> run;
};

// Has to hold the 64 bytes that both read entries below ask for.
std::uint8_t gBlock[64];
std::uint8_t gSource[200];

// The cases below refer to entries by index, so the order matters. Entries 0 to 2 move 64 bytes,
// which takes two requests (52 + 12) when all goes well; the others need one.
const Command kCommands[] = {
    {"ReadFlash", [] { return ReadFlash(gBlock, 0x56, 0x0801FFC0, 64); }},
    {"ReadEnumData", [] { return ReadFlash(gBlock, 0x5E, 0, 64); }},
    {"WriteFlash", [] { return WriteFlash(0, gSource, 0x0800C000, 64); }},
    {"GetSysRunStatus", [] { return GetSysRunStatus(); }},
    {"EraseFlash",
     [] {
         const std::uint8_t params[] = {3, 4};
         return EraseFlash(params, 2);
     }},
    {"ReadEnumDataSize",
     [] {
         std::uint32_t size = 0;
         return ReadEnumDataSize(&size);
     }},
};

TEST_F(ProtocolTest, ChunksCarryTheirAddressesAndLengths) {
    using Chunk = std::pair<std::uint32_t, std::uint32_t>;
    struct Case {
        const char* what;
        std::uint32_t code;
        std::uint32_t address;
        std::uint32_t length;
        std::vector<Chunk> chunks;
    };
    // Each chunk carries at most 52 (0x34) bytes, and the next address advances by that amount: 64
    // bytes from 0x0801FFC0 become 52 there and 12 at 0x0801FFF4. A length of zero succeeds
    // without any request.
    const Case cases[] = {
        {"config block", 0x56, 0x0801FFC0, 64, {{0x0801FFC0, 52}, {0x0801FFF4, 12}}},
        {"enumeration data", 0x5E, 0, 100, {{0, 52}, {52, 48}}},
        {"52 bytes", 0x56, 0x08000000, 52, {{0x08000000, 52}}},
        {"53 bytes", 0x56, 0x08000000, 53, {{0x08000000, 52}, {0x08000034, 1}}},
        {"nothing", 0x56, 0x08000000, 0, {}},
        {"write 52 bytes", 0x57, 0x0800C000, 52, {{0x0800C000, 52}}},
        {"write 53 bytes", 0x57, 0x0800C000, 53, {{0x0800C000, 52}, {0x0800C034, 1}}},
        {"write nothing", 0x57, 0x0800C000, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(GoodDevice);
        openOn(peer);
        // The extra byte is a guard that must still be 0xCC afterwards. It also keeps the vector
        // from being empty when the length is 0.
        std::vector<std::uint8_t> data(c.length + 1, 0xCC);
        for (std::uint32_t i = 0; i < c.length; ++i) data[i] = static_cast<std::uint8_t>(i ^ 0x5A);
        const std::int32_t r = c.code == 0x57 ? WriteFlash(0, data.data(), c.address, c.length)
                                              : ReadFlash(data.data(), c.code, c.address, c.length);
        EXPECT_EQ(r, 0);
        const std::vector<Bytes> requests = peer.requests();
        // Must stop the test on a mismatch, because the loop indexes the expected chunks by
        // request number.
        ASSERT_EQ(requests.size(), c.chunks.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].size(), kReportSize);
            EXPECT_EQ(requests[i][0], 0);
            EXPECT_EQ(Field(requests[i], 1), c.code);
            EXPECT_EQ(Chunk(Field(requests[i], 5), Field(requests[i], 9)), c.chunks[i]);
        }
        if (c.code != 0x57) {
            for (std::uint32_t i = 0; i < c.length; ++i) {
                ASSERT_EQ(data[i], PatternByte(c.address + i)) << i;
            }
        }
        EXPECT_EQ(data[c.length], 0xCC) << "written past the destination";
        // The peer lives only for this iteration, so the device is closed while the peer still
        // exists.
        CloseDevice();
    }
    EXPECT_EQ(GetLinkErrorText(), "before");
}

TEST_F(ProtocolTest, WholeFirmwareWriteSendsEveryByteAndPostsEachPercentOnce) {
    QueuedWindowMessageRouter router;
    InstallWindowMessageRouter(&router);
    Recorder recorder;
    const WindowHandle window = RegisterWindow(&recorder);

    std::vector<std::uint8_t> image(0x14000);
    // The i / 256 term makes neighbouring 256-byte blocks differ. With i * 31 alone bytes 0 and
    // 256 would both be 0; here byte 256 is 1, so swapped or repeated blocks are noticed.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    ScriptedPeer peer(GoodDevice);
    openOn(peer);
    EXPECT_EQ(WriteFlash(window, image.data(), 0x0800C000, 0x14000), 0);
    // Delivers the posted messages while the window is still registered and the router installed;
    // the recorder is checked further down.
    router.dispatchPending();
    UnregisterWindow(window);
    InstallWindowMessageRouter(nullptr);

    const std::vector<Bytes> requests = peer.requests();
    // 0x14000 is 81920 bytes: 1575 full chunks carry 81900 and a last one carries the remaining
    // 20.
    ASSERT_EQ(requests.size(), 1576u);
    std::vector<std::uint8_t> sent;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::uint32_t length = Field(requests[i], 9);
        ASSERT_EQ(length, i + 1 < requests.size() ? 52u : 20u) << i;
        // The bytes gathered so far give the expected offset, so a gap or an overlap between
        // chunks fails here.
        ASSERT_EQ(Field(requests[i], 5), 0x0800C000 + sent.size()) << i;
        sent.insert(sent.end(), requests[i].begin() + 13, requests[i].begin() + 13 + length);
    }
    EXPECT_EQ(sent, image);

    // With 1576 chunks about sixteen fall within each percent, so a message per chunk would give
    // far too many. The values run from 1 to 100, with none for 0.
    ASSERT_EQ(recorder.received.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(recorder.received[i].number, WM_UPGRADE_PROGRESS);
        EXPECT_EQ(recorder.received[i].wParam, i + 1);
        EXPECT_EQ(recorder.received[i].lParam, 0);
    }
}

TEST_F(ProtocolTest, ShortLastChunkKeepsThePreviousChunksTail) {
    std::uint8_t source[60];
    // Every byte is distinct and nonzero, so leftovers can be told from zero padding and traced to
    // their source index.
    for (int i = 0; i < 60; ++i) source[i] = static_cast<std::uint8_t>(0x80 + i);
    ScriptedPeer peer(GoodDevice);
    openOn(peer);
    ASSERT_EQ(WriteFlash(0, source, 0x0800C000, 60), 0);
    const std::vector<Bytes> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Bytes(requests[1].begin() + 13, requests[1].begin() + 21),
              Bytes(source + 52, source + 60));
    // Payload byte k sits at report offset 13 + k. The second chunk fills offsets 13 to 20 with
    // source bytes 52 to 59, and offsets 21 to 64 still hold bytes 8 to 51 of the first chunk.
    EXPECT_EQ(Bytes(requests[1].begin() + 21, requests[1].end()), Bytes(source + 8, source + 52));
}

// Answers that arrive but do not match: what each command accepts and what it refuses.
TEST_F(ProtocolTest, ResponsesAreVerifiedFieldByField) {
    struct Case {
        const char* what;
        int command;  // index into kCommands
        // Edits a correct answer while the report ID is still at byte 0, so the indices match the
        // offsets used by GoodAnswer.
        std::function<void(Bytes&)> change;
        std::int32_t result;
        const char* text;  // nullptr: the text stays as it was
    };
    // All four code bytes count: setting byte 2 turns 0x5D into 0x15D, which is refused. The run
    // status ignores the address but not the length, and the erase ignores both. For a write,
    // Verify1 reports a differing payload and Verify2 a differing header. The first number in the
    // read and write lines is the request code in decimal, so 86 is 0x56.
    const Case cases[] = {
        {"run status with an address", 3, [](Bytes& a) { a[5] = 9; }, 0, nullptr},
        {"run status of length 3", 3, [](Bytes& a) { a[9] = 3; }, kVerifyFailed,
         "GetSysRunStatus:Verify(-2)"},
        {"run status code 0x15D", 3, [](Bytes& a) { a[2] = 1; }, kVerifyFailed,
         "GetSysRunStatus:Verify(-2)"},
        {"erase Y with any address and length", 4,
         [](Bytes& a) { a[5] = 1, a[9] = 0xFF, a[12] = 7; }, 0, nullptr},
        {"erase answered X", 4, [](Bytes& a) { a[1] = 0x58; }, kEraseAnswerWrong,
         "Erase Flash:Verify(-1)"},
        {"erase Y with byte 2 set", 4, [](Bytes& a) { a[2] = 1; }, kEraseAnswerWrong,
         "Erase Flash:Verify(-1)"},
        {"read X with byte 2 set", 0, [](Bytes& a) { a[2] = 1; }, kVerifyFailed,
         "ReadFlash:Verify(86,-2)"},
        {"read X with byte 4 set", 0, [](Bytes& a) { a[4] = 0x80; }, kVerifyFailed,
         "ReadFlash:Verify(86,-2)"},
        {"read with another address", 0, [](Bytes& a) { a[6] ^= 1; }, kVerifyFailed,
         "ReadFlash:Verify(86,-2)"},
        {"enumeration data of another length", 1, [](Bytes& a) { a[9] = 51; }, kVerifyFailed,
         "ReadFlash:Verify(94,-2)"},
        {"enumeration data answered with 0x5E", 1, [](Bytes& a) { a[1] = 0x5E; }, kVerifyFailed,
         "ReadFlash:Verify(94,-2)"},
        {"write echo differs in one byte", 2, [](Bytes& a) { a[40] ^= 0x10; }, kVerifyFailed,
         "WriteFlash:Verify1(87,-2)"},
        {"write echo of another address", 2, [](Bytes& a) { a[5] ^= 4; }, kVerifyFailed,
         "WriteFlash:Verify2(87,-2)"},
        {"write echo of another length", 2, [](Bytes& a) { a[9] = 0; }, kVerifyFailed,
         "WriteFlash:Verify2(87,-2)"},
        {"size from address 1", 5, [](Bytes& a) { a[5] = 1; }, kVerifyFailed,
         "ReadEnumDataSize:Verify(-2)"},
        {"size of length 3", 5, [](Bytes& a) { a[9] = 3; }, kVerifyFailed,
         "ReadEnumDataSize:Verify(-2)"},
        {"size answered X", 5, [](Bytes& a) { a[1] = 0x58; }, kVerifyFailed,
         "ReadEnumDataSize:Verify(-2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier failing case has replaced the text, so it is set again for each case.
        SetLinkErrorText("before");
        ScriptedPeer peer([&](const Bytes& request) {
            Bytes a = GoodAnswer(request);
            c.change(a);
            return test::Unnumbered(a);
        });
        openOn(peer);
        EXPECT_EQ(kCommands[c.command].run(), c.result);
        EXPECT_EQ(GetLinkErrorText(), c.text ? c.text : "before");
        // The 64-byte reads and writes would send a second request if they went on after the bad
        // answer.
        EXPECT_EQ(peer.requests().size(), 1u) << "a failing command stops at once";
        CloseDevice();
    }
}

TEST_F(ProtocolTest, ValuesDeliveredFromTheAnswer) {
    ScriptedPeer peer([](const Bytes& request) {
        Bytes a = GoodAnswer(request);
        if (Field(request, 1) == 0x5F) a[13] = 0xFF, a[14] = 0xFF;
        return test::Unnumbered(a);
    });
    openOn(peer);
    // RunStatus outlives a single test, so values left by an earlier run could otherwise satisfy
    // the check.
    std::memset(RunStatus, 0, sizeof RunStatus);
    ASSERT_EQ(GetSysRunStatus(), 0);
    EXPECT_EQ(Bytes(RunStatus, RunStatus + 4), (Bytes{5, 6, 7, 8}));
    std::uint32_t size = 0;
    ASSERT_EQ(ReadEnumDataSize(&size), 0);
    // The largest 16-bit size must arrive as 65535, without sign extension.
    EXPECT_EQ(size, 65535u);
    EXPECT_EQ(GetLinkErrorText(), "before");
}

TEST_F(ProtocolTest, SizeIsLowByteFirst) {
    ScriptedPeer peer(GoodDevice);
    openOn(peer);
    std::uint32_t size = 0;
    ASSERT_EQ(ReadEnumDataSize(&size), 0);
    // The bytes 0x34, 0x12 make 0x1234 = 4660; read the other way round they would give 13330.
    EXPECT_EQ(size, 4660u);
}

// Each command names itself, the failing step and the result in its line.
TEST_F(ProtocolTest, FailureLinesNameCommandStepAndResult) {
    struct Case {
        int command;
        const char* writeLine;  // the device has gone ({gone}, support/error_texts.h)
        const char* shortLine;  // a 10-byte answer
        const char* idLine;     // an answer with report ID 1
    };
    // Lines are compared exactly, including the space after the colon that the write command has
    // in its Write and Read lines but not in its Verify lines.
    const Case cases[] = {
        {0, "ReadFlash:Write(86,{gone})", "ReadFlash:Read(86,-3)", "ReadFlash:Read(86,-4)"},
        {1, "ReadFlash:Write(94,{gone})", "ReadFlash:Read(94,-3)", "ReadFlash:Read(94,-4)"},
        {2, "WriteFlash: Write(87,{gone})", "WriteFlash: Read(87,-3)", "WriteFlash: Read(87,-4)"},
        {3, "GetSysRunStatus:Write({gone})", "GetSysRunStatus:Read(-3)",
         "GetSysRunStatus:Read(-4)"},
        {4, "Erase Flash:Write({gone})", "Erase Flash:Read(-3)", "Erase Flash:Read(-4)"},
        {5, "ReadEnumDataSize:Write({gone})", "ReadEnumDataSize:Read(-3)",
         "ReadEnumDataSize:Read(-4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kCommands[c.command].name);
        {
            ScriptedPeer peer(GoodDevice);
            openOn(peer);
            // Comes after openOn, so that opening succeeds and the command's own write is the step
            // that fails.
            peer.vanish();
            EXPECT_EQ(kCommands[c.command].run(), kErrorDeviceGone);
            EXPECT_EQ(GetLinkErrorText(), test::WithErrorCodes(c.writeLine));
            CloseDevice();
        }
        {
            ScriptedPeer peer([](const Bytes& request) {
                const Bytes a = GoodAnswer(request);
                return Bytes(a.begin(), a.begin() + 10);
            });
            openOn(peer);
            EXPECT_EQ(kCommands[c.command].run(), kShortTransfer);
            EXPECT_EQ(GetLinkErrorText(), c.shortLine);
            CloseDevice();
        }
        {
            // Only a device with numbered reports can send a foreign report ID.
            ScriptedPeer peer(
                [](const Bytes& request) {
                    Bytes a = GoodAnswer(request);
                    // The rest of the answer stays correct, so only the report ID can cause the
                    // refusal.
                    a[0] = 1;
                    return a;
                },
                ReportNumbering::Numbered);
            openOn(peer);
            EXPECT_EQ(kCommands[c.command].run(), kNonzeroReportId);
            EXPECT_EQ(GetLinkErrorText(), c.idLine);
            CloseDevice();
        }
    }
}

// Read limits: 1000 ms for every command but the erase, which may take 2000 ms. The device below
// answers 1100 ms after each request, so the outcome does not depend on scheduling.
TEST_F(ProtocolTest, EraseWaitsLongerForItsAnswerThanTheOtherCommands) {
    ScriptedPeer peer([](const Bytes& request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        return GoodDevice(request);
    });
    openOn(peer);
    const std::uint8_t params[] = {3, 4};
    EXPECT_EQ(EraseFlash(params, 2), 0);
    std::uint8_t data[100];
    // The first of the two chunks already times out. The 258 in the text is the Windows
    // WAIT_TIMEOUT value, and 94 is 0x5E.
    EXPECT_EQ(ReadFlash(data, 0x5E, 0, 100), kWaitTimeout);
    EXPECT_EQ(GetLinkErrorText(), "ReadFlash:Read(94,258)");
}

TEST_F(ProtocolTest, ChunksReadBeforeAFailureStay) {
    ScriptedPeer peer([](const Bytes& request) {
        Bytes a = GoodAnswer(request);
        // Only the first chunk is answered properly. The second, at 0x08003FF4, gets an answer
        // whose code is 0 instead of 0x58.
        if (Field(request, 5) != 0x08003FC0) a[1] = 0;
        return test::Unnumbered(a);
    });
    openOn(peer);
    std::uint8_t block[64];
    std::memset(block, 0, sizeof block);
    EXPECT_EQ(ReadFlash(block, 0x56, 0x08003FC0, 64), kVerifyFailed);
    for (std::uint32_t i = 0; i < 52; ++i) EXPECT_EQ(block[i], PatternByte(0x08003FC0 + i));
    // The last 12 bytes stay zero although the bad answer did carry pattern data, so a chunk
    // reaches the caller's buffer only once it has been verified.
    for (std::uint32_t i = 52; i < 64; ++i) EXPECT_EQ(block[i], 0);
}

TEST_F(ProtocolTest, EraseRefusesMoreParametersThanARequestHolds) {
    ScriptedPeer peer(GoodDevice);
    openOn(peer);
    std::uint8_t params[53] = {};
    EXPECT_EQ(EraseFlash(params, 53), kErrorInvalidParameter);
    EXPECT_EQ(GetLinkErrorText(), test::WithErrorCodes("Erase Flash:Write({invalid})"));
    EXPECT_EQ(EraseFlash(params, 52), 0);
    // Only the 52-byte call, which just fills the payload, reached the device; the 53-byte one was
    // refused before anything was sent.
    EXPECT_EQ(peer.requests().size(), 1u);
}

}  // namespace
}  // namespace tarvik
