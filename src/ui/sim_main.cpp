// tarvik-diagnose-sim: the same program on the simulated adapter, driven by the scenario file
// named by TARVIK_SIM_SCENARIO. Used by the end-to-end tests and the demo; it can reach no real
// adapter, since the only device it opens is the simulated one.

#include <QApplication>
#include <cstdio>
#include <string>

#include "platform/qt/qt_descriptor_watcher.h"
#include "sim/scenario_file.h"
#include "sim/simulated_program_services.h"
#include "ui/program_entry.h"

namespace {

// The simulated adapter and its services, kept until the process ends: the link worker may reach
// the adapter at any moment, even after the main window has closed, so they are never destroyed.
// Kept in static storage, where LeakSanitizer sees them reachable at a normal end; volatile, so
// that the store is not dropped as one nobody reads.
tarvik::sim::SimulatedProgramServices* volatile keptServices = nullptr;

}  // namespace

int main(int argc, char** argv) {
    // A scenario with an error is refused before any window opens.
    std::string error;
    auto scenario = tarvik::sim::LoadScenarioFromEnvironment(&error);
    if (!scenario) {
        std::fprintf(stderr, "tarvik-diagnose-sim: %s\n", error.c_str());
        return 2;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik-diagnose-sim"));

    tarvik::QtDescriptorWatcher watcher;
    auto services = tarvik::sim::InstallSimulatedAdapter(*scenario, watcher, &error);
    if (!services) {
        std::fprintf(stderr, "tarvik-diagnose-sim: %s\n", error.c_str());
        return 2;
    }
    keptServices = services.release();
    return tarvik::RunProgramEntry();
}
