#include "sim/scenario_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include "platform/win/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvik::sim {
namespace {

// The largest scenario, 65,535 bytes of enumeration data as hex digits, is about 128 KiB.
constexpr std::size_t kMaxScenarioSize = 1 << 20;

// What ReadFile gives for a path that names no regular file (a FIFO, a device, a folder).
constexpr int kNotARegularFile = -1;

// Reads the whole file, up to one byte past the limit. Returns 0 or an errno value.
int ReadFile(const std::string& path, std::string* text) {
#ifdef _WIN32
    std::FILE* file = ::_wfopen(Widen(path).c_str(), L"rb");
    if (file == nullptr) return errno != 0 ? errno : ENOENT;
#else
    // Without blocking, and only a regular file: a FIFO would wait for a writer, and the
    // programs read the scenario after they have taken Ctrl-C for themselves.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : kNotARegularFile;
        ::close(fd);
        return error;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
#endif
    text->clear();
    char buffer[16384];
    int result = 0;
    while (text->size() <= kMaxScenarioSize) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text->append(buffer, n);
        if (n < sizeof buffer) {
            if (std::ferror(file)) result = errno != 0 ? errno : EIO;
            break;
        }
    }
    std::fclose(file);
    return result;
}

}  // namespace

std::optional<Scenario> LoadScenarioFile(const std::string& path, std::string* error) {
    std::string text;
    if (const int result = ReadFile(path, &text); result != 0) {
        *error = path + ": cannot read the scenario: " +
                 (result == kNotARegularFile ? std::string("it is not a regular file")
                                             : std::string(std::strerror(result)));
        return std::nullopt;
    }
    if (text.size() > kMaxScenarioSize) {
        *error = path + ": larger than 1 MiB, too large for a scenario";
        return std::nullopt;
    }
    return ParseScenario(text, path, error);
}

std::optional<Scenario> LoadScenarioFromEnvironment(std::string* error) {
    const char* path = std::getenv(kScenarioVariable);
    if (path == nullptr || *path == '\0') {
        *error = std::string(kScenarioVariable) +
                 " is not set: it names the scenario file the simulated adapter follows "
                 "(docs/scenario.md)";
        return std::nullopt;
    }
    return LoadScenarioFile(path, error);
}

}  // namespace tarvik::sim
