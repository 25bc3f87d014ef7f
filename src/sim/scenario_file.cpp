#include "sim/scenario_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/open_file.h"

namespace tarvik::sim {
namespace {

// The largest scenario, 65,535 bytes of enumeration data as hex digits, is about 128 KiB.
constexpr std::size_t kMaxScenarioSize = 1 << 20;

// Reads the whole file, up to one byte past the limit. Returns 0 or an errno value.
int ReadFile(const std::string& path, std::string* text) {
    int error = 0;
    std::FILE* file = OpenForReading(path, &error);
    if (file == nullptr) return error;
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
