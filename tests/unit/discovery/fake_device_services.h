#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_source.h"
#include "platform/message_numbers.h"

// Scripted stand-ins for the device services discovery calls on.
namespace tarvik {

struct FakeInterface {
    std::string path;
    bool pathQueryFails = false;
};

// Present interfaces as the test lists them, with a record of how the list was used.
class FakeHidInterfaceSource : public HidInterfaceSource {
public:
    static constexpr HidInterfaceList kList = 0x51;

    std::vector<FakeInterface> interfaces;
    bool makeFails = false;
    // Enumeration fails at this index, as if the list could not be read further.
    std::optional<std::uint32_t> enumFailsAt;

    int listsMade = 0;
    int listsReleased = 0;
    std::vector<std::uint32_t> pathQueries;
    bool usedUnknownList = false;

    HidInterfaceList makeList() override {
        if (makeFails) return 0;
        ++listsMade;
        return kList;
    }
    bool enumInterface(HidInterfaceList list, std::uint32_t index) override {
        check(list);
        if (enumFailsAt && index >= *enumFailsAt) return false;
        return index < interfaces.size();
    }
    bool interfacePath(HidInterfaceList list, std::uint32_t index, std::string* path) override {
        check(list);
        pathQueries.push_back(index);
        if (index >= interfaces.size() || interfaces[index].pathQueryFails) return false;
        *path = interfaces[index].path;
        return true;
    }
    void releaseList(HidInterfaceList list) override {
        check(list);
        ++listsReleased;
    }

private:
    void check(HidInterfaceList list) {
        if (list != kList || listsReleased == listsMade) usedUnknownList = true;
    }
};

// Answers the pending-installation query from a script; once it runs out, `thenAnswer`.
class FakeInstallationQueue : public DeviceInstallationQueue {
public:
    std::deque<std::int32_t> answers;
    std::int32_t thenAnswer = kWaitObject0;
    std::vector<std::uint32_t> limits;

    std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) override {
        limits.push_back(limitMs);
        if (answers.empty()) return thenAnswer;
        const std::int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Records registrations; refuses them when told to.
class FakeDeviceNotificationService : public DeviceNotificationService {
public:
    struct Registration {
        WindowHandle window;
        DeviceBroadcastHeader header;
        DeviceClassId classId;
        std::string name;
    };

    bool refuse = false;
    std::vector<Registration> registrations;

    bool registerNotification(WindowHandle window,
                              const DeviceInterfaceBroadcast& filter) override {
        registrations.push_back({window, filter.header, filter.classId, std::string(filter.name)});
        return !refuse;
    }
};

}  // namespace tarvik
