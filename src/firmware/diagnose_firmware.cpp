#include "firmware/diagnose_firmware.h"

#include <zip.h>

#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>

#include "firmware/standin_gate.h"
#include "platform/resources.h"

namespace tarvik {
namespace {

struct DiscardArchive {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct CloseEntry {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

using Archive = std::unique_ptr<zip_t, DiscardArchive>;
using Bytes = std::unique_ptr<std::uint8_t[]>;

// Opens the archive over `bytes`, which must outlive it. Nothing on failure.
Archive OpenArchive(const std::uint8_t* bytes, std::size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    // The source does not own the bytes (freep 0): the caller's buffer is released by the caller,
    // after the archive, on every path.
    zip_source_t* source = zip_source_buffer_create(bytes, size, 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // The archive owns the source once it is open; before that it is ours to free.
    if (archive == nullptr && source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    return Archive(archive);
}

// Inflates entry `index` into `out`, which holds exactly its `size` bytes. A damaged entry may
// hand out wrong bytes before it reports its error (a CRC mismatch shows only at the end), so the
// entry is read to its very end and any error answer spoils the whole read.
bool ReadWholeEntry(zip_t* archive, zip_uint64_t index, std::uint8_t* out, std::size_t size) {
    std::unique_ptr<zip_file_t, CloseEntry> entry(zip_fopen_index(archive, index, 0));
    if (!entry) return false;

    std::size_t done = 0;
    while (done < size) {
        const zip_int64_t got = zip_fread(entry.get(), out + done, size - done);
        // 0 before the recorded size means the entry ended early.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    // One more read must report the end: this is where libzip checks the CRC, and more data
    // than the recorded size is damage too.
    std::uint8_t extra;
    if (zip_fread(entry.get(), &extra, 1) != 0) return false;
    return zip_fclose(entry.release()) == 0;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> LoadDiagnoseFirmware(std::uint32_t* length) {
    // A program without the skin archive carries no firmware either.
    const auto resource = FindEmbeddedResource(kSkinArchiveResourceType, kSkinArchiveResourceId);
    if (!resource || resource->empty()) return nullptr;

    // The archive is read from a copy of its own. Declared before the archive, so the archive is
    // discarded first.
    Bytes copy(new (std::nothrow) std::uint8_t[resource->size()]);
    if (!copy) return nullptr;
    std::memcpy(copy.get(), resource->data(), resource->size());
    Archive archive = OpenArchive(copy.get(), resource->size());
    if (!archive) return nullptr;

    const std::string name(kDiagnoseFirmwareEntry);
    const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return nullptr;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        return nullptr;
    }

    // The caller learns the entry's size even when what follows fails. A size beyond 32 bits
    // cannot be told in full; it is reported as the largest length, which no check accepts.
    constexpr zip_uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    *length = static_cast<std::uint32_t>(stat.size < kLargest ? stat.size : kLargest);
    if (stat.size == 0 || stat.size > kLargest) return nullptr;

    const auto size = static_cast<std::size_t>(stat.size);
    Bytes firmware(new (std::nothrow) std::uint8_t[size]);
    if (!firmware) return nullptr;
    if (!ReadWholeEntry(archive.get(), static_cast<zip_uint64_t>(index), firmware.get(), size)) {
        return nullptr;
    }

    if (IsStandInFirmware({firmware.get(), size}) && !StandInFirmwarePermitted()) return nullptr;
    return firmware;
}

}  // namespace tarvik
