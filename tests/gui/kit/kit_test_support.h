#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/layout_window.h"
#include "kit/qt/types.h"
#include "kit/qt/window.h"
#include "skin/skin_resource.h"

// Shared by the kit's tests and the layout failure probe.
namespace tarvik::kit::test {

struct ZipEntry {
    std::string name;
    std::string content;
    bool deflate = true;
};

// A zip archive built in memory with libzip. Names ending in "/" become folders.
std::vector<std::uint8_t> MakeZip(const std::vector<ZipEntry>& entries);

// Processes events until `done` holds or `limit` passes; returns whether it held. An upper bound
// for waiting on the event loop, not a timing assertion.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

// A window built from layout text, with hooks that record what reaches them.
class TestWindow : public LayoutWindow {
public:
    explicit TestWindow(std::string xml = {}) : xml_(std::move(xml)) {}

    std::u16string layoutFile() const override { return layoutFile_; }
    ResourceKind resourceKind() const override { return kind_; }
    int archiveResourceId() const override { return kSkinArchiveResourceId; }

    // Builds the window from the layout text given at construction.
    WindowHandle build(WindowHandle owner = 0, const std::u16string& name = u"Test");

    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    void notify(Notification& notification) override;
    std::unique_ptr<Control> createControl(std::u16string_view element) override;
    bool filterMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    struct Seen {
        std::uint32_t message;
        std::uintptr_t wParam;
    };
    std::vector<Seen> messages;          // every message the message hook saw
    std::vector<std::pair<std::u16string, std::u16string>> notifications;  // type, sender's name
    std::vector<std::u16string> factoryAsked;  // element names the control factory was asked for
    std::function<std::unique_ptr<Control>(std::u16string_view)> factory;
    bool passEverything = false;         // a key filter that lets everything through

    std::u16string layoutFile_ = u"test.xml";
    ResourceKind kind_ = ResourceKind::Files;

private:
    std::string xml_;
};

// The middle pixel of a control's rectangle, where Qt's events hit it.
inline QPoint CentreOf(const Rect& rect) { return ToQRect(rect).center(); }

// Sends a mouse move straight to `widget` (at `pos` in its coordinates) with `buttons` held.
// QTest's own moves go through the window system and may reach another window.
void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton);

// The window's client area as painted now.
QImage Grab(LayoutWindow& window);

}  // namespace tarvik::kit::test
