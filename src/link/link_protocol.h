#pragma once

#include <cstddef>
#include <cstdint>

#include "link/link_results.h"
#include "platform/hid_report_io.h"

// The adapter's command protocol in one place: the frame laid into a 65-byte report, the command
// and answer codes, the read limits, what each response must echo, and the failure lines each
// command writes into the link's last-error text. The commands are built from these entries and
// from nothing else.
namespace tarvik::protocol {

// Request and response frame. Byte 0 is the report ID (always 0); the three header fields are
// 32-bit little-endian; the data fill the rest of the report.
inline constexpr std::size_t kReportIdOffset = 0;
inline constexpr std::size_t kCodeOffset = 1;
inline constexpr std::size_t kAddressOffset = 5;
inline constexpr std::size_t kLengthOffset = 9;
inline constexpr std::size_t kDataOffset = 13;
// 13 header bytes and 52 data bytes fill a report exactly.
inline constexpr std::uint32_t kMaxChunk = 52;
static_assert(kDataOffset + kMaxChunk == kReportSize);

// Every request is written within this limit where the device can refuse it (on a hidraw node the
// kernel's own limit counts, see WriteReportTo); the read limit is the command's own.
inline constexpr int kWriteLimitMs = 1000;

// Answer codes: 'X' acknowledges a flash or enumeration data transfer, 'Y' an erase.
inline constexpr std::uint32_t kAnswerTransfer = 0x58;
inline constexpr std::uint32_t kAnswerErase = 0x59;

// How a response's length field is checked.
enum class LengthCheck {
    None,   // not compared
    Chunk,  // equals the request's length (the chunk size)
    Fixed,  // equals the command's answer length
};

struct CommandSpec {
    std::uint32_t code;        // request bytes 1-4
    std::uint32_t answerCode;  // response bytes 1-4, compared as a 32-bit value
    int readLimitMs;
    bool checkAddress;  // the response echoes the request's address
    LengthCheck lengthCheck;
    std::uint32_t answerLength;  // for LengthCheck::Fixed
    bool checkReportId;          // the response's byte 0 equals the request's
    bool checkDataEcho;  // the response's data equal the request's (written data echoed back)
    std::int32_t verifyResult;
    // Failure lines, printf-style. With `textNamesCode` they take (command code, result), else
    // (result) alone.
    bool textNamesCode;
    const char* writeFailure;
    const char* readFailure;
    const char* verifyFailure;  // a header field did not match
    const char* echoFailure;    // the data echo did not match (checkDataEcho only)
};

// One entry per command, laid out as a table.
// clang-format off
inline constexpr CommandSpec kEraseFlash{
    .code = 0x55, .answerCode = kAnswerErase, .readLimitMs = 2000,
    .checkAddress = false, .lengthCheck = LengthCheck::None, .answerLength = 0,
    .checkReportId = false, .checkDataEcho = false, .verifyResult = kEraseAnswerWrong,
    .textNamesCode = false,
    .writeFailure = "Erase Flash:Write(%d)",
    .readFailure = "Erase Flash:Read(%d)",
    .verifyFailure = "Erase Flash:Verify(%d)",
    .echoFailure = nullptr};

// Also used for the enumeration data (code 0x5E): same checks, same lines, printing the code the
// request carried.
inline constexpr CommandSpec kReadFlash{
    .code = 0x56, .answerCode = kAnswerTransfer, .readLimitMs = 1000,
    .checkAddress = true, .lengthCheck = LengthCheck::Chunk, .answerLength = 0,
    .checkReportId = true, .checkDataEcho = false, .verifyResult = kVerifyFailed,
    .textNamesCode = true,
    .writeFailure = "ReadFlash:Write(%d,%d)",
    .readFailure = "ReadFlash:Read(%d,%d)",
    .verifyFailure = "ReadFlash:Verify(%d,%d)",
    .echoFailure = nullptr};

// The blank after the colon in the Write and Read lines, and its absence in the Verify lines, are
// part of the texts.
inline constexpr CommandSpec kWriteFlash{
    .code = 0x57, .answerCode = kAnswerTransfer, .readLimitMs = 1000,
    .checkAddress = true, .lengthCheck = LengthCheck::Chunk, .answerLength = 0,
    .checkReportId = true, .checkDataEcho = true, .verifyResult = kVerifyFailed,
    .textNamesCode = true,
    .writeFailure = "WriteFlash: Write(%d,%d)",
    .readFailure = "WriteFlash: Read(%d,%d)",
    .verifyFailure = "WriteFlash:Verify2(%d,%d)",
    .echoFailure = "WriteFlash:Verify1(%d,%d)"};

inline constexpr CommandSpec kGetSysRunStatus{
    .code = 0x5D, .answerCode = 0x5D, .readLimitMs = 1000,
    .checkAddress = false, .lengthCheck = LengthCheck::Fixed, .answerLength = 4,
    .checkReportId = false, .checkDataEcho = false, .verifyResult = kVerifyFailed,
    .textNamesCode = false,
    .writeFailure = "GetSysRunStatus:Write(%d)",
    .readFailure = "GetSysRunStatus:Read(%d)",
    .verifyFailure = "GetSysRunStatus:Verify(%d)",
    .echoFailure = nullptr};

inline constexpr std::uint32_t kReadEnumDataCode = 0x5E;

inline constexpr CommandSpec kReadEnumDataSize{
    .code = 0x5F, .answerCode = 0x5F, .readLimitMs = 1000,
    .checkAddress = true, .lengthCheck = LengthCheck::Fixed, .answerLength = 2,
    .checkReportId = true, .checkDataEcho = false, .verifyResult = kVerifyFailed,
    .textNamesCode = false,
    .writeFailure = "ReadEnumDataSize:Write(%d)",
    .readFailure = "ReadEnumDataSize:Read(%d)",
    .verifyFailure = "ReadEnumDataSize:Verify(%d)",
    .echoFailure = nullptr};
// clang-format on

// The request lengths of the single-exchange commands that carry no data.
inline constexpr std::uint32_t kRunStatusRequestLength = 4;
inline constexpr std::uint32_t kEnumDataSizeRequestLength = 0;

// Adapter flash: where the information block and the configuration block are read from.
inline constexpr std::uint32_t kDeviceInfoBlockAddress = 0x08003FC0;
inline constexpr std::uint32_t kFirmwareConfigBlockAddress = 0x0801FFC0;

// Working modes reported in RunStatus byte 0.
inline constexpr std::uint8_t kModeRecover = 3;
inline constexpr std::uint8_t kModeDiagnose = 5;

// The diagnose firmware's version as FirmwareConfigBlock bytes 1-3 carry it.
inline constexpr std::uint8_t kDiagnoseVersion[3] = {1, 1, 0};

// Failure lines of the jobs' own open step.
inline constexpr const char* kDiagnoseOpenFailure = "Read Config: OpenDevice(%d)";
inline constexpr const char* kUpgradeOpenFailure = "OpenDevice(%d)";

}  // namespace tarvik::protocol
