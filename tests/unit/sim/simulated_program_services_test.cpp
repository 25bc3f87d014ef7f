/*
 * Installs the simulated adapter from scenario JSON in place of the platform services and checks
 * what the program then sees: the list of interfaces, device-change messages, pending
 * installations, the report opener and the flash file. install() parses the scenario and creates
 * the services, which stay installed for the whole process until their object is destroyed. The
 * timed plug-ins and unplugs need the poll loop to run, so a test registers its window, acts and
 * then runs the loop until the expected changes have come. The flash file is chosen by an
 * environment variable that has to be set before the services are created.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/standin_gate.h"
#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/link_results.h"
#include "link/report_channel.h"
#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_path.h"
#include "platform/hid_interface_source.h"
#include "platform/hid_report_io.h"
#include "platform/window_messages.h"
#include "sim/scenario.h"
#include "sim/seeded_enum_data.h"
#include "sim/simulated_program_services.h"
#include "support/poll_loop.h"
#include "support/temp_folder.h"

namespace tarvik::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One kWmDeviceChange as a window saw it.
struct DeviceChange {
    std::uintptr_t event;
    std::string path;
    friend bool operator==(const DeviceChange&, const DeviceChange&) = default;
};

// Lets GoogleTest print a change in readable form when a comparison fails. Anything but an arrival
// prints as a removal.
std::ostream& operator<<(std::ostream& out, const DeviceChange& c) {
    return out << (c.event == kDbtDeviceArrival ? "arrival " : "removal ") << c.path;
}

// Keeps the changes in the order they arrive. The ASSERTs end this one call and mark the test as
// failed, but the test itself runs on.
class RecorderWindow final : public WindowMessageReceiver {
  public:
    void receiveMessage(const Message& message) override {
        ASSERT_EQ(message.number, kWmDeviceChange);
        // lParam carries the address of the broadcast record. The cast helper gives null for a
        // record that is not about a device interface, hence the check before it is used.
        const auto* record = AsDeviceInterfaceBroadcast(
            reinterpret_cast<const DeviceBroadcastHeader*>(message.lParam));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classId, kHidInterfaceClass);
        changes.push_back({message.wParam, std::string(record->name)});
    }
    std::vector<DeviceChange> changes;
};

// The paths a fresh list of present HID interfaces holds.
std::vector<std::string> PresentInterfaces() {
    HidInterfaceSource* source = CurrentHidInterfaceSource();
    // No installed source gives the same empty result as an unplugged adapter, so tests of removed
    // services ask for the source itself.
    if (source == nullptr) return {};
    const HidInterfaceList list = source->makeList();
    std::vector<std::string> paths;
    // Counts up until enumInterface says there is no entry at that index. An entry whose path
    // cannot be read is left out.
    for (std::uint32_t i = 0; source->enumInterface(list, i); ++i) {
        std::string path;
        if (source->interfacePath(list, i, &path)) paths.push_back(path);
    }
    source->releaseList(list);
    return paths;
}

// Waits 1 ms at most, which makes it a question about the present: kWaitObject0 means nothing is
// pending, kWaitTimeout that something is. The services must be installed, as there is no queue
// without them.
std::int32_t PendingInstallations() {
    return CurrentDeviceInstallationQueue()->waitNoPendingInstallEvents(1);
}

// The simulated program's services on a scenario, with a window registered for device changes
// and a poll loop as the main loop. The test's thread also acts as the link worker.
class SimulatedServicesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The channel closes first, while the adapter behind it exists, and the services go last.
        // A window of 0 means that the test registered none.
        CloseDevice();
        if (window_ != 0) UnregisterWindow(window_);
        services_.reset();
    }

    // The checks are EXPECTs because the function returns a reference. That reference belongs to
    // services_ and is dead once services_ is reset.
    SimulatedAdapter& install(const std::string& json) {
        std::string error;
        const auto scenario = ParseScenario(json, "scenario", &error);
        EXPECT_TRUE(scenario) << error;
        services_ = InstallSimulatedAdapter(*scenario, loop_, &error);
        EXPECT_NE(services_, nullptr) << error;
        return services_->adapter();
    }

    // Registers the recorder as the main window does.
    void registerWindow() {
        window_ = RegisterWindow(&recorder_);
        DeviceInterfaceBroadcast filter;
        // The filter restricts the notifications to HID interfaces, the class the recorder
        // expects.
        filter.classId = kHidInterfaceClass;
        ASSERT_TRUE(CurrentDeviceNotificationService()->registerNotification(window_, filter));
    }

    // Runs the loop until the window has seen `count` changes.
    bool runUntilChanges(std::size_t count) {
        // Uses >= so that a surplus change cannot make the loop miss its end; the tests compare
        // the full list afterwards and so find it.
        return loop_.runUntil([&] { return recorder_.changes.size() >= count; });
    }

    const std::string& path() { return services_->adapter().interfacePath(); }
    DeviceChange arrival() { return {kDbtDeviceArrival, path()}; }
    DeviceChange removal() { return {kDbtDeviceRemoveComplete, path()}; }

    PollLoop loop_;
    RecorderWindow recorder_;
    WindowHandle window_ = 0;
    // Declared last and so destroyed first, before the loop it was installed on.
    std::unique_ptr<SimulatedProgramServices> services_;
};

TEST_F(SimulatedServicesTest, PresentFromTheStartWithoutAnArrival) {
    SimulatedAdapter& adapter = install("{}");
    ASSERT_EQ(PresentInterfaces(), std::vector<std::string>{adapter.interfacePath()});
    EXPECT_NE(UpperCaseAscii(PresentInterfaces()[0]).find("VID_0E3A&PID_B370"), std::string::npos);
    // The adapter itself is the opener, so the addresses must be equal.
    EXPECT_EQ(&CurrentReportDeviceOpener(), &adapter);
    EXPECT_TRUE(StandInFirmwarePermitted());
    EXPECT_EQ(PendingInstallations(), kWaitObject0);

    // The plug-in at start happened before the window registered: it hears only of the unplug.
    registerWindow();
    adapter.unplug();
    ASSERT_TRUE(runUntilChanges(1));
    // One removal and nothing before it: a late arrival from the start would stand first in the
    // list.
    EXPECT_EQ(recorder_.changes, std::vector<DeviceChange>{removal()});
    EXPECT_TRUE(PresentInterfaces().empty());
}

TEST_F(SimulatedServicesTest, NeverPluggedIn) {
    // The services are installed all the same, and only the device is absent.
    SimulatedAdapter& adapter = install(R"({"plugged": false})");
    EXPECT_FALSE(adapter.plugged());
    EXPECT_TRUE(PresentInterfaces().empty());
}

TEST_F(SimulatedServicesTest, TimelinePlugsInLater) {
    SimulatedAdapter& adapter = install(R"({"plug_in_after_ms": 50})");
    EXPECT_TRUE(PresentInterfaces().empty());
    registerWindow();
    ASSERT_TRUE(runUntilChanges(1));
    EXPECT_EQ(PresentInterfaces(), std::vector<std::string>{path()});
    // A removal after it shows that the arrival came once.
    adapter.unplug();
    ASSERT_TRUE(runUntilChanges(2));
    EXPECT_EQ(recorder_.changes, (std::vector<DeviceChange>{arrival(), removal()}));
}

TEST_F(SimulatedServicesTest, TimelineUnplugsAfterTheFirstPlugInAndReplugs) {
    // The test checks the order of the three events and not their times, so a slow machine does
    // not break it.
    install(R"({"plug_in_after_ms": 20, "unplug_after_ms": 30, "replug_after_ms": 40})");
    registerWindow();
    ASSERT_TRUE(runUntilChanges(3));
    EXPECT_EQ(recorder_.changes, (std::vector<DeviceChange>{arrival(), removal(), arrival()}));
    EXPECT_EQ(PresentInterfaces(), std::vector<std::string>{path()});
}

TEST_F(SimulatedServicesTest, UnplugFaultIsToldOnTheMainThreadAndReplugged) {
    // There is no "unplug_after_ms" here: the delay for the replug starts with the unplug that the
    // fault causes.
    SimulatedAdapter& adapter =
        install(R"({"faults": [{"exchange": 1, "kind": "unplug"}], "replug_after_ms": 100})");
    registerWindow();
    // The link gets the path in upper case, while the adapter's own spelling may differ; opening
    // must work regardless.
    SetAdapterDevicePath(UpperCaseAscii(path()));
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_NE(GetSysRunStatus(), 0) << "the adapter vanished during the exchange";
    CloseDevice();

    ASSERT_TRUE(runUntilChanges(2));
    // The removal is reported although a fault caused it in the middle of an exchange and not a
    // call to unplug().
    EXPECT_EQ(recorder_.changes, (std::vector<DeviceChange>{removal(), arrival()}));
    EXPECT_TRUE(adapter.plugged());
    // The old handles died with the unplug, so the channel is opened anew. The exchange after that
    // is number 2, which the fault at 1 does not touch.
    ASSERT_EQ(OpenDevice(), 0);
    EXPECT_EQ(GetSysRunStatus(), 0);
    EXPECT_EQ(RunStatus[0], 5);
}

TEST_F(SimulatedServicesTest, InstallationPendsForItsTimeAfterEachPlugIn) {
    // Long enough that the first question surely comes before it ends.
    SimulatedAdapter& adapter = install(R"({"install_pending_ms": 3000})");
    EXPECT_EQ(PendingInstallations(), kWaitTimeout);
    // Ends when the 3000 ms are over, so the loop's own limit has to be longer than that.
    ASSERT_TRUE(loop_.runUntil([] { return PendingInstallations() == kWaitObject0; }));
    ASSERT_EQ(adapter.replug(), 0);
    // The replug starts the time again, although the first wait had already run out.
    EXPECT_EQ(PendingInstallations(), kWaitTimeout);
}

TEST_F(SimulatedServicesTest, AdapterHoldsWhatTheScenarioSaysAndKeepsItsFlashInTheFile) {
    const tarvik::testing::TempFolder folder("tarvik-sim-program-flash");
    const std::string dumpFile = folder.File("flash.bin");
    const char* const dump = dumpFile.c_str();
    // Set before install(), which reads it, and removed right after so that later tests in this
    // process keep no file.
    ASSERT_EQ(::setenv(kFlashDumpVariable, dump, 1), 0);

    Bytes info(64);
    // Gives 0xC0 to 0xFF, 64 different values, so a shifted or shortened block does not compare
    // equal.
    for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(0xC0 ^ i);
    std::string infoHex;
    for (std::uint8_t b : info) {
        const char digits[] = "0123456789abcdef";
        infoHex += digits[b >> 4];
        infoHex += digits[b & 15];
    }
    install(R"({"version": [1, 2, 3], "info_block": ")" + infoHex + R"(",
                "enum_data": {"length": 300, "seed": 7},
                "faults": [{"exchange": 2, "kind": "bad_code"}]})");
    ::unsetenv(kFlashDumpVariable);

    SetAdapterDevicePath(UpperCaseAscii(path()));
    ASSERT_EQ(OpenDevice(), 0);
    ASSERT_EQ(GetSysRunStatus(), 0);
    EXPECT_EQ(RunStatus[0], 5);
    std::uint32_t size = 0;
    // The status was exchange 1, so this first size query meets the fault. The same query succeeds
    // as exchange 3.
    EXPECT_EQ(ReadEnumDataSize(&size), kVerifyFailed) << "the fault at exchange 2";
    ASSERT_EQ(ReadEnumDataSize(&size), 0);
    EXPECT_EQ(size, 300u);
    Bytes data(300);
    // 300 bytes take six exchanges of up to 52, so this also checks that the parts are joined in
    // the right order.
    ASSERT_EQ(ReadFlash(data.data(), 0x5E, 0, 300), 0);
    EXPECT_EQ(data, SeededEnumData(300, 7));
    Bytes block(64);
    ASSERT_EQ(ReadFlash(block.data(), 0x56, kInfoBlockAddress, 64), 0);
    EXPECT_EQ(block, info);

    // The services are still installed here, so the file has to be current without any shutdown.
    std::ifstream file(dump, std::ios::binary);
    const Bytes flash((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ::unlink(dump);
    // 131072 is 0x20000, which makes 0x1FFC0 below the start of the last 64 bytes.
    ASSERT_EQ(flash.size(), 131072u);
    EXPECT_EQ(Bytes(flash.begin() + 0x3FC0, flash.begin() + 0x4000), info);
    EXPECT_EQ(Bytes(flash.begin() + 0x1FFC0, flash.begin() + 0x1FFC4), (Bytes{0x55, 1, 2, 3}));
}

TEST_F(SimulatedServicesTest, ConfigurationBlockGivenWhole) {
    Bytes config(64);
    std::string hex;
    for (std::size_t i = 0; i < config.size(); ++i) {
        // Runs from 0x00 to 0xBD without wrapping. The block lacks the usual 0x55 at its start, so
        // the test shows that it is stored exactly as given.
        config[i] = static_cast<std::uint8_t>(i * 3);
        const char digits[] = "0123456789ABCDEF";
        hex += digits[config[i] >> 4];
        hex += digits[config[i] & 15];
    }
    SimulatedAdapter& adapter = install(R"({"config_block": ")" + hex + R"(", "mode": 1})");
    // Reads the simulated flash directly, with no channel open and no exchange used.
    EXPECT_EQ(adapter.readFlash(kConfigBlockAddress, 64), config);
    EXPECT_EQ(adapter.workingMode(), 1);
}

TEST_F(SimulatedServicesTest, AFlashFileThatCannotBeKeptRefusesTheScenario) {
    ASSERT_EQ(::setenv(kFlashDumpVariable, "/nonexistent-folder/flash.bin", 1), 0);
    std::string error;
    // Kept in a local variable because the call must return null. A default Scenario needs no
    // parsing, which leaves the file as the one thing that can fail.
    const auto services = InstallSimulatedAdapter(Scenario(), loop_, &error);
    ::unsetenv(kFlashDumpVariable);
    EXPECT_EQ(services, nullptr);
    EXPECT_NE(error.find(kFlashDumpVariable), std::string::npos) << error;
    // A refused scenario leaves nothing installed.
    EXPECT_EQ(CurrentHidInterfaceSource(), nullptr);
}

// A second copy of the simulated program with the same flash file: refused before the file is
// touched, so the first copy's flash stays as it is.
TEST_F(SimulatedServicesTest, AFlashFileAnotherCopyKeepsIsRefusedUntouched) {
    const tarvik::testing::TempFolder folder("tarvik-sim-program-flash");
    const std::string dumpFile = folder.File("flash.bin");
    const char* const dump = dumpFile.c_str();
    // Plays the other copy from within this process. It must stay alive until the end of the test,
    // since it is what holds the file.
    FlashModel first;
    ASSERT_EQ(first.keepInFile(dump), 0);
    const std::uint8_t marker[] = {0xA5, 0x5A};
    // The marker makes the file differ from a fresh flash, so overwriting it with a new image
    // would be noticed.
    first.load(kInfoBlockAddress, marker, sizeof marker);
    std::ifstream before(dump, std::ios::binary);
    const Bytes kept((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

    ASSERT_EQ(::setenv(kFlashDumpVariable, dump, 1), 0);
    std::string error;
    const auto services = InstallSimulatedAdapter(Scenario(), loop_, &error);
    ::unsetenv(kFlashDumpVariable);
    EXPECT_EQ(services, nullptr);
    EXPECT_NE(error.find("another simulated adapter keeps its flash in that file"),
              std::string::npos)
        << error;
    std::ifstream after(dump, std::ios::binary);
    // Compares the whole file: emptying it on opening, before the refusal, would already fail
    // here.
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()),
              kept);
    ::unlink(dump);
}

TEST_F(SimulatedServicesTest, RemovingTheServicesUninstallsThem) {
    install("{}");
    // Destroying the object is all it takes to uninstall. The adapter reference from install() is
    // dead from here on, so the test does not keep it.
    services_.reset();
    EXPECT_EQ(CurrentHidInterfaceSource(), nullptr);
    EXPECT_EQ(CurrentDeviceInstallationQueue(), nullptr);
    EXPECT_EQ(CurrentDeviceNotificationService(), nullptr);
    EXPECT_FALSE(StandInFirmwarePermitted());
}

}  // namespace
}  // namespace tarvik::sim
