// msaa-probe: reads and drives a window through MSAA, as a screen reader on Windows does, for the
// accessibility test of the window program under Wine (tests/windows/msaa-roads).
//
//   msaa-probe --desktop NAME dump HANDLE
//       the window's client object and everything below it, one node a line, indented by depth:
//       role<TAB>name<TAB>value<TAB>default action<TAB>states<TAB>description
//   msaa-probe --desktop NAME check HANDLE
//       checks that the other ways into the tree agree with accChild: accNavigate (first child,
//       next, previous, last child) gives the same nodes in the same order, accHitTest at the
//       middle of each node's accLocation gives that node, and accParent leads back; prints
//       nothing and exits with 1 on the first disagreement
//   msaa-probe --desktop NAME press HANDLE NAME
//       the default action of the visible push button NAME below the window; exit code 1 when
//       there is none or it is refused
//   msaa-probe --desktop NAME focus HANDLE COUNT SECONDS
//       prints "listening", then the name of each push button of the window that a focus event
//       names, one a line, until COUNT came or SECONDS passed
//   msaa-probe --desktop NAME progress HANDLE SECONDS
//       prints the value of the window's progress bar, then each new value a value-change event
//       tells, until the value is 100 or SECONDS passed
//
// The tree is walked the way that works across processes under Wine: accChildCount and accChild
// (IEnumVARIANT does not marshal there). Output is UTF-8.
#include <windows.h>
#include <oleacc.h>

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

int Fail(const std::string& text) {
    Write(STD_ERROR_HANDLE, "msaa-probe: " + text + "\n");
    return 1;
}

// Tabs and line breaks inside a field would break the line's fields.
std::wstring Field(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\t') c = L' ';
    }
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') {
            out += L"\\n";
        } else if (c != L'\r') {
            out += c;
        }
    }
    return out;
}

VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

std::wstring TakeBstr(BSTR text) {
    std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

std::wstring Name(IAccessible* node) {
    BSTR text = nullptr;
    return SUCCEEDED(node->get_accName(Self(), &text)) ? TakeBstr(text) : std::wstring();
}
std::wstring Value(IAccessible* node) {
    BSTR text = nullptr;
    return SUCCEEDED(node->get_accValue(Self(), &text)) ? TakeBstr(text) : std::wstring();
}
std::wstring Description(IAccessible* node) {
    BSTR text = nullptr;
    return SUCCEEDED(node->get_accDescription(Self(), &text)) ? TakeBstr(text) : std::wstring();
}
std::wstring DefaultAction(IAccessible* node) {
    BSTR text = nullptr;
    return SUCCEEDED(node->get_accDefaultAction(Self(), &text)) ? TakeBstr(text) : std::wstring();
}
long Role(IAccessible* node) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(node->get_accRole(Self(), &role)) || role.vt != VT_I4) return 0;
    return role.lVal;
}
long State(IAccessible* node) {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(node->get_accState(Self(), &state)) || state.vt != VT_I4) return 0;
    return state.lVal;
}

const char* RoleName(long role) {
    switch (role) {
        case ROLE_SYSTEM_CLIENT: return "client";
        case ROLE_SYSTEM_DIALOG: return "dialog";
        case ROLE_SYSTEM_ALERT: return "alert";
        case ROLE_SYSTEM_STATICTEXT: return "static text";
        case ROLE_SYSTEM_PUSHBUTTON: return "push button";
        case ROLE_SYSTEM_PROGRESSBAR: return "progress bar";
        case ROLE_SYSTEM_LIST: return "list";
        case ROLE_SYSTEM_LISTITEM: return "list item";
        case ROLE_SYSTEM_TEXT: return "editable text";
        default: return "other";
    }
}

std::string StateNames(long state) {
    std::string out;
    const auto add = [&](long flag, const char* name) {
        if ((state & flag) == 0) return;
        if (!out.empty()) out += ",";
        out += name;
    };
    add(STATE_SYSTEM_FOCUSABLE, "focusable");
    add(STATE_SYSTEM_FOCUSED, "focused");
    add(STATE_SYSTEM_UNAVAILABLE, "unavailable");
    add(STATE_SYSTEM_INVISIBLE, "invisible");
    add(STATE_SYSTEM_SELECTED, "selected");
    add(STATE_SYSTEM_READONLY, "read-only");
    return out;
}

// The children as objects, through accChildCount and accChild.
std::vector<IAccessible*> Children(IAccessible* node) {
    std::vector<IAccessible*> out;
    long count = 0;
    if (FAILED(node->get_accChildCount(&count))) return out;
    for (long i = 1; i <= count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IDispatch* dispatch = nullptr;
        if (node->get_accChild(index, &dispatch) != S_OK || dispatch == nullptr) continue;
        IAccessible* child = nullptr;
        if (SUCCEEDED(dispatch->QueryInterface(__uuidof(IAccessible),
                                               reinterpret_cast<void**>(&child)))) {
            out.push_back(child);
        }
        dispatch->Release();
    }
    return out;
}

void Dump(IAccessible* node, int depth, std::string& out) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + RoleName(Role(node)) + "\t" +
           Utf8(Field(Name(node))) + "\t" + Utf8(Field(Value(node))) + "\t" +
           Utf8(DefaultAction(node)) + "\t" + StateNames(State(node)) + "\t" +
           Utf8(Field(Description(node))) + "\n";
    for (IAccessible* child : Children(node)) {
        Dump(child, depth + 1, out);
        child->Release();
    }
}

// The first visible node below `node` with that role (and name, when one is given).
IAccessible* Find(IAccessible* node, long role, const std::wstring* name) {
    IAccessible* found = nullptr;
    for (IAccessible* child : Children(node)) {
        if (found == nullptr && Role(child) == role && (State(child) & STATE_SYSTEM_INVISIBLE) == 0 &&
            (name == nullptr || Name(child) == *name)) {
            found = child;
            continue;
        }
        if (found == nullptr) found = Find(child, role, name);
        child->Release();
    }
    return found;
}

// A node's identity for comparing objects that came different ways: its role, name and place.
std::wstring Identity(IAccessible* node) {
    long x = 0, y = 0, w = 0, h = 0;
    node->accLocation(&x, &y, &w, &h, Self());
    return std::to_wstring(Role(node)) + L"|" + Name(node) + L"|" + std::to_wstring(x) + L"," +
           std::to_wstring(y) + L"," + std::to_wstring(w) + L"," + std::to_wstring(h);
}

IAccessible* AsAccessible(VARIANT& v) {
    IAccessible* out = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal != nullptr) {
        v.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&out));
    }
    VariantClear(&v);
    return out;
}

// Navigation from `node` in `direction` (NAVDIR_*), from the node itself.
IAccessible* Navigate(IAccessible* node, long direction) {
    VARIANT end;
    VariantInit(&end);
    if (node->accNavigate(direction, Self(), &end) != S_OK) return nullptr;
    return AsAccessible(end);
}

bool Check(IAccessible* node, std::string& error) {
    const std::vector<IAccessible*> children = Children(node);
    bool ok = true;
    std::vector<std::wstring> expected;
    for (IAccessible* child : children) expected.push_back(Identity(child));
    const auto walk = [&](long first, long step, bool reversed) {
        std::vector<std::wstring> seen;
        IAccessible* at = Navigate(node, first);
        while (at != nullptr && seen.size() <= expected.size()) {
            seen.push_back(Identity(at));
            IAccessible* next = Navigate(at, step);
            at->Release();
            at = next;
        }
        if (at != nullptr) at->Release();
        std::vector<std::wstring> want = expected;
        if (reversed) want.assign(expected.rbegin(), expected.rend());
        return seen == want;
    };
    if (!walk(NAVDIR_FIRSTCHILD, NAVDIR_NEXT, false)) {
        error = "first child and next differ from accChild under " + Utf8(Name(node));
        ok = false;
    }
    if (ok && !walk(NAVDIR_LASTCHILD, NAVDIR_PREVIOUS, true)) {
        error = "last child and previous differ from accChild under " + Utf8(Name(node));
        ok = false;
    }
    for (IAccessible* child : children) {
        if (!ok) break;
        long x = 0, y = 0, w = 0, h = 0;
        child->accLocation(&x, &y, &w, &h, Self());
        VARIANT at;
        VariantInit(&at);
        IAccessible* hit = nullptr;
        if (w > 0 && h > 0 && node->accHitTest(x + w / 2, y + h / 2, &at) == S_OK) hit = AsAccessible(at);
        if (w > 0 && h > 0 && (hit == nullptr || Identity(hit) != Identity(child))) {
            error = "the hit test at the middle of " + Utf8(Name(child)) + " gives another node";
            ok = false;
        }
        if (hit != nullptr) hit->Release();
        IDispatch* parent = nullptr;
        IAccessible* back = nullptr;
        if (ok && child->get_accParent(&parent) == S_OK && parent != nullptr) {
            parent->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&back));
            parent->Release();
        }
        if (ok && (back == nullptr || Identity(back) != Identity(node))) {
            error = "the parent of " + Utf8(Name(child)) + " is not the node above it";
            ok = false;
        }
        if (back != nullptr) back->Release();
        if (ok) ok = Check(child, error);
    }
    for (IAccessible* child : children) child->Release();
    return ok;
}

IAccessible* ClientOf(HWND window) {
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&client)))) {
        return nullptr;
    }
    return client;
}

// What the WinEvent hooks below collect.
struct Listening {
    HWND window = nullptr;
    IAccessible* bar = nullptr;  // the progress bar followed, held from the start
    DWORD event = 0;
    std::vector<std::wstring> seen;
    size_t wanted = 0;
    bool done = false;
};
Listening g_listening;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
    if (window != g_listening.window || event != g_listening.event || object != OBJID_CLIENT) return;
    if (event == EVENT_OBJECT_VALUECHANGE) {
        // Read from the object held since the start: at 100 the dialog closes at once, and its
        // window may be gone before this event is read.
        const std::wstring value = g_listening.bar != nullptr ? Value(g_listening.bar) : L"";
        if (!value.empty() && g_listening.seen.back() != value) {
            g_listening.seen.push_back(value);
            Write(STD_OUTPUT_HANDLE, Utf8(value) + "\n");
        }
        if (value == L"100") g_listening.done = true;
        return;
    }
    IAccessible* node = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                         static_cast<DWORD>(child), &node, &id)) ||
        node == nullptr) {
        return;
    }
    // The kit's controls come as objects of their own (the id is the object itself).
    if (id.vt == VT_I4 && id.lVal == CHILDID_SELF && Role(node) == ROLE_SYSTEM_PUSHBUTTON) {
        g_listening.seen.push_back(Name(node));
    }
    node->Release();
    if (g_listening.wanted != 0 && g_listening.seen.size() >= g_listening.wanted) {
        g_listening.done = true;
    }
}

// Runs the thread's message loop (the hooks' events arrive through it) until done or timed out.
void Listen(double seconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    MSG msg;
    while (!g_listening.done && GetTickCount64() < deadline && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
}

bool Hook(HWND window, DWORD event) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    g_listening.window = window;
    g_listening.event = event;
    return SetWinEventHook(event, event, nullptr, OnEvent, process, 0, WINEVENT_OUTOFCONTEXT) !=
           nullptr;
}

int Usage() {
    Write(STD_ERROR_HANDLE,
          "usage: msaa-probe [--desktop NAME] dump HANDLE\n"
          "       msaa-probe [--desktop NAME] check HANDLE\n"
          "       msaa-probe [--desktop NAME] press HANDLE NAME\n"
          "       msaa-probe [--desktop NAME] focus HANDLE COUNT SECONDS\n"
          "       msaa-probe [--desktop NAME] progress HANDLE SECONDS\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int next = 1;
    const std::wstring desktop = tarvik::wine_tools::TakeDesktopOption(argc, argv, next);
    if (argc - next < 2) return Usage();
    const std::wstring command = argv[next];
    HWND window = nullptr;
    if (!ParseHandle(argv[next + 1], window)) return Usage();
    const int left = argc - next - 2;
    wchar_t** args = argv + next + 2;
    if (!desktop.empty() && !tarvik::wine_tools::UseDesktop(desktop, DESKTOP_HOOKCONTROL)) {
        return Fail("cannot use desktop");
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail("no COM");

    IAccessible* client = ClientOf(window);
    if (client == nullptr) return Fail("no accessible object for the window");
    int status = 0;
    if (command == L"dump" && left == 0) {
        std::string out;
        Dump(client, 0, out);
        Write(STD_OUTPUT_HANDLE, out);
    } else if (command == L"check" && left == 0) {
        std::string error;
        if (!Check(client, error)) status = Fail(error);
    } else if (command == L"press" && left == 1) {
        const std::wstring name = args[0];
        IAccessible* button = Find(client, ROLE_SYSTEM_PUSHBUTTON, &name);
        if (button == nullptr) {
            status = Fail("no visible push button " + Utf8(name));
        } else {
            if (DefaultAction(button) != L"Press") status = Fail("the button's default action");
            const HRESULT done = button->accDoDefaultAction(Self());
            if (done != S_OK) status = Fail("the default action was refused: " + std::to_string(done));
            button->Release();
        }
    } else if (command == L"focus" && left == 2) {
        g_listening.wanted = static_cast<size_t>(std::wcstoul(args[0], nullptr, 10));
        if (!Hook(window, EVENT_OBJECT_FOCUS)) {
            status = Fail("no focus hook");
        } else {
            Write(STD_OUTPUT_HANDLE, "listening\n");
            Listen(std::wcstod(args[1], nullptr));
            std::string out;
            for (const std::wstring& name : g_listening.seen) out += Utf8(name) + "\n";
            Write(STD_OUTPUT_HANDLE, out);
        }
    } else if (command == L"progress" && left == 1) {
        IAccessible* bar = Find(client, ROLE_SYSTEM_PROGRESSBAR, nullptr);
        if (bar == nullptr) {
            status = Fail("no progress bar");
        } else {
            g_listening.bar = bar;
            const std::wstring first = Value(bar);
            g_listening.seen.push_back(first);
            Write(STD_OUTPUT_HANDLE, Utf8(first) + "\n");
            if (!Hook(window, EVENT_OBJECT_VALUECHANGE)) {
                status = Fail("no value hook");
            } else if (first != L"100") {
                Listen(std::wcstod(args[0], nullptr));
            }
            bar->Release();
        }
    } else {
        status = Usage();
    }
    client->Release();
    CoUninitialize();
    return status;
}
