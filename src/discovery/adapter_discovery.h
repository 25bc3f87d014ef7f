#pragma once

#include <cstdint>

#include "platform/device_broadcast.h"
#include "platform/message.h"

// Finding the adapter among the HID interfaces and following it being plugged in and pulled out.
//
// Everything here runs on the main thread, driven by the main window: RegisterAdapterNotification
// and FindPresentAdapter during its initialisation (before and after StartLinkWorker), then
// OnDeviceChange for each kWmDeviceChange arrival or removal, and the settle timer.
//
// When the adapter is found, its upper-cased interface path is stored in AdapterLink and the
// settle timer (ADAPTER_SETTLE_TIMER_ID on the owner window, every 1000 ms) waits until the system
// has no device installation pending; then the link worker is asked for a diagnose run with
// WM_LINK_DIAGNOSE. A removal of the adapter clears the path, stops the timer and posts
// WM_ADAPTER_REMOVED to the owner window.
namespace tarvik {

inline constexpr std::uintptr_t ADAPTER_SETTLE_TIMER_ID = 2;

// Asks for the HID interface arrivals and removals to reach `mainWindow` as kWmDeviceChange.
// A failed registration is silent: the start-up scan still works, hot-plug is then not followed.
// Returns 1.
int RegisterAdapterNotification(WindowHandle mainWindow);

// Whether the last RegisterAdapterNotification reached a notification service that accepted it,
// so the main window can tell the user that hot-plug will not be followed.
bool AdapterNotificationRegistered();

// The start-up scan: takes the first present interface that carries the adapter's identity.
// Returns 0.
int FindPresentAdapter();

// Follows an arrival (kDbtDeviceArrival) or completed removal (kDbtDeviceRemoveComplete) of a
// device interface; `record` is the kWmDeviceChange lParam. Other events and records of another
// device type change nothing. Returns 1; the main window then lets the message take its default
// course.
int OnDeviceChange(std::uintptr_t event, const DeviceBroadcastHeader* record);

// The settle timer's callback, on the main thread.
void SettleTimerProc(WindowHandle window, std::uint32_t message, std::uintptr_t timerId,
                     std::uint32_t time);

}  // namespace tarvik
