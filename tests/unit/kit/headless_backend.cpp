// A back end without any window system, for the kit core's tests: a native window is a record of
// its size and state on no screen, text is measured as 8 pixels per code unit on 16-pixel lines,
// the skin has no pictures and timers never tick.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "kit/backend.h"
#include "kit/error_box.h"
#include "kit/strings.h"
#include "kit/timer.h"
#include "kit/window_backend.h"

namespace tarvik::kit {

// Gives the kit's platform functions fixed answers, so that a layout result depends on the test's
// input alone. CreateWindowBackend hands out a HeadlessWindow, which stores the size, shown and
// enabled state that its getters report. Calls that would need a desktop do nothing or return
// empty values, and no code here calls back into a LayoutWindow.
int FontLineHeight(const FontDefinition&) { return 16; }
int TextAdvance(std::u16string_view text, const FontDefinition&) {
    return static_cast<int>(text.size()) * 8;
}
// Rounds the line count up and breaks by pixels, not at words or newlines: 30 code units are 240
// wide, so a width of 100 gives (240 + 99) / 100 = 3 lines and a size of 100 x 48. A width of zero
// or less means one unbroken line; empty text still takes one line.
Size MeasureText(std::u16string_view text, const FontDefinition&, int width, unsigned) {
    const int advance = static_cast<int>(text.size()) * 8;
    const int lines = width > 0 ? (advance + width - 1) / width : 1;
    return Size{width > 0 && advance > width ? width : advance, 16 * (lines > 0 ? lines : 1)};
}
Picture FindPicture(std::u16string_view, double) { return Picture{}; }
void PreparePicture(std::u16string_view, double) {}
std::u16string ClipboardText() { return {}; }
void SetClipboardText(std::u16string_view) {}

namespace {

class HeadlessWindow final : public WindowBackend {
public:
    void setTitle(std::u16string_view) override {}
    void setSizes(Size size, Size) override { size_ = size; }
    void setModalToOwner(bool) override {}
    void showNormal() override { shown_ = true; }
    void showMinimized() override { shown_ = false; }
    void showMaximized() override { shown_ = true; }
    void activate() override {}
    void bringForward() override {}
    void takeFocus() override {}
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isOnScreen() const override { return shown_; }
    bool isResizable() const override { return true; }
    double scale() const override { return 1.0; }
    Size clientSize() const override { return size_; }
    Rect frameGeometry() const override { return Rect::At(Point{0, 0}, size_); }
    Rect workArea() const override { return Rect{}; }
    void moveTo(Point) override {}
    // The frame sits at 0,0 and the scale is 1, so screen and window points are the same.
    Point mapFromScreen(Point screen) const override { return screen; }
    void update(const Rect&) override {}
    void updateAll() override {}
    // The tests run the layout pass themselves when they need one.
    void requestLayout() override {}
    // The object deletes itself, so it has to come from new, as in CreateWindowBackend, and must
    // not be used afterwards.
    void release() override { delete this; }

private:
    Size size_;
    bool shown_ = false;
    bool enabled_ = true;
};

}  // namespace

WindowBackend* CreateWindowBackend(LayoutWindow&, WindowBackend*, std::u16string_view) {
    return new HeadlessWindow;
}
void EnsureWindowServices() {}
std::unique_ptr<NestedLoop> CreateNestedLoop() { return nullptr; }
void QuitApplication(int) {}
std::u16string ProgramFolder() { return u"."; }
std::u16string_view DriveRoot(std::u16string_view) { return {}; }

// Ends the whole test process with status 1, so the tests after it do not run.
void FailLayout(std::u16string_view layoutFile, std::u16string_view windowName) {
    std::fprintf(stderr, "no layout %s for %s\n", ToUtf8(layoutFile).c_str(), ToUtf8(windowName).c_str());
    std::exit(1);
}

struct Timer::Native {};
Timer::Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}
Timer::~Timer() = default;
void Timer::start(std::chrono::milliseconds) {}
void Timer::stop() {}
// Stays false even after start(); the stored onTick_ is not called here either.
bool Timer::isActive() const { return false; }

}  // namespace tarvik::kit
