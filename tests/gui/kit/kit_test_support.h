#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/layout_window.h"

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
    explicit TestWindow(QByteArray xml = {}) : xml_(std::move(xml)) {}

    QString layoutFile() const override { return layoutFile_; }
    ResourceKind resourceKind() const override { return kind_; }
    int archiveResourceId() const override { return 116; }

    // Builds the window from the layout text given at construction.
    WindowHandle build(WindowHandle owner = 0, const QString& name = QStringLiteral("Test"));

    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    void notify(Notification& notification) override;
    std::unique_ptr<Control> createControl(QStringView element) override;
    bool filterMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    struct Seen {
        std::uint32_t message;
        std::uintptr_t wParam;
    };
    std::vector<Seen> messages;          // every message the message hook saw
    std::vector<std::pair<QString, QString>> notifications;  // type, sender's name
    std::vector<QString> factoryAsked;   // element names the control factory was asked for
    std::function<std::unique_ptr<Control>(QStringView)> factory;
    bool passEverything = false;         // a key filter that lets everything through

    QString layoutFile_ = QStringLiteral("test.xml");
    ResourceKind kind_ = ResourceKind::Files;

private:
    QByteArray xml_;
};

// Sends a mouse move straight to `widget` (at `pos` in its coordinates) with `buttons` held.
// QTest's own moves go through the window system and may reach another window.
void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton);

// The window's client area as painted now.
QImage Grab(LayoutWindow& window);

}  // namespace tarvik::kit::test
