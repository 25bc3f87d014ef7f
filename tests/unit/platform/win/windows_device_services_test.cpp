#include <windows.h>

#include <dbt.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "discovery/adapter_discovery.h"
#include "fakes/manual_timer_service.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/hid_interface_path.h"
#include "platform/hid_report_io.h"
#include "platform/win/device_notification_window.h"
#include "platform/win/install_events_queue.h"
#include "platform/win/setupdi_interface_source.h"
#include "platform/win/wide_text.h"
#include "platform/window_messages.h"

extern "C" {
#include <hidsdi.h>
}

// The Windows back ends of the device services on the system the tests run on: under Wine, its
// virtual HID devices (a mouse and a keyboard of vendor 845E) and no adapter.
namespace tarvik {
namespace {

struct ListedInterface {
    std::string path;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// Waits up to 20 s until the source lists at least one interface. Wine starts its device drivers
// with the first program of a session, and its virtual HID devices appear a moment later.
bool WaitForAnyInterface(SetupDiInterfaceSource& source) {
    const ULONGLONG deadline = GetTickCount64() + 20000;
    for (;;) {
        const HidInterfaceList list = source.makeList();
        const bool any = list != 0 && source.enumInterface(list, 0);
        if (list != 0) source.releaseList(list);
        if (any) return true;
        if (GetTickCount64() > deadline) return false;
        Sleep(100);
    }
}

// The interfaces the source lists, each with the identity the HID driver reports for it.
std::vector<ListedInterface> ListWithIdentities(SetupDiInterfaceSource& source) {
    std::vector<ListedInterface> listed;
    if (!WaitForAnyInterface(source)) return listed;
    const HidInterfaceList list = source.makeList();
    EXPECT_NE(list, 0u);
    if (list == 0) return listed;
    for (std::uint32_t index = 0; source.enumInterface(list, index); ++index) {
        ListedInterface item;
        if (!source.interfacePath(list, index, &item.path)) continue;
        // No access asked: enough for the attributes, and no device is disturbed.
        const HANDLE device =
            CreateFileW(Widen(item.path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (device != INVALID_HANDLE_VALUE) {
            HIDD_ATTRIBUTES attributes{};
            attributes.Size = sizeof attributes;
            if (HidD_GetAttributes(device, &attributes)) {
                item.vendor = attributes.VendorID;
                item.product = attributes.ProductID;
            }
            CloseHandle(device);
        }
        listed.push_back(item);
    }
    source.releaseList(list);
    return listed;
}

std::string Identity(std::uint16_t vendor, std::uint16_t product) {
    char text[32];
    std::snprintf(text, sizeof text, "VID_%04X&PID_%04X", vendor, product);
    return text;
}

TEST(WindowsDeviceServicesTest, TheHidClassIsTheSystemsHidInterfaceClass) {
    GUID hid{};
    HidD_GetHidGuid(&hid);
    EXPECT_EQ(std::memcmp(&hid, kHidInterfaceClass.bytes, sizeof hid), 0);
}

TEST(WindowsDeviceServicesTest, ListsHidInterfacesByPathsThatCarryTheirIdentity) {
    SetupDiInterfaceSource source;
    const std::vector<ListedInterface> listed = ListWithIdentities(source);
    ASSERT_FALSE(listed.empty()) << "the system lists no HID interface";
    bool adapterListed = false;
    for (const ListedInterface& item : listed) {
        SCOPED_TRACE(item.path);
        ASSERT_NE(item.vendor, 0) << "no HID attributes for a listed interface";
        // Discovery recognises a device by its identity in the upper-cased path.
        EXPECT_NE(UpperCaseAscii(item.path).find(Identity(item.vendor, item.product)),
                  std::string::npos);
        adapterListed |= item.vendor == 0x0E3A && item.product == 0xB370;
    }

    // The start-up scan on the real list finds the adapter only when it is plugged in.
    ManualTimerService timers;
    InstallTimerService(&timers);
    InstallHidInterfaceSource(&source);
    SetAdapterDevicePath("");
    FindPresentAdapter();
    EXPECT_EQ(!CopyAdapterDevicePath().empty(), adapterListed);
    InstallHidInterfaceSource(nullptr);
    InstallTimerService(nullptr);
    SetAdapterDevicePath("");
}

// A HID device that sends nothing and has no output report: the report channel's transfers run
// against the system's HID driver.
TEST(WindowsDeviceServicesTest, ReportsOnAHidDeviceTimeOutAndCancelCleanly) {
    SetupDiInterfaceSource source;
    const std::vector<ListedInterface> listed = ListWithIdentities(source);
    ASSERT_FALSE(listed.empty());
    ReportDeviceOpener& opener = CurrentReportDeviceOpener();
    ReportHandle reader = kNoReportHandle;
    ReportHandle writer = kNoReportHandle;
    ReportNumbering numbering = ReportNumbering::Unnumbered;
    const std::string path = UpperCaseAscii(listed[0].path);
    ASSERT_EQ(opener.open(path, ReportDirection::Read, &reader, &numbering), 0);
    EXPECT_EQ(numbering, ReportNumbering::Numbered);
    ASSERT_EQ(opener.open(path, ReportDirection::Write, &writer, &numbering), 0);

    std::uint8_t report[kReportSize];
    std::memset(report, 0xEE, sizeof report);
    std::uint32_t moved = 99;
    // Twice: a cancelled read leaves the handle as good as new.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ReadReportFrom(reader, ReportNumbering::Numbered, report, 50, &moved), kWaitTimeout);
        EXPECT_EQ(moved, 0u);
    }
    EXPECT_EQ(report[0], 0xEE);
    std::uint8_t request[kReportSize] = {};
    EXPECT_EQ(WriteReportTo(writer, request, 1000, &moved), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CloseReportDevice(reader), 0);
    EXPECT_EQ(CloseReportDevice(writer), 0);
}

TEST(WindowsDeviceServicesTest, InstallationsAreWaitedForWithinTheLimit) {
    InstallEventsQueue queue;
    const std::int32_t answer = queue.waitNoPendingInstallEvents(1);
    EXPECT_TRUE(answer == kWaitObject0 || answer == kWaitTimeout) << answer;
}

// A window of the system's logic that hands each WM_DEVICECHANGE to discovery, as the main
// window does, and keeps what the record said.
class DiscoveringWindow : public WindowMessageReceiver {
  public:
    DiscoveringWindow() : handle(RegisterWindow(this)) {}
    ~DiscoveringWindow() override { UnregisterWindow(handle); }

    void receiveMessage(const Message& m) override {
        if (m.number != kWmDeviceChange) return;
        const auto* header = reinterpret_cast<const DeviceBroadcastHeader*>(m.lParam);
        const DeviceInterfaceBroadcast* record = AsDeviceInterfaceBroadcast(header);
        seen.push_back({m.wParam, record != nullptr ? std::string(record->name) : "?"});
        OnDeviceChange(m.wParam, header);
    }

    const WindowHandle handle;
    std::vector<std::pair<std::uintptr_t, std::string>> seen;
};

// A record as Windows hands it over: the fixed part, then the name and its terminator.
std::vector<std::uint8_t> InterfaceRecord(const GUID& classGuid, const std::wstring& name,
                                          DWORD deviceType = DBT_DEVTYP_DEVICEINTERFACE) {
    const std::size_t size =
        offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(wchar_t);
    std::vector<std::uint8_t> bytes(size, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = deviceType;
    record->dbcc_classguid = classGuid;
    std::memcpy(record->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    return bytes;
}

class DeviceNotificationWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallWindowMessageRouter(&router);
        InstallTimerService(&timers);
        AdapterLink.ownerWindow = window.handle;
        SetAdapterDevicePath("");
        HidD_GetHidGuid(&hid);
    }
    void TearDown() override {
        InstallTimerService(nullptr);
        InstallWindowMessageRouter(nullptr);
        AdapterLink.ownerWindow = 0;
        SetAdapterDevicePath("");
    }

    void deliver(WPARAM event, std::vector<std::uint8_t> record) {
        SendMessageW(service.hwnd(), WM_DEVICECHANGE, event,
                     reinterpret_cast<LPARAM>(record.data()));
    }

    std::vector<std::uint32_t> posted() {
        std::vector<std::uint32_t> numbers;
        while (auto m = router.queue().tryGet()) numbers.push_back(m->number);
        return numbers;
    }

    QueuedWindowMessageRouter router;
    ManualTimerService timers;
    DiscoveringWindow window;
    DeviceNotificationWindow service;
    GUID hid{};
};

TEST_F(DeviceNotificationWindowTest, HidArrivalsAndRemovalsReachDiscovery) {
    DeviceInterfaceBroadcast filter;
    filter.classId = kHidInterfaceClass;
    ASSERT_TRUE(service.registerNotification(window.handle, filter));
    ASSERT_NE(service.hwnd(), nullptr);

    const std::wstring adapter = L"\\\\?\\hid#vid_0e3a&pid_b370#7&2f1c&0&0000#"
                                 L"{4d1e55b2-f16f-11cf-88cb-001111000030}";
    deliver(DBT_DEVICEARRIVAL, InterfaceRecord(hid, adapter));
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0], std::make_pair(kDbtDeviceArrival, Narrow(adapter)));
    EXPECT_EQ(CopyAdapterDevicePath(), UpperCaseAscii(Narrow(adapter)));
    EXPECT_TRUE(timers.isRunning(window.handle, ADAPTER_SETTLE_TIMER_ID));

    deliver(DBT_DEVICEREMOVECOMPLETE, InterfaceRecord(hid, adapter));
    ASSERT_EQ(window.seen.size(), 2u);
    EXPECT_EQ(window.seen[1].first, kDbtDeviceRemoveComplete);
    EXPECT_EQ(CopyAdapterDevicePath(), "");
    EXPECT_FALSE(timers.isRunning(window.handle, ADAPTER_SETTLE_TIMER_ID));
    EXPECT_EQ(posted(), std::vector<std::uint32_t>{WM_ADAPTER_REMOVED});
}

TEST_F(DeviceNotificationWindowTest, PassesOnlyHidInterfaceArrivalsAndRemovals) {
    DeviceInterfaceBroadcast filter;
    filter.classId = kHidInterfaceClass;
    ASSERT_TRUE(service.registerNotification(window.handle, filter));
    const GUID otherClass = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB,
                                                         0x8B}};  // disks
    const std::wstring name = L"\\\\?\\hid#vid_0e3a&pid_b370#1";
    deliver(DBT_DEVICEARRIVAL, InterfaceRecord(otherClass, name));
    deliver(DBT_DEVICEARRIVAL, InterfaceRecord(hid, name, DBT_DEVTYP_HANDLE));
    deliver(DBT_DEVNODES_CHANGED, InterfaceRecord(hid, name));
    deliver(DBT_DEVICEQUERYREMOVE, InterfaceRecord(hid, name));
    EXPECT_TRUE(window.seen.empty());

    // A name beyond ASCII reaches the window in UTF-8.
    const std::wstring wide = L"\\\\?\\hid#vid_046d&pid_c077#\u00E4\u2713";
    deliver(DBT_DEVICEARRIVAL, InterfaceRecord(hid, wide));
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0].second, "\\\\?\\hid#vid_046d&pid_c077#\xC3\xA4\xE2\x9C\x93");
    EXPECT_EQ(CopyAdapterDevicePath(), "") << "not the adapter";
}

TEST_F(DeviceNotificationWindowTest, RefusesAnotherClassAndAWindowThatIsGone) {
    DeviceInterfaceBroadcast other;
    other.classId.bytes[0] = 1;
    EXPECT_FALSE(service.registerNotification(window.handle, other));
    DeviceInterfaceBroadcast filter;
    filter.classId = kHidInterfaceClass;
    DiscoveringWindow gone;
    const WindowHandle goneHandle = gone.handle;
    UnregisterWindow(goneHandle);
    EXPECT_FALSE(service.registerNotification(goneHandle, filter));
}

}  // namespace
}  // namespace tarvik
