#include "kit/skin_archive.h"

#include <zip.h>

#include <algorithm>
#include <string>

namespace tarvik::kit {

struct SkinArchive::Impl {
    std::vector<std::uint8_t> bytes;  // the archive's own copy; the zip source reads from it
    zip_t* archive = nullptr;

    ~Impl() {
        if (archive != nullptr) zip_discard(archive);
    }

    // The entry's index, or -1. Layouts write "\" where the archive stores "/", and libzip's
    // case-blind lookup does not treat the two as equal, so the name is mapped first.
    zip_int64_t locate(std::string_view name) const {
        std::string normal(name);
        std::replace(normal.begin(), normal.end(), '\\', '/');
        return zip_name_locate(archive, normal.c_str(), ZIP_FL_NOCASE);
    }
};

SkinArchive::SkinArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SkinArchive::~SkinArchive() = default;

std::unique_ptr<SkinArchive> SkinArchive::open(std::span<const std::uint8_t> bytes) {
    // libzip takes an empty buffer for an empty archive; an empty resource is no skin archive.
    if (bytes.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->bytes.assign(bytes.begin(), bytes.end());

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return nullptr;
    }
    impl->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (impl->archive == nullptr) {
        zip_source_free(source);  // not taken over by a failed open
        return nullptr;
    }
    return std::unique_ptr<SkinArchive>(new SkinArchive(std::move(impl)));
}

std::optional<std::vector<std::uint8_t>> SkinArchive::read(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const zip_int64_t index = impl_->locate(name);
    if (index < 0) return std::nullopt;

    zip_file_t* file = zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) return std::nullopt;

    // Read to the end before trusting anything: a damaged entry may hand out wrong bytes first
    // and report the damage (bad checksum, broken deflate stream) only with the last read.
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[16384];
    bool damaged = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            damaged = true;
            break;
        }
        if (n == 0) break;
        content.insert(content.end(), chunk, chunk + n);
    }
    // zip_fclose reports an error the file met on the way, the checksum included.
    if (zip_fclose(file) != 0) damaged = true;
    if (damaged) return std::nullopt;
    return content;
}

bool SkinArchive::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return impl_->locate(name) >= 0;
}

}  // namespace tarvik::kit
