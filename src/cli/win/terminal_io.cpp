#include <windows.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <string>

#include "cli/terminal_io.h"
#include "platform/win/wide_text.h"

namespace tarvik::cli {
namespace {

HANDLE StreamHandle(Stream stream) {
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The stop requests: the console's control handler runs on a thread of its own, sets the event
// the main loop watches and leaves the request here.
HANDLE stopEvent = nullptr;
std::atomic<int> pendingStop{0};

BOOL WINAPI ControlHandler(DWORD type) {
    // Ctrl-C as on Linux; the console window closing as a hang-up; Ctrl-Break, logging off and
    // shutting down as a request to terminate.
    pendingStop.store(type == CTRL_C_EVENT       ? SIGINT
                      : type == CTRL_CLOSE_EVENT ? kHangUpRequest
                                                 : SIGTERM);
    SetEvent(stopEvent);
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;
    // The system ends the process as soon as this handler returns from the other events (and
    // after about five seconds whatever it does): give the main loop that time to finish a
    // firmware write and end the process itself.
    Sleep(5000);
    return TRUE;
}

// One answer line, read by a thread of its own (a console read blocks), handed to the main loop
// through an event.
struct PendingAnswer {
    HANDLE done = nullptr;
    std::string line;
    bool ended = false;
};

DWORD WINAPI ReadAnswer(void* parameter) {
    auto* answer = static_cast<PendingAnswer*>(parameter);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring typed;
    for (;;) {
        wchar_t chunk[256];
        DWORD got = 0;
        if (!ReadConsoleW(input, chunk, 256, &got, nullptr) || got == 0) {
            answer->ended = true;
            break;
        }
        typed.append(chunk, got);
        if (typed.find(L'\n') != std::wstring::npos) break;
    }
    const auto lineEnd = typed.find(L'\n');
    std::wstring line = typed.substr(0, lineEnd);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    answer->line = Narrow(line);
    SetEvent(answer->done);
    return 0;
}

}  // namespace

bool RedrawsLines(Stream stream) {
    const HANDLE handle = StreamHandle(stream);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        return false;
    }
    // Consoles before Windows 10 do not know the erase-line sequence: no changing line there.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::size_t TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(StreamHandle(Stream::Err), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return static_cast<std::size_t>(columns);
    }
    return 80;
}

void WriteText(Stream stream, std::string_view text) {
    const HANDLE handle = StreamHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
    if (IsConsole(handle)) {
        const std::wstring wide = Widen(text);
        std::wstring_view rest = wide;
        while (!rest.empty()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written,
                               nullptr) ||
                written == 0) {
                return;
            }
            rest.remove_prefix(written);
        }
        return;
    }
    // A file or a pipe gets the UTF-8 bytes as they are.
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            return;
        }
        text.remove_prefix(written);
    }
}

bool InputIsTerminal() {
    return IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

std::string SystemErrorText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    if (text != nullptr) LocalFree(text);
    // The system's texts end in a full stop and a line end.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : Narrow(message);
}

bool AnswerReader::Start(DescriptorWatcher& watcher, Handler handler) {
    // Both live until the process ends: the reading thread may outlive the question.
    auto* answer = new PendingAnswer;
    answer->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (answer->done == nullptr) return false;
    const HANDLE done = answer->done;
    if (!watcher.watchReadable(done, [&watcher, handler, answer, done] {
            watcher.unwatch(done);
            handler(answer->line, answer->ended);
        })) {
        return false;
    }
    const HANDLE thread = CreateThread(nullptr, 0, &ReadAnswer, answer, 0, nullptr);
    if (thread == nullptr) {
        watcher.unwatch(done);
        return false;
    }
    CloseHandle(thread);
    return true;
}

bool StopRequests::Catch() {
    stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (stopEvent == nullptr) return false;
    if (!SetConsoleCtrlHandler(&ControlHandler, TRUE)) {
        CloseHandle(stopEvent);
        stopEvent = nullptr;
        return false;
    }
    return true;
}

Watchable StopRequests::Handle() {
    return stopEvent;
}

int StopRequests::Take() {
    return pendingStop.exchange(0);
}

}  // namespace tarvik::cli
