#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace tarvik::test {

kit::LayoutWindow* VisibleWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title) {
            if (auto* window = kit::LayoutWindow::fromWidget(widget)) return window;
        }
    }
    return nullptr;
}

int WhileModal(const QString& title, const std::function<int()>& show,
               const std::function<void(kit::LayoutWindow&)>& answer) {
    bool answered = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (answered) return;
        if (kit::LayoutWindow* window = VisibleWindow(title)) {
            answered = true;
            answer(*window);
        }
    });
    // An upper bound, so a window that never appears fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (answered) return;
        ADD_FAILURE() << "no window titled " << title.toStdString() << " appeared";
        answered = true;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == title) widget->close();
        }
    });
    poll.start();
    guard.start(20000);
    const int result = show();
    EXPECT_TRUE(answered);
    return result;
}

void ClickAt(kit::LayoutWindow& window, QPoint point) {
    QTest::mouseMove(window.widget(), point);
    QTest::mouseClick(window.widget(), Qt::LeftButton, {}, point);
}

void PressKey(kit::LayoutWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window.widget(), key, modifiers);
}

QString ControlText(kit::LayoutWindow& window, const QString& name) {
    kit::Control* control = window.findControl(name);
    return control != nullptr ? control->text() : QStringLiteral("<no control %1>").arg(name);
}

}  // namespace tarvik::test
