#pragma once

#include <cstdint>

#include "platform/message_numbers.h"

// The system's own messages between the link worker, discovery and the windows.
namespace tarvik {

// Thread messages to the link worker; lParam is the window that receives the job's notifications.
inline constexpr std::uint32_t WM_LINK_DIAGNOSE = kWmUser + 201;  // 1225
inline constexpr std::uint32_t WM_LINK_UPGRADE = kWmUser + 204;   // 1228

// Window messages. The buffer that WM_REPORT_READY carries belongs to the receiver from then on,
// which releases it with ReleaseEnumDataBuffer (enum_data_buffer.h).
inline constexpr std::uint32_t WM_ADAPTER_REMOVED = kWmUser + 301;    // 1325
inline constexpr std::uint32_t WM_ADAPTER_READY = kWmUser + 303;      // 1327
inline constexpr std::uint32_t WM_FIRMWARE_OUTDATED = kWmUser + 304;  // 1328
inline constexpr std::uint32_t WM_UPGRADE_PROGRESS = kWmUser + 305;   // 1329: wParam percent
inline constexpr std::uint32_t WM_LINK_ERROR = kWmUser + 306;         // 1330
inline constexpr std::uint32_t WM_REPORT_READY = kWmUser + 307;       // 1331: buffer, length
inline constexpr std::uint32_t WM_DIAGNOSE_ERROR = kWmUser + 308;     // 1332: wParam reason
inline constexpr std::uint32_t WM_FIRMWARE_RECOVER = kWmUser + 309;   // 1333

// WM_DIAGNOSE_ERROR reasons.
inline constexpr std::uintptr_t kDiagnoseErrorWorkingMode = 0;
inline constexpr std::uintptr_t kDiagnoseErrorMemory = 1;
inline constexpr std::uintptr_t kDiagnoseErrorEnumLength = 2;

}  // namespace tarvik
