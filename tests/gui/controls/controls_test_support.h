#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "kit_test_support.h"

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A test window whose control factory is the main window's, so that layouts name the program's
// controls as the product's layouts would.
namespace tarvik::test {

struct SeenNotification {
    QString type;
    kit::Control* sender = nullptr;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class FactoryWindow : public kit::test::TestWindow {
public:
    explicit FactoryWindow(QByteArray xml);

    void notify(kit::Notification& notification) override;

    std::vector<SeenNotification> seen;  // every notification, with its parameters
};

// The main window's control factory, without a main window on screen.
std::unique_ptr<kit::Control> MainWindowFactory(QStringView element);

}  // namespace tarvik::test
