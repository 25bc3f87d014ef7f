#include "ui/win/save_file_dialog.h"

#include <commdlg.h>

#include <algorithm>

#include "platform/win/wide_text.h"

namespace tarvik {
namespace {

// Room for the longest path the system takes.
constexpr std::size_t kPathRoom = 32768;

UINT_PTR CALLBACK DialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA,
                          static_cast<LONG_PTR>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData));
    } else if (message == WM_NOTIFY &&
               reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(CDN_INITDONE)) {
        auto* onShown = reinterpret_cast<std::function<void(HWND)>*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
        // The hook's window is a child of the dialog itself.
        if (onShown != nullptr && *onShown) (*onShown)(GetParent(dialog));
    }
    return 0;
}

// GetSaveFileNameW, from comdlg32 loaded when the first dialog opens (from the system folder
// only): imported at start, comdlg32 and what it brings along add about 8 MiB to every start of
// the program, most of which never saves a report. Null when the system cannot load it.
using GetSaveFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
GetSaveFileNameFunction SystemSaveDialog() {
    static const GetSaveFileNameFunction function = [] {
        const HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr) return GetSaveFileNameFunction{};
        return reinterpret_cast<GetSaveFileNameFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameW")));
    }();
    return function;
}

}  // namespace

std::wstring SaveDialogFilter(const std::vector<SaveFileType>& types) {
    std::wstring filter;
    for (const SaveFileType& type : types) {
        const std::wstring label = Widen(type.label), pattern = Widen(type.pattern);
        filter += label.empty() ? pattern : label;
        filter += L'\0';
        filter += pattern.empty() ? std::wstring(L"*.*") : pattern;
        filter += L'\0';
    }
    if (!filter.empty()) filter += L'\0';
    return filter;
}

WinSaveFileDialog::WinSaveFileDialog(HWND owner, std::function<void(HWND)> onShown)
    : owner_(owner), onShown_(std::move(onShown)) {}

std::optional<std::string> WinSaveFileDialog::Run(const SaveFileRequest& request) {
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const std::wstring initial = Widen(request.initialName);
    std::copy_n(initial.begin(), std::min(initial.size(), kPathRoom - 1), path.begin());
    const std::wstring filter = SaveDialogFilter(request.types);
    const std::wstring title = Widen(request.title);
    const std::wstring extension = Widen(request.defaultExtension);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex =
        request.types.empty() ? 0 : static_cast<DWORD>(std::min(request.selectedType, request.types.size() - 1) + 1);
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The program's current folder stays where it was, whatever folder the user visits.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (request.confirmOverwrite) dialog.Flags |= OFN_OVERWRITEPROMPT;
    if (request.requireExistingFolder) dialog.Flags |= OFN_PATHMUSTEXIST;
    if (!request.placesBar) dialog.FlagsEx = OFN_EX_NOPLACESBAR;
    if (onShown_) {
        dialog.Flags |= OFN_ENABLEHOOK;
        dialog.lpfnHook = DialogHook;
        dialog.lCustData = reinterpret_cast<LPARAM>(&onShown_);
    }
    const GetSaveFileNameFunction saveDialog = SystemSaveDialog();
    if (saveDialog == nullptr || !saveDialog(&dialog)) return std::nullopt;
    std::string chosen = Narrow(path.data());
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

}  // namespace tarvik
