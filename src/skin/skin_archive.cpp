#include "skin/skin_archive.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace tarvik::kit {
namespace {

// minizip reads through these callbacks: here from the archive's bytes in memory. The stream is
// the archive's own copy, which it opens once for the archive's whole life.
struct MemoryStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

voidpf OpenStream(voidpf opaque, const void*, int) {
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    const std::size_t count = std::min<std::size_t>(size, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, count);
    s->position += count;
    return static_cast<uLong>(count);
}

uLong WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }  // read only

ZPOS64_T TellStream(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    if (offset > s->size - base) return -1;
    s->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int CloseStream(voidpf, voidpf) { return 0; }

int StreamError(voidpf, voidpf) { return 0; }

// minizip's case-blind comparison of entry names.
constexpr int kIgnoreCase = 2;

}  // namespace

struct SkinArchive::Impl {
    std::vector<std::uint8_t> bytes;  // the archive's own copy; the stream reads from it
    MemoryStream stream;
    unzFile archive = nullptr;

    ~Impl() {
        if (archive != nullptr) unzClose(archive);
    }

    // Makes the entry the current one; false when there is none of that name. Layouts write "\"
    // where the archive stores "/", and the case-blind lookup does not treat the two as equal, so
    // the name is mapped first.
    bool locate(std::string_view name) const {
        if (name.empty()) return false;
        std::string normal(name);
        std::replace(normal.begin(), normal.end(), '\\', '/');
        return unzLocateFile(archive, normal.c_str(), kIgnoreCase) == UNZ_OK;
    }

    // The current entry's uncompressed size as its directory record gives it.
    std::optional<std::uint64_t> currentSize() const {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return std::nullopt;
        }
        return info.uncompressed_size;
    }
};

SkinArchive::SkinArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SkinArchive::~SkinArchive() = default;

std::unique_ptr<SkinArchive> SkinArchive::open(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    try {
        impl->bytes.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return nullptr;  // no memory for the copy: no archive, as for bytes that are none
    }
    impl->stream.data = impl->bytes.data();
    impl->stream.size = impl->bytes.size();

    zlib_filefunc64_def io{};
    io.zopen64_file = OpenStream;
    io.zread_file = ReadStream;
    io.zwrite_file = WriteStream;
    io.ztell64_file = TellStream;
    io.zseek64_file = SeekStream;
    io.zclose_file = CloseStream;
    io.zerror_file = StreamError;
    io.opaque = &impl->stream;
    impl->archive = unzOpen2_64("skin archive", &io);
    if (impl->archive == nullptr) return nullptr;
    return std::unique_ptr<SkinArchive>(new SkinArchive(std::move(impl)));
}

std::optional<std::vector<std::uint8_t>> SkinArchive::read(std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (!impl_->locate(name)) return std::nullopt;
    const auto size = impl_->currentSize();
    if (!size || unzOpenCurrentFile(impl_->archive) != UNZ_OK) return std::nullopt;

    // Read to the end before trusting anything: a damaged entry may hand out wrong bytes first
    // and show the damage (bad checksum, broken deflate stream) only at the end.
    std::vector<std::uint8_t> content;
    bool damaged = false;
    try {
        // The recorded size is only a hint until the data bears it out.
        content.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*size, 1 << 24)));
        std::uint8_t chunk[16384];
        for (;;) {
            const int n = unzReadCurrentFile(impl_->archive, chunk, sizeof chunk);
            if (n < 0) damaged = true;
            if (n <= 0) break;
            content.insert(content.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        damaged = true;
    }
    // The checksum is checked on closing, but only after the entry's whole recorded size was
    // read: data that ends early is damage too.
    if (content.size() != *size) damaged = true;
    if (unzCloseCurrentFile(impl_->archive) != UNZ_OK) damaged = true;
    if (damaged) return std::nullopt;
    return content;
}

std::optional<std::uint64_t> SkinArchive::size(std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (!impl_->locate(name)) return std::nullopt;
    return impl_->currentSize();
}

bool SkinArchive::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return impl_->locate(name);
}

}  // namespace tarvik::kit
