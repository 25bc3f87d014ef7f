#include "firmware/diagnose_firmware.h"

#include <cstring>
#include <limits>
#include <new>

#include "firmware/flash_layout.h"
#include "firmware/standin_gate.h"
#include "skin/skin_archive.h"
#include "platform/resources.h"

namespace tarvik {

std::unique_ptr<std::uint8_t[]> LoadDiagnoseFirmware(std::uint32_t* length) {
    // A program without the skin archive carries no firmware either.
    const auto resource = FindEmbeddedResource(kSkinArchiveResourceType, kSkinArchiveResourceId);
    if (!resource || resource->empty()) return nullptr;

    // The archive reads from a copy of its own.
    const auto archive = kit::SkinArchive::open(*resource);
    if (!archive) return nullptr;
    const auto size = archive->size(kDiagnoseFirmwareEntry);
    if (!size) return nullptr;

    // The caller learns the entry's size even when what follows fails. A size beyond 32 bits
    // cannot be told in full; it is reported as the largest length, which no check accepts.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    *length = static_cast<std::uint32_t>(std::min(*size, kLargest));
    if (*size == 0 || *size > kLargest) return nullptr;

    // A damaged entry reads as nothing at all.
    const auto content = archive->read(kDiagnoseFirmwareEntry);
    if (!content) return nullptr;
    std::unique_ptr<std::uint8_t[]> firmware(new (std::nothrow) std::uint8_t[content->size()]);
    if (!firmware) return nullptr;
    std::memcpy(firmware.get(), content->data(), content->size());

    if (IsStandInFirmware({firmware.get(), content->size()}) && !StandInFirmwarePermitted()) {
        return nullptr;
    }
    return firmware;
}

std::string CarriedFirmwareVersion() {
    std::uint32_t length = 0;
    const auto firmware = LoadDiagnoseFirmware(&length);
    if (!firmware || length > kMaxFirmwareLength) return "none";
    std::string version = std::to_string(kDiagnoseFirmwareVersion[0]) + "." +
                          std::to_string(kDiagnoseFirmwareVersion[1]) + "." +
                          std::to_string(kDiagnoseFirmwareVersion[2]);
    if (IsStandInFirmware({firmware.get(), length})) version += " (test stand-in)";
    return version;
}

}  // namespace tarvik
