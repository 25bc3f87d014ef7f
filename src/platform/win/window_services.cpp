#include "platform/win/window_services.h"

#include "platform/message_numbers.h"

namespace tarvik {
namespace {

// The router's wake-up: a private message of its hidden window.
constexpr UINT kWakeUp = WM_APP + 1;

HWND MakeMessageWindow(const wchar_t* className, WNDPROC proc, void* owner) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    // A second object of the same kind finds the class registered already.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, owner);
}

template <class Owner>
Owner* OwnerOf(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        return owner;
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

// ---- Posted window messages.

WinWindowMessageRouter::WinWindowMessageRouter()
    : window_(MakeMessageWindow(L"TarvikMessageRouter", WindowProc, this)) {}

WinWindowMessageRouter::~WinWindowMessageRouter() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void WinWindowMessageRouter::route(const Message& message) {
    queue_.post(message);
    if (window_ != nullptr) PostMessageW(window_, kWakeUp, 0, 0);
}

void WinWindowMessageRouter::deliverQueued() {
    // Only what is queued now; messages posted meanwhile come with their own wake-up.
    for (std::size_t n = queue_.size(); n > 0; --n) {
        const auto message = queue_.tryGet();
        if (!message) break;
        // The handler may run a nested loop (a modal run, a message box): a fresh wake-up lets
        // that loop deliver the messages still waiting, also when a wake-up was lost to a full
        // system queue.
        if (queue_.size() > 0) PostMessageW(window_, kWakeUp, 0, 0);
        DeliverWindowMessage(*message);
    }
}

LRESULT CALLBACK WinWindowMessageRouter::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
    auto* router = OwnerOf<WinWindowMessageRouter>(window, message, lParam);
    if (message == kWakeUp && router != nullptr) {
        router->deliverQueued();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- Window timers.

WinTimerService::WinTimerService()
    : window_(MakeMessageWindow(L"TarvikTimerService", WindowProc, this)) {}

WinTimerService::~WinTimerService() {
    if (window_ == nullptr) return;
    for (const auto& [systemId, running] : running_) KillTimer(window_, systemId);
    DestroyWindow(window_);
}

bool WinTimerService::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                               TimerProc proc) {
    if (window_ == nullptr || proc == nullptr || !WindowExists(window)) return false;
    const auto key = std::make_pair(window, id);
    auto found = ids_.find(key);
    const UINT_PTR systemId = found != ids_.end() ? found->second : nextSystemId_++;
    // The same system id restarts a running timer with the new period.
    if (SetTimer(window_, systemId, periodMs, nullptr) == 0) return false;
    ids_[key] = systemId;
    running_[systemId] = Running{window, id, proc};
    return true;
}

bool WinTimerService::killTimer(WindowHandle window, std::uintptr_t id) {
    const auto found = ids_.find({window, id});
    if (found == ids_.end()) return false;
    const UINT_PTR systemId = found->second;
    KillTimer(window_, systemId);
    ids_.erase(found);
    running_.erase(systemId);
    return true;
}

void WinTimerService::fire(UINT_PTR systemId) {
    const auto found = running_.find(systemId);
    // A tick already queued when its timer was killed.
    if (found == running_.end()) return;
    const Running running = found->second;
    if (!WindowExists(running.window)) {
        killTimer(running.window, running.id);
        return;
    }
    running.proc(running.window, kWmTimer, running.id, TimerTimeNow());
}

LRESULT CALLBACK WinTimerService::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    auto* service = OwnerOf<WinTimerService>(window, message, lParam);
    if (message == WM_TIMER && service != nullptr) {
        service->fire(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tarvik
