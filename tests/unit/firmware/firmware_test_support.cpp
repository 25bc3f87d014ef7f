#include "firmware_test_support.h"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "firmware/diagnose_firmware.h"
#include "platform/resources.h"

namespace tarvik::testing {
namespace {

// Little-endian. The top byte is widened first, because shifting an int left by 24 could reach its
// sign bit; at() throws when the archive is too short.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

struct FirstEntry {
    std::size_t localHeader;
    std::size_t centralHeader;
    std::size_t dataStart;
    std::size_t dataSize;
};

// Reads the layout from the end-of-central-directory record (the archives carry no comment).
FirstEntry LocateFirstEntry(const std::vector<std::uint8_t>& archive) {
    const std::size_t end = archive.size() - 22;
    if (Read32(archive, end) != 0x06054b50) throw std::runtime_error("no end record");
    FirstEntry entry{};
    entry.centralHeader = Read32(archive, end + 16);
    if (Read32(archive, entry.centralHeader) != 0x02014b50) throw std::runtime_error("no central");
    entry.dataSize = Read32(archive, entry.centralHeader + 20);
    entry.localHeader = Read32(archive, entry.centralHeader + 42);
    if (Read32(archive, entry.localHeader) != 0x04034b50) throw std::runtime_error("no local");
    // The name and extra-field lengths come from the local header, whose extra field may differ
    // from the central one. A 28-character name without an extra field, in a local header at 0,
    // puts the data at 0 + 30 + 28 = 58.
    entry.dataStart = entry.localHeader + 30 + Read16(archive, entry.localHeader + 26) +
                      Read16(archive, entry.localHeader + 28);
    return entry;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

}  // namespace

// The same count and seed give the same bytes, so a test can generate them again to compare. Seeds
// that differ only in the lowest bit, such as 2 and 3, give the same sequence.
std::vector<std::uint8_t> FirmwareBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = seed | 1u;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 20 give 32 possible values, and each seventh byte, from index 0 on, also gets
        // its top bit: a 5 at index 7 becomes 0x85.
        bytes[i] = static_cast<std::uint8_t>(((state >> 16) & 0x1F) | (i % 7 == 0 ? 0x80 : 0));
    }
    return bytes;
}

std::vector<std::uint8_t> StandInFile() {
    std::ifstream in(TARVIK_STANDIN_FIRMWARE_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> MakeArchive(const std::vector<ArchiveEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    Check(memory != nullptr, "zip_source_buffer_create");
    // Kept past zip_close() so the written archive can be read back.
    zip_source_keep(memory);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    Check(archive != nullptr, "zip_open_from_source");
    for (const auto& entry : entries) {
        // libzip does not copy this buffer and reads it during zip_close(), so the entries must
        // stay alive and unchanged until then.
        zip_source_t* bytes = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        Check(bytes != nullptr, "zip_source_buffer");
        const zip_int64_t index =
            zip_file_add(archive, entry.name.c_str(), bytes, ZIP_FL_ENC_UTF_8);
        Check(index >= 0, "zip_file_add");
        Check(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                       entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) == 0,
              "zip_set_file_compression");
    }
    Check(zip_close(archive) == 0, "zip_close");

    std::vector<std::uint8_t> result;
    zip_stat_t stat;
    Check(zip_source_stat(memory, &stat) == 0, "zip_source_stat");
    Check(zip_source_open(memory) == 0, "zip_source_open");
    result.resize(stat.size);
    Check(zip_source_read(memory, result.data(), result.size()) ==
              static_cast<zip_int64_t>(result.size()),
          "zip_source_read");
    zip_source_close(memory);
    zip_source_free(memory);
    zip_error_fini(&error);
    return result;
}

void BreakFirstEntryCrc(std::vector<std::uint8_t>& archive) {
    const FirstEntry entry = LocateFirstEntry(archive);
    archive.at(entry.localHeader + 14) ^= 0x5A;
    archive.at(entry.centralHeader + 16) ^= 0x5A;
}

void BreakFirstEntryData(std::vector<std::uint8_t>& archive) {
    const FirstEntry entry = LocateFirstEntry(archive);
    // Eight flips from the middle stay inside the data only from 15 compressed bytes on: 7 + 8 =
    // 15. With a shorter entry they run into the header behind it.
    const std::size_t middle = entry.dataStart + entry.dataSize / 2;
    for (std::size_t i = 0; i < 8; ++i) archive.at(middle + i) ^= 0xFF;
}

void OverstateFirstEntrySize(std::vector<std::uint8_t>& archive) {
    const FirstEntry entry = LocateFirstEntry(archive);
    const auto grow = [&](std::size_t at) {
        // The carry can reach the higher bytes, so all four are rewritten: 255 becomes 256, stored
        // as 00 01 00 00.
        const std::uint32_t size = Read32(archive, at) + 1;
        for (int i = 0; i < 4; ++i) archive.at(at + i) = static_cast<std::uint8_t>(size >> (8 * i));
    };
    grow(entry.localHeader + 22);    // uncompressed size
    grow(entry.centralHeader + 24);
}

void RegisterSkinArchive(const std::vector<std::uint8_t>& archive) {
    RegisterResource(kSkinArchiveResourceType, kSkinArchiveResourceId, archive.data(),
                     archive.size());
}

void UnregisterSkinArchive() {
    UnregisterResource(kSkinArchiveResourceType, kSkinArchiveResourceId);
}

}  // namespace tarvik::testing
