// wine-windows: the windows of a Wine desktop, for the end-to-end scripts that drive Windows
// programs under Wine with xdotool (tests/windows/wine-e2e-lib.sh). Inside Wine's virtual desktop
// a program's windows are not X windows (the whole desktop is one), so xdotool cannot find them
// by title; this program asks Windows itself.
//
//   wine-windows --desktop NAME list
//       every visible top-level window of the desktop, one line each, topmost first
//   wine-windows --desktop NAME wait TITLE SECONDS [HANDLE...]
//       waits up to SECONDS for a visible top-level window titled exactly TITLE, other than the
//       HANDLEs given, and prints its line; exit code 1 when none came
//   wine-windows --desktop NAME activate HANDLE
//       makes the window the active one, the one Wine gives the desktop's keyboard input to
//   wine-windows --desktop NAME wait-text HANDLE SECONDS TEXT
//       waits up to SECONDS until the control that has the keyboard focus in the window's thread
//       holds exactly TEXT; exit code 1, with what it holds, when it did not
//   wine-windows --desktop NAME hold SECONDS
//       stays on the desktop for up to SECONDS (until ended): Wine closes a desktop a second after
//       the last program on it has gone, and a script's programs come and go
//   wine-windows --desktop NAME run PROGRAM [ARGUMENTS...]
//       runs PROGRAM on the desktop with this program's standard streams, waits for it and exits
//       with its exit code (a program that Wine's explorer starts hands on none); PROGRAM ends
//       when this program does
//
// Without --desktop the commands act on this program's own desktop.
//
// A line has tab-separated fields, the title last, in UTF-8 (a tab or line break in a title
// becomes a space):
//   handle  process-id  left  top  right  bottom  client-left  client-top  title
// The rectangle is the whole window's and the client origin is the client area's top left corner,
// both in screen coordinates, which in a virtual desktop are those of the desktop's X window.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win/wide_text.h"
#include "tool_basics.h"

namespace {

using tarvik::wine_tools::ParseHandle;
using tarvik::wine_tools::Write;

std::string Utf8(const std::wstring& text) { return tarvik::Narrow(text); }

void Error(const std::string& text) { Write(STD_ERROR_HANDLE, "wine-windows: " + text + "\n"); }

std::string LastError() { return " (error " + std::to_string(GetLastError()) + ")"; }

std::wstring Title(HWND window) {
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<size_t>(
        GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    return title;
}

std::string Line(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    std::string title = Utf8(Title(window));
    for (char& c : title) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    char fields[160];
    std::snprintf(fields, sizeof fields, "0x%llx\t%lu\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)),
                  process, rect.left, rect.top, rect.right, rect.bottom, client.x, client.y);
    return fields + title + "\n";
}

BOOL CALLBACK Collect(HWND window, LPARAM windows) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

// The visible top-level windows of this thread's desktop, topmost first.
std::vector<HWND> VisibleWindows() {
    std::vector<HWND> windows;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Makes the named desktop this thread's, so that EnumWindows lists its windows and the thread
// counts as one of its users.
bool UseDesktop(const std::wstring& desktop) {
    if (tarvik::wine_tools::UseDesktop(desktop)) return true;
    Error("cannot use desktop " + Utf8(desktop) + LastError());
    return false;
}

bool ParseSeconds(const wchar_t* text, double& seconds) {
    wchar_t* end = nullptr;
    seconds = std::wcstod(text, &end);
    return *text != L'\0' && *end == L'\0' && seconds >= 0 && seconds <= 86400;
}

int List() {
    std::string out;
    for (HWND window : VisibleWindows()) out += Line(window);
    Write(STD_OUTPUT_HANDLE, out);
    return 0;
}

int Wait(const std::wstring& title, double seconds, const std::vector<HWND>& except) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        for (HWND window : VisibleWindows()) {
            if (Title(window) != title) continue;
            bool excepted = false;
            for (HWND old : except) excepted = excepted || old == window;
            if (excepted) continue;
            Write(STD_OUTPUT_HANDLE, Line(window));
            return 0;
        }
        if (GetTickCount64() >= deadline) return 1;
        Sleep(100);
    }
}

// Whether the window's thread has the window as its active one and has given some window the
// keyboard focus (a thread that loses the activation drops its focus; one that takes it sets the
// focus right after the active window).
bool ActiveWithFocus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
           info.hwndActive == window && info.hwndFocus != nullptr;
}

// Waits up to 5 s until ActiveWithFocus is `active`.
bool WaitActive(HWND window, bool active) {
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (ActiveWithFocus(window) != active) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
    return true;
}

// Makes the window the active one, and returns once its thread has activated it: keys typed
// before would go elsewhere. The foreground goes to the desktop window first and then to the
// window, each step awaited. Asking for the window alone is not enough under Wine 8: a program
// whose first window is the system's save dialog has that dialog as the foreground and active
// window, yet its caption shows it inactive and keys do not reach it, and Wine does nothing when
// asked for the foreground window again. Activated anew, a dialog gives the focus back to the
// control that had it (an edit control then selects its whole text).
int Activate(HWND window) {
    if (!IsWindow(window)) {
        Error("no window " + std::to_string(reinterpret_cast<std::uintptr_t>(window)));
        return 1;
    }
    SetForegroundWindow(GetDesktopWindow());
    WaitActive(window, false);
    if (!SetForegroundWindow(window)) {
        Error("the window did not come to the foreground" + LastError());
        return 1;
    }
    if (!WaitActive(window, true)) {
        Error("the window came to the foreground, but its program did not activate it");
        return 1;
    }
    return 0;
}

// The text of the control that has the keyboard focus in the window's thread; false when no
// control has it or its program does not answer within a second. WM_GETTEXT is carried across
// processes (GetWindowText would read another process's window's caption only).
bool FocusText(HWND window, std::wstring& text) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ||
        info.hwndFocus == nullptr) {
        return false;
    }
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(info.hwndFocus, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000,
                             &length)) {
        return false;
    }
    text.assign(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(info.hwndFocus, WM_GETTEXT, length + 1,
                             reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 1000,
                             &copied)) {
        return false;
    }
    text.resize(copied < length ? copied : length);
    return true;
}

// Typed keys reach a program through Wine's desktop some time after they were sent; a script
// waits here until they have all arrived before it moves the activation elsewhere, which would
// hand the rest to another window.
int WaitText(HWND window, double seconds, const std::wstring& expected) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    std::wstring text;
    bool focused = false;
    for (;;) {
        focused = FocusText(window, text);
        if (focused && text == expected) return 0;
        if (GetTickCount64() >= deadline) break;
        Sleep(50);
    }
    Error(focused ? "the focused control holds \"" + Utf8(text) + "\", not \"" +
                        Utf8(expected) + "\""
                  : "no control of the window has the keyboard focus");
    return 1;
}

// One argument quoted so that the C runtime's parsing of the command line gives it back
// unchanged: backslashes are plain except before a quote, where each of them and the quote get
// one more.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The program runs in a job that ends it when this process ends, also when a script kills this
// process (Wine closes its handles), so that no program of a failed run stays on the desktop.
int Run(std::wstring desktop, int argc, wchar_t** argv) {
    std::wstring commandLine;
    for (int i = 0; i < argc; ++i) commandLine += (i ? L" " : L"") + Quoted(argv[i]);
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job == nullptr ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        Error("cannot make a job" + LastError());
        return 127;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop.empty() ? nullptr : desktop.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so that nothing it starts escapes the job.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process)) {
        Error("cannot start " + Utf8(commandLine) + LastError());
        return 127;
    }
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        Error("cannot put " + Utf8(commandLine) + " in a job" + LastError());
        TerminateProcess(process.hProcess, 127);
        return 127;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

int Usage() {
    Error("usage: wine-windows [--desktop NAME] list\n"
          "       wine-windows [--desktop NAME] wait TITLE SECONDS [HANDLE...]\n"
          "       wine-windows [--desktop NAME] activate HANDLE\n"
          "       wine-windows [--desktop NAME] wait-text HANDLE SECONDS TEXT\n"
          "       wine-windows [--desktop NAME] hold SECONDS\n"
          "       wine-windows [--desktop NAME] run PROGRAM [ARGUMENTS...]");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int next = 1;
    const std::wstring desktop = tarvik::wine_tools::TakeDesktopOption(argc, argv, next);
    if (next >= argc) return Usage();
    const std::wstring command = argv[next++];
    const int left = argc - next;
    if (command == L"run") return left > 0 ? Run(desktop, left, argv + next) : Usage();

    double seconds = 0;
    HWND window = nullptr;
    std::vector<HWND> except;
    if (command == L"list") {
        if (left != 0) return Usage();
    } else if (command == L"wait") {
        if (left < 2 || !ParseSeconds(argv[next + 1], seconds)) return Usage();
        for (int i = next + 2; i < argc; ++i) {
            if (!ParseHandle(argv[i], window)) return Usage();
            except.push_back(window);
        }
    } else if (command == L"activate") {
        if (left != 1 || !ParseHandle(argv[next], window)) return Usage();
    } else if (command == L"wait-text") {
        if (left != 3 || !ParseHandle(argv[next], window) ||
            !ParseSeconds(argv[next + 1], seconds)) {
            return Usage();
        }
    } else if (command == L"hold") {
        if (left != 1 || !ParseSeconds(argv[next], seconds)) return Usage();
    } else {
        return Usage();
    }

    if (!desktop.empty() && !UseDesktop(desktop)) return 2;
    if (command == L"list") return List();
    if (command == L"wait") return Wait(argv[next], seconds, except);
    if (command == L"activate") return Activate(window);
    if (command == L"wait-text") return WaitText(window, seconds, argv[next + 2]);
    Sleep(static_cast<DWORD>(seconds * 1000));
    return 0;
}
