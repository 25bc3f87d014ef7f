#pragma once

#include <cstdint>
#include <string>

// The HID interfaces present now, listed one by one by index with their paths.
//
// The caller makes a list, walks it from index 0 until enumInterface() answers false, asks each
// interface's path, and releases the list exactly once. Paths are named as hid_interface_path.h
// describes, so that the adapter's identity can be read from them.
namespace tarvik {

// An opaque list; 0 means no list.
using HidInterfaceList = std::uintptr_t;

class HidInterfaceSource {
public:
    virtual ~HidInterfaceSource() = default;

    // Takes a snapshot of the present HID interfaces. Returns 0 when it cannot.
    virtual HidInterfaceList makeList() = 0;

    // Whether the list holds an interface at `index`. false ends the walk: the list has no more
    // interfaces, or it cannot be read further.
    virtual bool enumInterface(HidInterfaceList list, std::uint32_t index) = 0;

    // The path of the interface at `index`. Returns false, leaving `path` alone, when it cannot
    // be told (the interface may have gone meanwhile); the walk goes on with the next index.
    virtual bool interfacePath(HidInterfaceList list, std::uint32_t index, std::string* path) = 0;

    // Releases a list that makeList() made.
    virtual void releaseList(HidInterfaceList list) = 0;
};

// The process's source; nullptr uninstalls it. Main thread.
void InstallHidInterfaceSource(HidInterfaceSource* source);
HidInterfaceSource* CurrentHidInterfaceSource();

}  // namespace tarvik
