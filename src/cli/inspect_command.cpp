#include "cli/inspect_command.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <vector>

#include "cli/terminal_io.h"
#include "inspect/inspection.h"
#include "inspect/exports.h"
#include "inspect/inspection_output.h"

namespace tarvik::cli {
namespace {

// What ReadFile returns for anything but a regular file.
#ifdef _WIN32
constexpr int kNotAFile = ERROR_BAD_FILE_TYPE;
#else
constexpr int kNotAFile = EINVAL;
#endif

// Reads at most `limit` bytes of a regular file, and one more to tell a larger file. Returns 0
// or the system's error code. Anything else is refused before it is read: a pipe or a device
// could keep the program waiting.
#ifdef _WIN32
int ReadFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
    const std::wstring wide = Widen(path);
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it is told apart from a missing
    // file.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return kNotAFile;
    }
    bytes->resize(limit + 1);
    std::size_t got = 0;
    int error = 0;
    while (got < bytes->size()) {
        DWORD n = 0;
        if (!::ReadFile(file, bytes->data() + got, static_cast<DWORD>(bytes->size() - got), &n,
                        nullptr)) {
            error = static_cast<int>(GetLastError());
        }
        if (error != 0 || n == 0) break;
        got += n;
    }
    CloseHandle(file);
    bytes->resize(got);
    return error;
}
#else
int ReadFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
        ::close(fd);
        return error;
    }
    bytes->resize(limit + 1);
    std::size_t got = 0;
    int error = 0;
    while (got < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes->resize(got);
    return error;
}
#endif

// Writes `content` to a new file at `path`, or over an existing one when `replace`. Returns 0 or
// the system's error code (EEXIST / ERROR_FILE_EXISTS for a file that is there); a file left
// half written is removed.
#ifdef _WIN32
constexpr int kExists = ERROR_FILE_EXISTS;
int WriteNewFile(const std::string& path, const std::string& content, bool replace) {
    const std::wstring wide = Widen(path);
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                                    replace ? CREATE_ALWAYS : CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    std::size_t done = 0;
    int error = 0;
    while (done < content.size() && error == 0) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
        if (!WriteFile(file, content.data() + done, chunk, &n, nullptr)) {
            error = static_cast<int>(GetLastError());
        }
        done += n;
    }
    CloseHandle(file);
    if (error != 0) DeleteFileW(wide.c_str());
    return error;
}
#else
constexpr int kExists = EEXIST;
int WriteNewFile(const std::string& path, const std::string& content, bool replace) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0666);
    if (fd < 0) return errno;
    std::size_t done = 0;
    int error = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.c_str());
    return error;
}
#endif

Outcome Export(const inspect::Inspection& inspection, const std::vector<std::uint8_t>& bytes,
               const std::string& path, const InspectExport& exportTo) {
    const auto format = inspect::ExportFormatNamed(exportTo.format);
    if (!format) {
        return Failed("Error", "There is no export format " + exportTo.format + ".",
                      "Use pcapng (for Wireshark and tshark), umockdev (for umockdev-run and "
                      "lsusb) or hid-recorder (for hid-tools).",
                      OutcomeKind::Usage);
    }
    std::string why;
    const std::string content = inspect::Export(*format, inspection, bytes, &why);
    if (content.empty()) {
        return Failed("Error",
                      "The test report " + path + " cannot be exported as " + exportTo.format +
                          ": " + why + ".",
                      "Check that the report holds the enumeration of a device; inspect shows "
                      "what it holds.");
    }
    if (const int error = WriteNewFile(exportTo.path, content, exportTo.force); error != 0) {
        if (error == kExists) {
            return Failed("Error", exportTo.path + " already exists.",
                          "Give another FILE, or add --force to replace it.");
        }
        return Failed("Error",
                      "The export " + exportTo.path + " cannot be written: " +
                          SystemErrorText(error) + ".",
                      "Check that the folder exists and that you may write in it.");
    }
    Outcome outcome =
        Done("Exported " + path + " as " + exportTo.format + " to " + exportTo.path + ".\n");
    outcome.data["export"] = {{"format", exportTo.format}, {"file", exportTo.path}};
    return outcome;
}

}  // namespace

Outcome RunInspect(const std::string& path, Console& console, const InspectExport* exportTo) {
    std::vector<std::uint8_t> bytes;
    if (const int error = ReadFile(path, inspect::kLargestReport, &bytes); error != 0) {
        const std::string why = error == kNotAFile ? "it is not a file" : SystemErrorText(error);
        return Failed("Error", "The test report " + path + " cannot be read: " + why + ".",
                      "Check the file's name and that you may read it.");
    }
    if (bytes.size() > inspect::kLargestReport) {
        return Failed("Error", path + " is larger than any test report (at most 65,599 bytes).",
                      "Check that it is a report the Tarvik diagnose tool saved.");
    }

    const inspect::Inspection inspection = inspect::InspectReport(bytes);
    if (exportTo != nullptr && inspection.complete) {
        return Export(inspection, bytes, path, *exportTo);
    }
    Outcome outcome;
    if (inspection.complete) {
        outcome = Done(inspect::ListInspection(inspection, bytes, path));
    } else {
        outcome = Failed(
            "Error",
            path + " does not hold a whole test report: " + inspection.informationBlock.note + ".",
            "A test report is the adapter's 64-byte information block followed by "
            "the enumeration data; check that this is a report the Tarvik diagnose "
            "tool saved.");
        // What there is, is shown all the same.
        if (!console.json()) console.out(inspect::ListInspection(inspection, bytes, path));
    }
    outcome.data["report"] = inspect::InspectionJson(inspection, bytes, path);
    return outcome;
}

}  // namespace tarvik::cli
