/*
 * Allocates and releases the enumeration data buffer, through an installed allocator if there is
 * one.
 */
#include "link/enum_data_buffer.h"

#include <atomic>
#include <new>

namespace tarvik {
namespace {

std::atomic<EnumDataAllocator> installedAllocator{nullptr};

}  // namespace

std::uint8_t* AllocateEnumDataBuffer(std::size_t size) {
    // Loaded once, so the pointer tested is the one called.
    if (EnumDataAllocator allocator = installedAllocator.load()) return allocator(size);
    return new (std::nothrow) std::uint8_t[size];
}

void ReleaseEnumDataBuffer(std::uintptr_t buffer) {
    // delete[] does nothing for a null pointer.
    delete[] reinterpret_cast<std::uint8_t*>(buffer);
}

void InstallEnumDataAllocator(EnumDataAllocator allocator) {
    installedAllocator.store(allocator);
}

}  // namespace tarvik
