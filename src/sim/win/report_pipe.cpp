#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os_errors.h"
#include "sim/report_pipe.h"

// The simulated device's connection on Windows: one message-mode named pipe, created for this
// process alone. The server end is the device's; the client end, opened once, is the host's, and
// every host handle is a duplicate of it, as every hidraw descriptor of a socket pair is a
// duplicate of one socket. Shutting the pipe disconnects the server end, after which the system
// fails I/O on every host handle.
namespace tarvik::sim {
namespace {

// Requests are 65 bytes; room for anything a test may send, one message at a time.
constexpr DWORD kMessageRoom = 256;
// How long an answer may wait for room in the pipe before it is dropped, as a device drops a
// report nobody reads.
constexpr DWORD kSendLimitMs = 1000;

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// A name no other pipe of this or another process has: the process id, a counter and the
// performance counter's value. FILE_FLAG_FIRST_PIPE_INSTANCE refuses to join a pipe someone
// else made under it first.
std::wstring uniquePipeName() {
    static std::atomic<unsigned> made{0};
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return L"\\\\.\\pipe\\tarvik-sim-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++made) + L"-" + std::to_wstring(now.QuadPart);
}

// Completes an overlapped transfer on `handle` that was started with `overlapped`: waits up to
// `limitMs`, then cancels what is still pending and waits until the system has let go of the
// buffer. Returns the transfer's error code (0 for success) and the bytes moved.
DWORD finishTransfer(HANDLE handle, OVERLAPPED* overlapped, BOOL started, DWORD limitMs,
                     DWORD* moved) {
    *moved = 0;
    if (!started) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return error;
        if (WaitForSingleObject(overlapped->hEvent, limitMs) != WAIT_OBJECT_0) {
            CancelIoEx(handle, overlapped);
        }
    }
    if (!GetOverlappedResult(handle, overlapped, moved, TRUE)) return GetLastError();
    return 0;
}

}  // namespace

struct ReportPipe::Ends {
    ReportNumbering numbering = ReportNumbering::Unnumbered;
    std::mutex mutex;
    HANDLE server = INVALID_HANDLE_VALUE;
    HANDLE client = INVALID_HANDLE_VALUE;  // guarded by `mutex`; closed once shut

    // The device side's one read, kept pending across waits so that no request is lost.
    OVERLAPPED read{};
    bool readPending = false;
    bool haveRequest = false;
    DWORD requestSize = 0;
    std::uint8_t request[kMessageRoom] = {};

    OVERLAPPED write{};
};

WakeSignal::WakeSignal()
    : native_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {}

WakeSignal::~WakeSignal() {
    if (native_ != 0) CloseHandle(AsHandle(native_));
}

void WakeSignal::raise() { SetEvent(AsHandle(native_)); }

void WakeSignal::wait() { WaitForSingleObject(AsHandle(native_), INFINITE); }

bool SleepUntil(Clock::time_point deadline, WakeSignal& wake) {
    // Waits end on the system's timer tick, so the sleep stops short of the deadline and the rest
    // is waited out in small steps.
    constexpr auto kStep = std::chrono::milliseconds(2);
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return true;
        if (left <= kStep) {
            while (Clock::now() < deadline) std::this_thread::yield();
            return true;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left - kStep);
        if (WaitForSingleObject(AsHandle(wake.native()), static_cast<DWORD>(ms.count())) ==
            WAIT_OBJECT_0) {
            return false;
        }
    }
}

std::int32_t ReportPipe::Make(std::shared_ptr<ReportPipe>* pipe, ReportNumbering numbering) {
    auto ends = std::make_unique<Ends>();
    ends->numbering = numbering;
    ends->read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ends->write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ends->read.hEvent == nullptr || ends->write.hEvent == nullptr) {
        const DWORD error = GetLastError();
        if (ends->read.hEvent != nullptr) CloseHandle(ends->read.hEvent);
        if (ends->write.hEvent != nullptr) CloseHandle(ends->write.hEvent);
        return static_cast<std::int32_t>(error);
    }
    // The ends are in place before the pipe object exists, so its destructor cleans up after a
    // failure here as well.
    pipe->reset(new ReportPipe(std::move(ends)));
    Ends& e = *(*pipe)->ends_;

    const std::wstring name = uniquePipeName();
    e.server = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kMessageRoom * 16, kMessageRoom * 16, 0, nullptr);
    if (e.server == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        pipe->reset();
        return static_cast<std::int32_t>(error);
    }
    // The pipe takes one client: the host end, opened at once.
    e.client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (e.client == INVALID_HANDLE_VALUE ||
        !SetNamedPipeHandleState(e.client, &mode, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        pipe->reset();
        return static_cast<std::int32_t>(error);
    }
    return 0;
}

ReportPipe::ReportPipe(std::unique_ptr<Ends> ends) : ends_(std::move(ends)) {}

ReportPipe::~ReportPipe() {
    Ends& e = *ends_;
    if (e.readPending) {
        DWORD moved;
        CancelIoEx(e.server, &e.read);
        GetOverlappedResult(e.server, &e.read, &moved, TRUE);
    }
    if (e.client != INVALID_HANDLE_VALUE) CloseHandle(e.client);
    if (e.server != INVALID_HANDLE_VALUE) CloseHandle(e.server);
    if (e.read.hEvent != nullptr) CloseHandle(e.read.hEvent);
    if (e.write.hEvent != nullptr) CloseHandle(e.write.hEvent);
}

std::int32_t ReportPipe::openHostEnd(ReportDirection direction, ReportHandle* handle) {
    *handle = kNoReportHandle;
    Ends& e = *ends_;
    std::lock_guard lock(e.mutex);
    if (e.client == INVALID_HANDLE_VALUE) return kErrorDeviceGone;
    if (direction == ReportDirection::Read) {
        OVERLAPPED drain{};
        drain.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (drain.hEvent == nullptr) return static_cast<std::int32_t>(GetLastError());
        DWORD waiting = 0;
        while (PeekNamedPipe(e.client, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            std::uint8_t stale[kMessageRoom];
            ResetEvent(drain.hEvent);
            const BOOL done = ReadFile(e.client, stale, sizeof stale, nullptr, &drain);
            DWORD moved;
            const DWORD error = finishTransfer(e.client, &drain, done, kSendLimitMs, &moved);
            if (error != 0 && error != ERROR_MORE_DATA) break;
        }
        CloseHandle(drain.hEvent);
    }
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), e.client, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return static_cast<std::int32_t>(GetLastError());
    }
    *handle = reinterpret_cast<ReportHandle>(copy);
    return 0;
}

void ReportPipe::shut() {
    Ends& e = *ends_;
    std::lock_guard lock(e.mutex);
    if (e.client == INVALID_HANDLE_VALUE) return;
    // Disconnecting ends the client's connection for every duplicate of it, and completes the
    // device thread's pending read with an error. The server handle stays open until the pipe
    // goes: that thread may still be waiting on its read.
    DisconnectNamedPipe(e.server);
    CloseHandle(e.client);
    e.client = INVALID_HANDLE_VALUE;
}

ReportPipe::Event ReportPipe::waitForRequest(WakeSignal& wake) {
    Ends& e = *ends_;
    if (!e.readPending && !e.haveRequest) {
        ResetEvent(e.read.hEvent);
        if (ReadFile(e.server, e.request, sizeof e.request, nullptr, &e.read) ||
            GetLastError() == ERROR_MORE_DATA) {
            e.readPending = true;  // complete already; its size is taken below
        } else if (GetLastError() == ERROR_IO_PENDING) {
            e.readPending = true;
        } else {
            return Event::kGone;
        }
    }
    if (e.readPending) {
        const HANDLE waits[2] = {e.read.hEvent, AsHandle(wake.native())};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            return Event::kWoken;
        }
        e.readPending = false;
        DWORD moved = 0;
        // A request longer than the room is cut to it (ERROR_MORE_DATA); the rest of the message
        // is read as a request of its own, which the device will not understand.
        if (!GetOverlappedResult(e.server, &e.read, &moved, FALSE) &&
            GetLastError() != ERROR_MORE_DATA) {
            return Event::kGone;
        }
        e.haveRequest = true;
        e.requestSize = moved;
    }
    return Event::kRequest;
}

std::int64_t ReportPipe::receive(std::uint8_t* request, std::size_t capacity,
                                 Clock::time_point* arrival) {
    Ends& e = *ends_;
    *arrival = Clock::now();
    if (!e.haveRequest) return -1;
    e.haveRequest = false;
    const std::size_t size = e.requestSize < capacity ? e.requestSize : capacity;
    std::memcpy(request, e.request, size);
    return static_cast<std::int64_t>(size);
}

void ReportPipe::send(const std::uint8_t* bytes, std::size_t size) {
    Ends& e = *ends_;
    std::uint8_t report[kMessageRoom];
    if (size + 1 > sizeof report) return;
    // Windows hands every input report over with its ID in front, also for a device without
    // numbered reports: there the ID is 0, put before what the device sent.
    std::size_t length = size;
    if (e.numbering == ReportNumbering::Unnumbered) {
        report[0] = 0;
        std::memcpy(report + 1, bytes, size);
        length = size + 1;
    } else {
        std::memcpy(report, bytes, size);
    }
    ResetEvent(e.write.hEvent);
    const BOOL done = WriteFile(e.server, report, static_cast<DWORD>(length), nullptr, &e.write);
    DWORD moved;
    finishTransfer(e.server, &e.write, done, kSendLimitMs, &moved);
}

}  // namespace tarvik::sim
