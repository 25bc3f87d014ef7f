/*
 * Keeps the process-wide pointer to the interface source, null until one is installed; the source
 * is never deleted here.
 */
#include "platform/hid_interface_source.h"

#include <atomic>

namespace tarvik {
namespace {
std::atomic<HidInterfaceSource*> installedSource{nullptr};
}

void InstallHidInterfaceSource(HidInterfaceSource* source) { installedSource.store(source); }

HidInterfaceSource* CurrentHidInterfaceSource() { return installedSource.load(); }

}  // namespace tarvik
