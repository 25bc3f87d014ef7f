#pragma once

#include <cstdint>

#include "platform/message_numbers.h"

// The system's own messages between the link worker, discovery and the windows.
namespace tarvik {

// Thread messages to the link worker; lParam is the window that receives the job's notifications.
inline constexpr std::uint32_t WM_LINK_DIAGNOSE = WM_USER + 201;  // 1225
inline constexpr std::uint32_t WM_LINK_UPGRADE = WM_USER + 204;   // 1228
// Asks the adapter what it is and holds without fetching anything: the terminal program's status.
inline constexpr std::uint32_t WM_LINK_STATUS = WM_USER + 206;  // 1230

// Window messages. The buffer that WM_REPORT_READY carries belongs to the receiver from then on,
// which releases it with ReleaseEnumDataBuffer (enum_data_buffer.h).
inline constexpr std::uint32_t WM_ADAPTER_REMOVED = WM_USER + 301;    // 1325
inline constexpr std::uint32_t WM_ADAPTER_READY = WM_USER + 303;      // 1327
inline constexpr std::uint32_t WM_FIRMWARE_OUTDATED = WM_USER + 304;  // 1328
inline constexpr std::uint32_t WM_UPGRADE_PROGRESS = WM_USER + 305;   // 1329: wParam percent
inline constexpr std::uint32_t WM_LINK_ERROR = WM_USER + 306;         // 1330
inline constexpr std::uint32_t WM_REPORT_READY = WM_USER + 307;       // 1331: buffer, length
inline constexpr std::uint32_t WM_DIAGNOSE_ERROR = WM_USER + 308;     // 1332: wParam reason
inline constexpr std::uint32_t WM_FIRMWARE_RECOVER = WM_USER + 309;   // 1333
// The answer to WM_LINK_STATUS: wParam the working mode, lParam the enumeration data size in
// diagnose mode and kStatusNoEnumDataSize in any other mode. FirmwareConfigBlock holds the
// adapter's block when it arrives.
inline constexpr std::uint32_t WM_ADAPTER_STATUS = WM_USER + 310;  // 1334
inline constexpr std::intptr_t kStatusNoEnumDataSize = -1;

// WM_DIAGNOSE_ERROR reasons.
inline constexpr std::uintptr_t kDiagnoseErrorWorkingMode = 0;
inline constexpr std::uintptr_t kDiagnoseErrorMemory = 1;
inline constexpr std::uintptr_t kDiagnoseErrorEnumLength = 2;

}  // namespace tarvik
