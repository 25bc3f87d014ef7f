#include "cli/inspect_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "inspect/inspection.h"
#include "inspect/inspection_output.h"

namespace tarvik::cli {
namespace {

// Reads at most `limit` bytes of a regular file, and one more to tell a larger file. Returns 0
// or an errno. Anything else is refused before it is read: a pipe or a device could keep the
// program waiting.
int ReadFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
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

}  // namespace

Outcome RunInspect(const std::string& path, Console& console) {
    std::vector<std::uint8_t> bytes;
    if (const int error = ReadFile(path, inspect::kLargestReport, &bytes); error != 0) {
        const std::string why = error == EINVAL ? "it is not a file" : std::strerror(error);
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
