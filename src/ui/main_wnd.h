#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/layout_window.h"
#include "platform/single_instance.h"

namespace tarvik {

// The main window: the hub of the tool. It makes sure only one copy runs, starts discovery and
// the link worker, and turns every notification of a diagnose run into a message box, a screen
// change, the firmware upgrade, the test report or the end of the program.
class CMainWnd : public kit::LayoutWindow {
public:
    // The product's single-instance lock (shared with the terminal program) by default. Another
    // program built on this window (the simulated one) takes a lock of its own, so that it and
    // the product do not refuse each other.
    explicit CMainWnd(std::string_view singleInstanceName = kToolInstanceLockName);

    std::u16string windowClassName() const override;
    std::u16string layoutFile() const override;
    std::u16string skinFolder() const override;
    kit::ResourceKind resourceKind() const override;
    int archiveResourceId() const override;

    void onInit() override;
    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    std::unique_ptr<kit::Control> createControl(std::u16string_view element) override;
    // Lets every message through: Escape does not close the main window.
    bool filterMessage(std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam) override;

    // The two screens. Steps on controls the layout does not hold are skipped.
    void showNoAdapterScreen();
    void showAdapterPresentScreen();

private:
    void showLinkError();
    // Saves the test report from the handed-over enumeration data, then ends the program.
    [[noreturn]] void saveReportAndExit(std::uintptr_t buffer, std::intptr_t length);
    [[noreturn]] void showDiagnoseErrorAndExit(std::uintptr_t reason);

    std::u16string layoutFile_;
    std::string singleInstanceName_;
    kit::Control* layDeviceArrival_ = nullptr;
    kit::Control* layDeviceRemove_ = nullptr;
    kit::Control* layToolBars_ = nullptr;
    kit::Control* layPlaySelect_ = nullptr;
    kit::Control* layPlayEdit_ = nullptr;
    kit::Control* btnTitle_ = nullptr;
    kit::Control* layWndBackground_ = nullptr;
    kit::Control* btnSave_ = nullptr;
};

}  // namespace tarvik
