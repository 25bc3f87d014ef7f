// The kit's Win32 back end (Win32 and GDI+, on Windows): what it implements of
// backend_contract.h.
//
// [X] Text: measured with GDI+ on a one-pixel bitmap set up as the painter sets up its own
// [X] Pictures: decoded by GDI+ synchronously, on the main thread, at their first use
//     (PreparePicture decodes at once: decoding from memory is quick next to making a window)
// [X] Painting: GDI+ on a back buffer per paint (gdiplus_painter.h); the end ellipsis is GDI+'s
//     own trimming
// [X] Clipboard: CF_UNICODETEXT
// [X] Windows: a frameless top-level HWND per layout window, owned by its owner's for a dialog
//     (window_host.h, window_backend.cpp)
// [X] Caption drag and sizebox resize: WM_NCHITTEST answers, the system moves and resizes
// [X] Input: the system's messages, which already carry the classic numbers
// [X] Posted window messages and window timers: on hidden message-only windows of the main
//     thread (platform/win/window_services.h)
// [X] Modal runs: the program's main loop nested (backend.h: UseEventLoop), or a loop of its own
//     over the thread's messages when there is no program loop (a test)
// [X] Timers: thread timers of the system (SetTimer without a window), a tick that comes early
//     waits for the next (timer.cpp)
// [X] Error box: MessageBoxW, closed after TARVIK_ERROR_BOX_TIMEOUT_MS when that is set
//     (error_box.cpp); no platform closes it by itself
// [ ] The program's icon on its windows
#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "kit/backend.h"
#include "kit/image_description.h"
#include "kit/skin_resources.h"
#include "kit/win/gdiplus_painter.h"
#include "kit/win/backend.h"
#include "kit/win/dpi.h"
#include "kit/window_backend.h"

// The kit's services on Windows: text measured as GDI+ draws it, the skin's pictures decoded by
// GDI+ once, the clipboard, and the modal runs nested in the program's main loop.
namespace tarvik::kit {
namespace {

// A graphics object on a one-pixel bitmap, set up as the painter sets up its own, so that text
// measures as it is drawn: in layout pixels, through the system's DPI scale, with the glyphs
// fitted to the device's pixel grid as the painter draws them.
class Measure {
public:
    Measure() : bitmap_(1, 1, PixelFormat32bppPARGB), graphics_(&bitmap_) {
        graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        const double scale = win::ScaleOf(win::SystemDpi());
        if (scale != 1.0) {
            graphics_.ScaleTransform(static_cast<Gdiplus::REAL>(scale), static_cast<Gdiplus::REAL>(scale));
        }
    }
    Gdiplus::Graphics& graphics() { return graphics_; }

private:
    Gdiplus::Bitmap bitmap_;
    Gdiplus::Graphics graphics_;
};

Measure& TheMeasure() {
    static Measure measure;
    return measure;
}

int Ceil(Gdiplus::REAL value) { return static_cast<int>(std::ceil(value - 0.01f)); }

// The skin's decoded pictures, by entry name; a name that finds no picture is kept as null.
struct PictureStore {
    std::unordered_map<std::u16string, std::unique_ptr<Gdiplus::Bitmap>> pictures;
    int generation = -1;
};

PictureStore& Pictures() {
    static PictureStore store;
    return store;
}

}  // namespace

int FontLineHeight(const FontDefinition& font) {
    const std::unique_ptr<Gdiplus::Font> gdiFont = win::MakeFont(font);
    return Ceil(gdiFont->GetHeight(&TheMeasure().graphics()));
}

int TextAdvance(std::u16string_view text, const FontDefinition& font) {
    if (text.empty()) return 0;
    const std::unique_ptr<Gdiplus::Font> gdiFont = win::MakeFont(font);
    // Typographic measuring, trailing spaces counted: the advance of the text itself, without
    // the padding GDI+ adds around a drawn string.
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                          Gdiplus::StringFormatFlagsNoWrap);
    const std::wstring wide(text.begin(), text.end());
    Gdiplus::RectF bounds;
    TheMeasure().graphics().MeasureString(wide.c_str(), static_cast<INT>(wide.size()), gdiFont.get(),
                                          Gdiplus::PointF(0, 0), &format, &bounds);
    return Ceil(bounds.Width);
}

Size MeasureText(std::u16string_view text, const FontDefinition& font, int width, unsigned flags) {
    if (text.empty()) return Size{};
    const std::unique_ptr<Gdiplus::Font> gdiFont = win::MakeFont(font);
    Gdiplus::StringFormat format;
    win::SetTextFormat(format, flags);
    const std::wstring wide = win::GdiplusText(text);
    const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(std::max(width, 1)), 1e6f);
    Gdiplus::RectF bounds;
    TheMeasure().graphics().MeasureString(wide.c_str(), static_cast<INT>(wide.size()), gdiFont.get(),
                                          layout, &format, &bounds);
    return Size{Ceil(bounds.Width), Ceil(bounds.Height)};
}

namespace {

// The decoded picture of an entry, decoded on its first use; null when there is none.
Gdiplus::Bitmap* DecodedPicture(const std::u16string& file) {
    PictureStore& store = Pictures();
    const SkinResources& skin = SkinResources::instance();
    if (store.generation != skin.generation()) {
        store.pictures.clear();
        store.generation = skin.generation();
    }
    auto it = store.pictures.find(file);
    if (it == store.pictures.end()) {
        std::unique_ptr<Gdiplus::Bitmap> decoded;
        if (const auto bytes = skin.read(file)) decoded = win::DecodePicture(bytes->data(), bytes->size());
        it = store.pictures.emplace(file, std::move(decoded)).first;
    }
    return it->second.get();
}

}  // namespace

Picture FindPicture(std::u16string_view file, double scale) {
    if (UsesDoubledPictures(scale)) {
        if (Gdiplus::Bitmap* doubled = DecodedPicture(ScaledPictureName(file))) {
            return win::PictureOf(*doubled, 2);
        }
    }
    Gdiplus::Bitmap* picture = DecodedPicture(std::u16string(file));
    return picture != nullptr ? win::PictureOf(*picture) : Picture{};
}

void PreparePicture(std::u16string_view file, double scale) {
    // Decoding from memory is quick next to a window's creation; it is simply done now.
    FindPicture(file, scale);
}

std::u16string ClipboardText() {
    std::u16string text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
            // Bounded by the block's size: the text need not be terminated within it.
            const std::size_t capacity = GlobalSize(data) / sizeof(char16_t);
            std::size_t length = 0;
            while (length < capacity && units[length] != 0) ++length;
            text.assign(units, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(std::u16string_view text) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (block == nullptr) return;
    auto* units = static_cast<char16_t*>(GlobalLock(block));
    if (units == nullptr) {
        GlobalFree(block);
        return;
    }
    std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    units[text.size()] = 0;
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the block once it takes it.
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
    CloseClipboard();
}

// ---- Loops.

namespace {

MsgWaitEventLoop* mainLoop = nullptr;

// A modal run: the program's main loop, nested, until exit() or a quit. Without one (a window
// made outside a program, as in a test) it runs a loop of its own over the thread's messages.
class WinNestedLoop final : public NestedLoop {
public:
    explicit WinNestedLoop(MsgWaitEventLoop* loop)
        : own_(loop == nullptr ? std::make_unique<MsgWaitEventLoop>() : nullptr),
          loop_(loop != nullptr ? *loop : *own_) {}
    int run() override {
        const int code = loop_.runUntil([this] { return exited_; });
        if (!exited_) {
            quit_ = true;
            return code;
        }
        return code_;
    }
    void exit(int code) override {
        code_ = code;
        exited_ = true;
    }
    bool quitRequested() const override { return quit_; }

private:
    std::unique_ptr<MsgWaitEventLoop> own_;
    MsgWaitEventLoop& loop_;
    bool exited_ = false;
    bool quit_ = false;
    int code_ = 0;
};

}  // namespace

void win::UseEventLoop(MsgWaitEventLoop* loop) { mainLoop = loop; }

std::unique_ptr<NestedLoop> CreateNestedLoop() { return std::make_unique<WinNestedLoop>(mainLoop); }

void QuitApplication(int code) {
    if (mainLoop != nullptr) mainLoop->quit(code);
}

std::u16string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::u16string();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.resize(slash);
    return std::u16string(path.begin(), path.end());
}

std::u16string_view DriveRoot(std::u16string_view path) {
    const auto letter = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    if (path.size() >= 3 && letter(path[0]) && path[1] == u':' && path[2] == u'/') {
        return path.substr(0, 3);
    }
    return {};
}

}  // namespace tarvik::kit
