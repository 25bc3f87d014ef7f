#include "sim/scenario_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarvik::sim {
namespace {

// The largest scenario, 65,535 bytes of enumeration data as hex digits, is about 128 KiB.
constexpr std::size_t kMaxScenarioSize = 1 << 20;

// Reads the whole file, up to one byte past the limit. Returns 0 or an errno value.
int ReadFile(const std::string& path, std::string* text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    text->clear();
    char buffer[16384];
    int result = 0;
    while (text->size() <= kMaxScenarioSize) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = errno;
            break;
        }
        if (n == 0) break;
        text->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return result;
}

}  // namespace

std::optional<Scenario> LoadScenarioFile(const std::string& path, std::string* error) {
    std::string text;
    if (const int result = ReadFile(path, &text); result != 0) {
        *error = path + ": cannot read the scenario: " + std::strerror(result);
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
