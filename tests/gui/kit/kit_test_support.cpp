/*
 * Gives the tests their archives, windows and input. Archives are assembled in memory, and a test
 * window is built from layout text through the same reader callback that asks for unknown
 * controls. Its overrides record what arrives and then pass it on to the base window. The
 * remaining helpers drive the event loop, deliver mouse moves and turn a window into an image.
 */
#include "kit_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>
#include <zip.h>

#include "kit/layout_reader.h"

namespace tarvik::kit::test {

std::vector<std::uint8_t> MakeZip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) return {};
    // Closing the archive releases one reference to the source; this extra one keeps the written
    // bytes readable afterwards, and zip_source_free below gives it back.
    zip_source_keep(buffer);
    for (const ZipEntry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip does not copy these bytes and reads them when the archive is closed, so the
        // entries must live until then.
        zip_source_t* data = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(archive);

    std::vector<std::uint8_t> bytes;
    // The size is known only after closing: seek to the end, take the position, then go back and
    // read it all.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// The condition is tested before the clock, so one that already holds returns true without
// processing events, and one met during the last round still counts.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

WindowHandle TestWindow::build(WindowHandle owner, const std::u16string& name) {
    auto document =
        ReadLayout(xml_, [this](std::u16string_view element) { return createControl(element); });
    // A layout that cannot be read gives handle 0 and no window.
    if (!document) return 0;
    return createFromDocument(std::move(*document), owner, name);
}

std::intptr_t TestWindow::handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    messages.push_back({message, wParam});
    return LayoutWindow::handleMessage(message, wParam, lParam);
}

void TestWindow::notify(Notification& notification) {
    // The sender's name is copied, so the record stays valid after the control is gone; no sender
    // is recorded as an empty name.
    notifications.emplace_back(notification.type,
                               notification.sender ? notification.sender->name() : std::u16string());
    LayoutWindow::notify(notification);
}

std::unique_ptr<Control> TestWindow::createControl(std::u16string_view element) {
    factoryAsked.emplace_back(element);
    return factory ? factory(element) : nullptr;
}

bool TestWindow::filterMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // False means the message was not swallowed and goes on to its normal handling.
    if (passEverything) return false;
    return LayoutWindow::filterMessage(message, wParam, lParam);
}

void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons) {
    // A move has no button that caused it, hence NoButton; the buttons held down go in the next
    // argument. sendEvent delivers at once and takes no ownership, so the event may live on the
    // stack.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

QImage Grab(LayoutWindow& window) {
    window.applyPendingLayout();
    // The fixed format lets tests compare pixels without caring what format the grab came in.
    return WidgetOf(window)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace tarvik::kit::test
