#include "cli/inspect_command.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <vector>

#include "cli/terminal_io.h"
#include "inspect/inspection.h"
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

}  // namespace

Outcome RunInspect(const std::string& path, Console& console) {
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
