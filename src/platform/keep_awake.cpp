/*
 * Holds one process-wide service pointer in an atomic, without owning it, so lookups need no lock.
 */
#include "platform/keep_awake.h"

#include <atomic>

namespace tarvik {
namespace {
std::atomic<KeepAwakeService*> installedService{nullptr};
}

void InstallKeepAwakeService(KeepAwakeService* service) { installedService.store(service); }

KeepAwakeService* CurrentKeepAwakeService() { return installedService.load(); }

}  // namespace tarvik
