// Start-up to the painted main window, against bare Qt windows.
//
//   bench_startup [--rounds N] [--references K] PROGRAM [ARGS...] -- PROGRAM [ARGS...] ...
//
// Each run starts one program on the X display named by DISPLAY and measures from just before
// the process is started to the moment its first top-level window has been painted all over
// (seen from outside through the X DAMAGE extension), and its peak resident memory up to then.
// The programs run interleaved, round by round, the order turning every round, so that a machine
// whose load changes treats them alike; each program runs once first without being counted.
// Windows programs run the same way through Wine (`make bench-windows`): Wine's X11 driver gives
// each of their top-level windows an X window with the process's id.
// Every run gets the same environment: the caller's, with a fresh private runtime folder
// (XDG_RUNTIME_DIR, where the tool keeps its single-instance lock) and Qt's X11 platform.
//
// It prints the median (with the spread) of both figures for each program, and the ratios of
// each later program's medians to those of each of the first K programs (the references, 1
// unless told). The goal for the tool is a ratio of at most 1.10 for both on an idle machine; the
// machine's load average is printed before and after, as the figures mean little on a busy one.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "paint_watch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto kPaintLimit = std::chrono::seconds(60);
// A run whose window was mapped before it could be watched is repeated, at most this often.
constexpr int kRepeatsOfAMissedRun = 3;

struct Program {
    std::vector<std::string> command;
    std::string name;
    std::vector<double> milliseconds;
    std::vector<double> peakMiB;
    int paintedWidth = 0;
    int paintedHeight = 0;
};

struct Run {
    double milliseconds = 0;
    double peakMiB = 0;
    int width = 0;
    int height = 0;
};

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The caller's environment with `overrides` ("NAME=value") in place of the same names.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
            return o.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) result.push_back(text);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// One start of `program`, until its window is painted; the process is then ended.
Run RunOnce(PaintWatch& watch, const Program& program) {
    char folderTemplate[] = "/tmp/bench-startup-XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    const fs::path folder(folderTemplate);
    const fs::path log = folder / "output.log";

    std::vector<std::string> environment =
        Environment({"XDG_RUNTIME_DIR=" + folder.string(), "QT_QPA_PLATFORM=xcb"});
    std::vector<std::string> arguments = program.command;
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    watch.watch();
    pid_t pid = 0;
    const auto start = PaintWatch::Clock::now();
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        fs::remove_all(folder);
        throw std::runtime_error(program.command[0] + ": cannot start: " + std::strerror(spawned));
    }

    std::string why;
    const auto painted = watch.waitPainted(pid, start + kPaintLimit, why);
    ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const std::string output = ReadFile(log);
    fs::remove_all(folder);
    if (!painted) throw std::runtime_error(program.name + ": " + why + "\n" + output);

    Run run;
    run.milliseconds =
        std::chrono::duration<double, std::milli>(painted->when - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.width = painted->width;
    run.height = painted->height;
    return run;
}

Run RunTrusted(PaintWatch& watch, const Program& program) {
    for (int attempt = 0;; ++attempt) {
        Run run = RunOnce(watch, program);
        if (!watch.missedAMap()) return run;
        if (attempt == kRepeatsOfAMissedRun) {
            throw std::runtime_error(program.name + ": its windows were mapped before they could be watched");
        }
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<Program> ParsePrograms(int argc, char** argv, int& rounds, int& references) {
    std::vector<Program> programs(1);
    for (int i = 1; i < argc; ++i) {
        const std::string argument(argv[i]);
        const bool option = programs.size() == 1 && programs.front().command.empty() && i + 1 < argc;
        if (option && argument == "--rounds") {
            rounds = std::atoi(argv[++i]);
        } else if (option && argument == "--references") {
            references = std::atoi(argv[++i]);
        } else if (argument == "--") {
            programs.emplace_back();
        } else {
            programs.back().command.push_back(argument);
        }
    }
    if (rounds < 1 || references < 1 || programs.size() <= static_cast<std::size_t>(references) ||
        std::any_of(programs.begin(), programs.end(), [](const Program& p) { return p.command.empty(); })) {
        throw std::invalid_argument(
            "usage: bench_startup [--rounds N] [--references K] PROGRAM [ARGS...] -- PROGRAM [ARGS...]"
            " [-- PROGRAM...]");
    }
    // A program started through Wine is named by its .exe, not by the emulator.
    for (Program& program : programs) {
        const auto exe = std::find_if(program.command.begin(), program.command.end(), [](const std::string& a) {
            return a.size() > 4 && a.compare(a.size() - 4, 4, ".exe") == 0;
        });
        program.name = fs::path(exe != program.command.end() ? *exe : program.command[0]).filename().string();
    }
    return programs;
}

void Report(const std::vector<Program>& programs, int rounds, int references,
            const std::string& loadBefore, const std::string& loadAfter) {
    std::printf("Start-up to the painted main window: %d interleaved rounds on %s\n", rounds,
                std::getenv("DISPLAY"));
    std::printf("load average (1, 5, 15 min): %s before, %s after\n\n", loadBefore.c_str(),
                loadAfter.c_str());
    std::printf("%-26s %-10s %9s %21s %13s\n", "program", "window", "time (ms)", "min - max",
                "peak (MiB)");
    for (const Program& p : programs) {
        const auto [low, high] = std::minmax_element(p.milliseconds.begin(), p.milliseconds.end());
        const std::string window = std::to_string(p.paintedWidth) + "x" + std::to_string(p.paintedHeight);
        std::printf("%-26s %-10s %9.1f %10.1f - %8.1f %13.2f\n", p.name.c_str(), window.c_str(),
                    Median(p.milliseconds), *low, *high, Median(p.peakMiB));
    }
    std::printf("\nratios of the medians (goal for the tool: at most 1.10 on an idle machine)\n");
    for (std::size_t i = static_cast<std::size_t>(references); i < programs.size(); ++i) {
        for (std::size_t r = 0; r < static_cast<std::size_t>(references); ++r) {
            const std::string pair = programs[i].name + " / " + programs[r].name;
            std::printf("%-46s time %.3f   peak memory %.3f\n", pair.c_str(),
                        Median(programs[i].milliseconds) / Median(programs[r].milliseconds),
                        Median(programs[i].peakMiB) / Median(programs[r].peakMiB));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        int rounds = 15;
        int references = 1;
        std::vector<Program> programs = ParsePrograms(argc, argv, rounds, references);
        PaintWatch watch;
        const std::string loadBefore = LoadAverage();

        // Unmeasured first runs: the files the programs load are read from disk once.
        for (Program& program : programs) {
            const Run run = RunTrusted(watch, program);
            program.paintedWidth = run.width;
            program.paintedHeight = run.height;
        }
        for (int round = 0; round < rounds; ++round) {
            std::vector<Program*> order;
            for (Program& program : programs) order.push_back(&program);
            if (round % 2 == 1) std::reverse(order.begin(), order.end());
            for (Program* program : order) {
                const Run run = RunTrusted(watch, *program);
                program->milliseconds.push_back(run.milliseconds);
                program->peakMiB.push_back(run.peakMiB);
            }
        }
        Report(programs, rounds, references, loadBefore, LoadAverage());
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "bench_startup: " << e.what() << "\n";
        return 1;
    }
}
