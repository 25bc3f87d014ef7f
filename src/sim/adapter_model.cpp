/*
 * Plays the adapter's side of the protocol: answer() takes one 65-byte request, carries it out on
 * the flash model and fills an answer of the same layout. Erases and writes also keep track of
 * which firmware bytes have been rewritten since the last firmware erase. That record has no
 * effect on the working mode until pluggedIn() is called, so a host sees the new mode only after a
 * plug-in.
 */
#include "sim/adapter_model.h"

#include <algorithm>
#include <cstring>

namespace tarvik::sim {
namespace {

constexpr std::size_t kCodeOffset = 1;
constexpr std::size_t kAddressOffset = 5;
constexpr std::size_t kLengthOffset = 9;
constexpr std::size_t kDataOffset = 13;
// What a report has left after the ID byte and three 4-byte fields: 65 - 13 = 52 bytes.
constexpr std::uint32_t kMaxData = kReportSize - kDataOffset;

std::uint32_t field(const std::uint8_t* report, std::size_t offset) {
    // Least significant byte first. Each byte is widened before the shift, because a plain byte
    // would become a signed int, which 0x80 << 24 does not fit.
    return static_cast<std::uint32_t>(report[offset]) |
           static_cast<std::uint32_t>(report[offset + 1]) << 8 |
           static_cast<std::uint32_t>(report[offset + 2]) << 16 |
           static_cast<std::uint32_t>(report[offset + 3]) << 24;
}

void setField(std::uint8_t* report, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) report[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void header(std::uint8_t (&answer)[kReportSize], std::uint32_t code, std::uint32_t address,
            std::uint32_t length) {
    setField(answer, kCodeOffset, code);
    setField(answer, kAddressOffset, address);
    setField(answer, kLengthOffset, length);
}

}  // namespace

void WriteConfigBlock(FlashModel& flash, std::uint8_t major, std::uint8_t minor,
                      std::uint8_t patch) {
    std::uint8_t block[kBlockSize];
    std::memset(block, 0xFF, sizeof block);
    block[0] = 0x55;
    block[1] = major;
    block[2] = minor;
    block[3] = patch;
    setField(block, 4, kFirmwareStart);
    block[kBlockSize - 1] = 0xAA;
    flash.load(kConfigBlockAddress, block, sizeof block);
}

AdapterModel::AdapterModel() : covered_(kFirmwareSize, false) {}

void AdapterModel::setEnumerationData(std::vector<std::uint8_t> data) {
    if (data.size() > kMaxEnumDataSize) data.resize(kMaxEnumDataSize);
    enumData_ = std::move(data);
}

// Without a firmware erase the mode stays as it is. While the region is incomplete the flag stays
// set, so a later plug-in looks again after more writes; a complete region settles the mode and
// clears it.
void AdapterModel::pluggedIn() {
    if (!firmwareErased_) return;
    if (!firmwareRegionComplete()) {
        mode_ = kModeRecover;
        return;
    }
    mode_ = configBlockSaysDiagnoseFirmware() ? kModeDiagnose : otherFirmwareMode_;
    firmwareErased_ = false;
}

bool AdapterModel::configBlockSaysDiagnoseFirmware() const {
    const std::vector<std::uint8_t> block = flash_.read(kConfigBlockAddress, kBlockSize);
    return block[0] == 0x55 && block[1] == kDiagnoseFirmwareVersion[0] &&
           block[2] == kDiagnoseFirmwareVersion[1] && block[3] == kDiagnoseFirmwareVersion[2] &&
           block[kBlockSize - 1] == 0xAA;
}

bool AdapterModel::answer(const std::uint8_t* request, std::size_t size,
                          std::uint8_t (&answer)[kReportSize], bool verified) {
    if (size != kReportSize || request[0] != 0) return false;
    std::memset(answer, 0, kReportSize);
    const std::uint32_t code = field(request, kCodeOffset);
    const std::uint32_t address = field(request, kAddressOffset);
    const std::uint32_t length = field(request, kLengthOffset);
    const std::uint8_t* data = request + kDataOffset;
    const bool lengthFits = length >= 1 && length <= kMaxData;
    const bool diagnoseMode = mode_ == kModeDiagnose;
    // Refusal is the default: a case whose checks fail just breaks, and this header goes out with
    // address and length echoed. The return value is still true, since a refusal is an answer.
    header(answer, kAnswerRefused, address, length);

    switch (code) {
        case kCmdErase:
            erase(data, length, answer);
            break;
        case kCmdReadFlash:
            if (lengthFits && FlashModel::contains(address, length)) {
                header(answer, kAnswerDone, address, length);
                flash_.read(address, answer + kDataOffset, length);
            }
            break;
        case kCmdWriteFlash:
            if (lengthFits && FlashModel::contains(address, length)) {
                write(address, data, length, answer, verified);
            }
            break;
        case kCmdRunStatus:
            // This answer and the size answer carry the command's own code, not kAnswerDone. Of
            // the four data bytes only the first is set; the rest stay 0.
            header(answer, kCmdRunStatus, 0, 4);
            answer[kDataOffset] = mode_;
            break;
        case kCmdReadEnumData:
            // Bytes beyond the captured data read as 0.
            if (diagnoseMode && lengthFits) {
                header(answer, kAnswerDone, address, length);
                for (std::uint32_t i = 0; i < length; ++i) {
                    // Summed in 64 bits: address 0xFFFFFFFF plus 1 must stay beyond the data, not
                    // wrap round to its first byte.
                    const std::uint64_t at = std::uint64_t{address} + i;
                    answer[kDataOffset + i] = at < enumData_.size() ? enumData_[at] : 0;
                }
            }
            break;
        case kCmdEnumDataSize:
            if (diagnoseMode) {
                header(answer, kCmdEnumDataSize, 0, 2);
                // Low byte first; setEnumerationData() caps the size at 0xFFFF, so two bytes hold
                // it.
                answer[kDataOffset] = static_cast<std::uint8_t>(enumData_.size());
                answer[kDataOffset + 1] = static_cast<std::uint8_t>(enumData_.size() >> 8);
            }
            break;
        default:
            break;
    }
    return true;
}

void AdapterModel::erase(const std::uint8_t* params, std::uint32_t count,
                         std::uint8_t (&answer)[kReportSize]) {
    if (count == 0 || count > kMaxData) return;
    // Every parameter names a sector; one the flash does not have refuses the whole erase.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!FlashModel::sectorOverlaps(params[i], kFlashBase, kFlashSize)) return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        flash_.eraseSector(params[i]);
        if (FlashModel::sectorOverlaps(params[i], kFirmwareStart, kFirmwareSize)) {
            // Erasing either firmware sector discards the coverage of both, so all 0x14000 bytes
            // must be written again before the region counts as complete.
            firmwareErased_ = true;
            std::fill(covered_.begin(), covered_.end(), false);
            coveredBytes_ = 0;
        }
    }
    setField(answer, kCodeOffset, kAnswerErased);
}

void AdapterModel::write(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
                         std::uint8_t (&answer)[kReportSize], bool verified) {
    flash_.program(address, data, length);
    header(answer, kAnswerDone, address, length);
    // The echo is what the flash holds now, so a write over unerased flash shows.
    flash_.read(address, answer + kDataOffset, length);
    // The flash has changed by now either way; only the coverage depends on the host getting a
    // matching echo.
    if (!verified || std::memcmp(answer + kDataOffset, data, length) != 0) return;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t at = address + i;
        // A write may start below the region: 32 bytes from 0x0800BFF0 cover only offsets 0 to 15.
        if (at < kFirmwareStart) continue;
        const std::uint32_t offset = at - kFirmwareStart;
        // A byte written twice counts once, or coveredBytes_ could reach kFirmwareSize with gaps
        // left.
        if (!covered_[offset]) {
            covered_[offset] = true;
            ++coveredBytes_;
        }
    }
}

}  // namespace tarvik::sim
