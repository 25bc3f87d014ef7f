#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "descriptor_sets.h"
#include "inspect/exports.h"
#include "inspect/inspection.h"
#include "support/temp_folder.h"

// The exports read back by the tools they are made for: tshark decodes the capture, lsusb lists
// the device umockdev makes of the description, and the recording's report descriptor lines
// hold the bytes of the report.
namespace tarvik::inspect {
namespace {

using testing::Bytes;
using testing::Join;
using testing::Report;

class Exports : public ::testing::Test {
  protected:

    std::string write(const std::string& name, const std::string& content) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The standard output of a command, with its exit status.
    static std::string Run(const std::string& command, int* status) {
        std::string out;
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        const int raw = pclose(pipe);
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return out;
    }

    static std::string Export(ExportFormat format, const Bytes& file) {
        std::string why;
        const std::string out = inspect::Export(format, InspectReport(file), file, &why);
        EXPECT_FALSE(out.empty()) << why;
        return out;
    }

    tarvik::testing::TempFolder temp_{"tarvik-exports"};
    std::string folder_ = temp_.path().string();
};

Bytes Composite() {
    return Report(Join({testing::kDevice, testing::kCompositeConfiguration, testing::kLanguages,
                        testing::kProductName, testing::kKeyboardReport, testing::kMouseReport}));
}

TEST_F(Exports, TsharkDecodesTheCaptureWithTheSameValues) {
    const std::string path = write("r.pcapng", Export(ExportFormat::Pcapng, Composite()));
    int status = 0;
    const std::string out = Run("tshark -r " + path + " -V", &status);
    ASSERT_EQ(status, 0) << out;
    const char* expected[] = {
        "USB URB",
        "bDescriptorType: 0x01 (DEVICE)",
        "idVendor: Brain Actuated Technologies (0x1234)",
        "idProduct: Unknown (0x5678)",
        "bMaxPacketSize0: 8",
        "bNumConfigurations: 1",
        "wTotalLength: 59",
        "bNumInterfaces: 2",
        "bInterfaceNumber: 1",
        "bInterfaceClass: HID (0x03)",
        "bEndpointAddress: 0x82",
        "wMaxPacketSize: 4",
        "bInterval: 10",
        "wLANGID: English (United States) (0x0409)",
        "bString: Kbd+Mouse",
        "wDescriptorLength: 63",
        "HID Report",
    };
    for (const char* line : expected) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
}

TEST_F(Exports, LsusbListsTheDeviceUmockdevMakesOfTheDescription) {
    const std::string path = write("r.umockdev", Export(ExportFormat::Umockdev, Composite()));
    int status = 0;
    const std::string out = Run("umockdev-run -d " + path + " -- lsusb -v", &status);
    const char* expected[] = {
        "ID 1234:5678",
        "bcdUSB               1.10",
        "idVendor           0x1234",
        "idProduct          0x5678",
        "bNumConfigurations      1",
        "wTotalLength       0x003b",
        "bNumInterfaces          2",
        // Under umockdev lsusb finds no names in the hardware database: the numbers only.
        "bInterfaceProtocol      1",
        "bInterfaceProtocol      2",
        "bInterfaceClass         3",
        "bEndpointAddress     0x82  EP 2 IN",
        "wDescriptorLength      63",
    };
    for (const char* line : expected) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
}

// Reads a recording as hid-tools does: "D:" opens the next device, "R: n b b ..." is the report
// descriptor, "#" starts a comment, and every other line is a letter, a colon and a space.
TEST_F(Exports, TheRecordingHoldsEachInterfacesReportDescriptor) {
    const std::string recording = Export(ExportFormat::HidRecorder, Composite());
    std::istringstream lines(recording);
    std::string line;
    std::vector<Bytes> descriptors;
    std::vector<std::string> ids;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        ASSERT_GE(line.size(), 3u) << line;
        ASSERT_EQ(line.substr(1, 2), ": ") << line;
        ASSERT_NE(std::string("DNIPRE").find(line[0]), std::string::npos) << line;
        if (line[0] == 'I') ids.push_back(line.substr(3));
        if (line[0] != 'R') continue;
        std::istringstream fields(line.substr(3));
        std::size_t length = 0;
        fields >> length;
        Bytes bytes;
        unsigned byte = 0;
        while (fields >> std::hex >> byte) bytes.push_back(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(bytes.size(), length);
        descriptors.push_back(bytes);
    }
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[0], testing::kKeyboardReport);
    EXPECT_EQ(descriptors[1], testing::kMouseReport);
    EXPECT_EQ(ids, (std::vector<std::string>{"3 1234 5678", "3 1234 5678"}));

    // A report without report descriptors has nothing to record.
    std::string why;
    const Bytes none = Report(testing::kDevice);
    EXPECT_TRUE(inspect::Export(ExportFormat::HidRecorder, InspectReport(none), none, &why).empty());
    EXPECT_EQ(why, "it holds no HID report descriptor");
}

}  // namespace
}  // namespace tarvik::inspect
