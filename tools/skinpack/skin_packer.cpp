/*
 * Builds a zip archive in two phases: a plan of entry names and source paths, then the libzip
 * calls that carry it out. CollectFolder fills the plan from the directory tree, PackSkin sorts it
 * and appends the extras, and AddEntry registers each planned entry with the archive. libzip reads
 * the source files only in zip_close, so they must stay in place until then. A failing step
 * returns false with its text in the shared error string.
 */
#include "skin_packer.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <system_error>

namespace tarvik {
namespace {

// 2000-01-01 00:00:00 UTC. Zip stores local DOS times, so the caller pins the time zone (main()
// runs the packer under UTC) to keep the stored bytes the same on every machine.
constexpr std::time_t kEntryTime = 946684800;
// Unix mode values: file type bits (0100000 regular file, 040000 folder) plus permissions, so the
// modes on disk do not matter.
constexpr zip_uint32_t kFileMode = 0100644;
constexpr zip_uint32_t kFolderMode = 040755;

struct PlannedEntry {
    std::string name;
    std::filesystem::path file;  // empty for a folder entry
};

struct ArchiveCloser {
    // Drops the pending changes without writing, so an early return leaves an existing output file
    // as it was.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

bool CollectFolder(const std::filesystem::path& folder, std::vector<PlannedEntry>& entries,
                   std::string& error) {
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, ec);
    // A failed increment also makes the iterator equal to end, so only ec tells a broken walk from
    // a finished one.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // Editor back-ups and other hidden files are no part of the skin.
        if (path.filename().string().starts_with('.')) {
            // Otherwise the walk would go on into the hidden folder and pack files whose own names
            // have no leading dot.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const std::string name = path.lexically_relative(folder).generic_string();
        if (it->is_directory()) {
            entries.push_back({name + "/", {}});
        } else if (it->is_regular_file()) {
            entries.push_back({name, path});
        } else {
            error = path.string() + ": neither a file nor a folder";
            return false;
        }
    }
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool AddEntry(zip_t* archive, const PlannedEntry& entry, std::string& error) {
    zip_int64_t index;
    if (entry.file.empty()) {
        index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        zip_source_t* source = zip_source_file(archive, entry.file.c_str(), 0, -1);
        if (source == nullptr) {
            error = entry.file.string() + ": " + zip_strerror(archive);
            return false;
        }
        index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // The archive owns the source only once zip_file_add succeeds; freeing it after that would
        // free it twice.
        if (index < 0) zip_source_free(source);
    }
    const auto fail = [&] {
        error = entry.name + ": " + zip_strerror(archive);
        return false;
    };
    if (index < 0) return fail();
    const auto i = static_cast<zip_uint64_t>(index);
    const zip_uint32_t mode = entry.file.empty() ? kFolderMode : kFileMode;
    // The Unix mode belongs in the upper 16 bits: 0100644 is 0x81A4, stored as 0x81A40000.
    if (zip_file_set_mtime(archive, i, kEntryTime, 0) < 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode << 16) < 0) {
        return fail();
    }
    if (!entry.file.empty() && zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) < 0) {
        return fail();
    }
    return true;
}

}  // namespace

bool PackSkin(const std::filesystem::path& folder, const std::filesystem::path& output,
              const std::vector<ExtraSkinFile>& extras, std::string& error) {
    std::vector<PlannedEntry> entries;
    if (!CollectFolder(folder, entries, error)) return false;
    // The directory walk has no fixed order; sorting by name gives one.
    std::sort(entries.begin(), entries.end(),
              [](const PlannedEntry& a, const PlannedEntry& b) { return a.name < b.name; });
    // Extras follow the sorted entries in the caller's order. A name already planned makes
    // zip_file_add fail, as ZIP_FL_OVERWRITE is not given.
    for (const ExtraSkinFile& extra : extras) {
        if (extra.entry.empty() || extra.entry.back() == '/') {
            error = "extra file " + extra.file.string() + " needs a file name inside the archive";
            return false;
        }
        entries.push_back({extra.entry, extra.file});
    }

    int open_error = 0;
    Archive archive(zip_open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error));
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, open_error);
        error = output.string() + ": " + zip_error_strerror(&detail);
        zip_error_fini(&detail);
        return false;
    }
    for (const PlannedEntry& entry : entries) {
        if (!AddEntry(archive.get(), entry, error)) return false;
    }
    // zip_close writes to a temporary file and renames it over `output` only when all went well.
    if (zip_close(archive.get()) < 0) {
        error = output.string() + ": " + zip_strerror(archive.get());
        return false;
    }
    // A successful zip_close has freed the archive, so the deleter must not run; after a failed
    // one it still has to.
    archive.release();
    return true;
}

}  // namespace tarvik
