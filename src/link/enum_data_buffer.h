#pragma once

#include <cstddef>
#include <cstdint>

// The enumeration data buffer a diagnose run fills and hands over with WM_REPORT_READY
// (wParam = the buffer's address, lParam = its length). From that message on the buffer belongs
// to the receiver, which releases it with ReleaseEnumDataBuffer (it was allocated with new[]).
namespace tarvik {

// Allocates `size` bytes, or returns nullptr when memory is short.
std::uint8_t* AllocateEnumDataBuffer(std::size_t size);

// Releases a buffer handed over with WM_REPORT_READY; 0 is ignored.
void ReleaseEnumDataBuffer(std::uintptr_t buffer);

// Replaces the allocation (nullptr restores the standard one), so that the short-memory road can
// be taken on purpose. A replacement returns memory from new std::uint8_t[] or nullptr. Install
// while no diagnose run is in progress.
using EnumDataAllocator = std::uint8_t* (*)(std::size_t size);
void InstallEnumDataAllocator(EnumDataAllocator allocator);

}  // namespace tarvik
