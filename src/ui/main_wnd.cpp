#include "ui/main_wnd.h"

#include <array>
#include <string>

#include "discovery/adapter_discovery.h"
#include "firmware/upgrade_texts.h"
#include "kit/label.h"
#include "kit/strings.h"
#include "link/adapter_link.h"
#include "link/enum_data_buffer.h"
#include "link/link_messages.h"
#include "link/link_worker.h"
#include "link/message_texts.h"
#include "platform/device_broadcast.h"
#include "platform/message_numbers.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "report/save_test_report.h"
#include "skin/skin_resource.h"
#include "ui/controls/list_ctrl_ui.h"
#include "ui/controls/my_progress_ui.h"
#include "ui/controls/my_rich_edit_ui.h"
#include "ui/dialogs/message_box_dlg.h"
#include "ui/firmware_upgrade.h"
#include "ui/save_dialog.h"

namespace tarvik {
namespace {

// Posted to itself during initialisation when the start could not set everything up, so the
// user is told once the window runs. wParam says what failed, lParam the error code.
constexpr std::uint32_t WM_STARTUP_PROBLEM = kWmUser + 400;
constexpr std::uintptr_t kNoHotPlug = 1;
constexpr std::uintptr_t kNoLinkWorker = 2;

// The custom controls layouts may use, by element name (compared without regard to case).
struct ControlFactoryEntry {
    const char16_t* element;
    std::unique_ptr<kit::Control> (*create)();
};

const ControlFactoryEntry kControlFactory[] = {
    {u"ListCtrl",
     []() -> std::unique_ptr<kit::Control> { return std::make_unique<CListCtrlUI>(); }},
    {u"MyRichEdit",
     []() -> std::unique_ptr<kit::Control> { return std::make_unique<CMyRichEditUI>(); }},
    {u"MyProgress",
     []() -> std::unique_ptr<kit::Control> { return std::make_unique<CMyProgressUI>(); }},
};

}  // namespace

CMainWnd::CMainWnd(std::string_view singleInstanceName)
    : layoutFile_(u"Main_dlg.xml"), singleInstanceName_(singleInstanceName) {}

std::u16string CMainWnd::windowClassName() const { return u"MainWnd"; }

std::u16string CMainWnd::layoutFile() const { return layoutFile_; }

std::u16string CMainWnd::skinFolder() const { return u"..\\xml"; }

kit::ResourceKind CMainWnd::resourceKind() const { return kit::ResourceKind::ZipResource; }

int CMainWnd::archiveResourceId() const { return kSkinArchiveResourceId; }

void CMainWnd::onInit() {
    centre();

    // A second copy tells the user and ends before it looks anything up or starts anything.
    if (AcquireSingleInstanceLock(singleInstanceName_) == SingleInstanceResult::AlreadyExists) {
        ShowMessageBox(kAlreadyRunningTitle, handle(), kAlreadyRunningText, kMbOk);
        ExitProcessNow(0);
    }

    layDeviceArrival_ = findControl(u"layDeviceArrival");
    layDeviceRemove_ = findControl(u"layDeviceRemove");
    layToolBars_ = findControl(u"layToolBars");
    layPlaySelect_ = findControl(u"layPlaySelect");
    layPlayEdit_ = findControl(u"layPlayEdit");
    btnTitle_ = findControl(u"btnTitle");
    layWndBackground_ = findControl(u"layWndBackground");
    btnSave_ = findControl(u"btnSave");

    InitLinkBuffers();
    RegisterAdapterNotification(handle());
    const std::int32_t workerResult = StartLinkWorker(handle());
    FindPresentAdapter();

    // Without the worker no diagnose run can ever start, and without notifications plugging the
    // adapter in later goes unnoticed: say so instead of waiting forever in silence. A worker
    // that was merely slow to report ready (kWaitTimeout) still runs.
    if (workerResult != 0 && workerResult != kWaitTimeout) {
        postMessage(WM_STARTUP_PROBLEM, kNoLinkWorker, workerResult);
    } else if (!AdapterNotificationRegistered()) {
        postMessage(WM_STARTUP_PROBLEM, kNoHotPlug, 0);
    }
}

std::intptr_t CMainWnd::handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    switch (message) {
        case kWmDeviceChange:
            if (wParam == kDbtDeviceArrival || wParam == kDbtDeviceRemoveComplete) {
                OnDeviceChange(wParam, reinterpret_cast<const DeviceBroadcastHeader*>(lParam));
            }
            break;
        case WM_ADAPTER_REMOVED:
            showNoAdapterScreen();
            break;
        case WM_ADAPTER_READY:
            showAdapterPresentScreen();
            break;
        case WM_FIRMWARE_OUTDATED:
            // OK and Escape answer 1; the close button or a close by the system end the program.
            if (ShowMessageBox(kOutdatedNoticeTitle, handle(), kOutdatedNoticeText, kMbOk) !=
                kIdOk) {
                ExitProcessNow(0);
            }
            if (RunFirmwareUpgrade(handle()) != kUpgradeFailed) ExitProcessNow(0);
            // A failed write: the program goes on, and the link error posted by the upgrade
            // follows.
            showAdapterPresentScreen();
            break;
        case WM_LINK_ERROR:
            showLinkError();
            break;
        case WM_REPORT_READY:
            saveReportAndExit(wParam, lParam);
        case WM_DIAGNOSE_ERROR:
            showDiagnoseErrorAndExit(wParam);
        case WM_FIRMWARE_RECOVER:
            // Straight to the upgrade's own question, without the notice.
            if (RunFirmwareUpgrade(handle()) != kUpgradeFailed) ExitProcessNow(0);
            break;
        case WM_STARTUP_PROBLEM:
            if (wParam == kNoLinkWorker) {
                ShowMessageBox(kStartupErrorTitle, handle(),
                               LinkStartFailureText(lParam) + "\nThe tool cannot work and closes.",
                               kMbOk);
                ExitProcessNow(1);
            }
            ShowMessageBox(kNoNotificationsTitle, handle(), kNoNotificationsText, kMbOk);
            break;
        default:
            break;
    }
    return standardHandling(message, wParam, lParam);
}

std::unique_ptr<kit::Control> CMainWnd::createControl(std::u16string_view element) {
    for (const ControlFactoryEntry& entry : kControlFactory) {
        if (kit::EqualsIgnoringAsciiCase(element, entry.element)) {
            return entry.create();
        }
    }
    return nullptr;
}

bool CMainWnd::filterMessage(std::uint32_t, std::uintptr_t, std::intptr_t) { return false; }

void CMainWnd::showNoAdapterScreen() {
    if (layDeviceArrival_ != nullptr) layDeviceArrival_->setVisible(false);
    if (layDeviceRemove_ != nullptr) layDeviceRemove_->setVisible(true);
    if (layToolBars_ != nullptr) layToolBars_->setVisible(false);
    if (layPlaySelect_ != nullptr) layPlaySelect_->setVisible(false);
    if (btnTitle_ != nullptr) btnTitle_->setVisible(false);
    if (layPlayEdit_ != nullptr) layPlayEdit_->setVisible(false);
    // The layout's own picture, set without its corner setting: stretched as a whole.
    if (layWndBackground_ != nullptr) {
        layWndBackground_->setBkImage(u"main_wnd_init_background.png");
    }
    if (btnSave_ != nullptr) {
        btnSave_->setText(u"Save");
        if (auto* label = dynamic_cast<kit::Label*>(btnSave_)) label->setTextColor(0xFF000000);
        btnSave_->setEnabled(false);
    }
}

void CMainWnd::showAdapterPresentScreen() {
    if (layDeviceArrival_ != nullptr) layDeviceArrival_->setVisible(true);
    if (layDeviceRemove_ != nullptr) layDeviceRemove_->setVisible(false);
    if (layToolBars_ != nullptr) layToolBars_->setVisible(false);
}

void CMainWnd::showLinkError() {
    ShowMessageBox(kLinkErrorTitle, handle(), std::string(kLinkErrorText) + GetLinkErrorText(),
                   kMbOk);
}

void CMainWnd::saveReportAndExit(std::uintptr_t buffer, std::intptr_t length) {
    // The buffer came with the message and is ours to release, whatever the save does.
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer);
    const std::size_t size = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    // The information block of this run, copied before the dialog opens: a run started while
    // it is open (the adapter plugged in again) may store another.
    std::uint8_t block[kDeviceInfoBlockSize];
    CopyDeviceInfoBlock(block);
    const std::unique_ptr<SaveFileDialog> dialog = MakeSaveDialog(*this);
    SaveTestReport(
        *dialog,
        [this](const std::string& title, const std::string& text, int type) {
            return ShowMessageBox(title, handle(), text, type);
        },
        block, std::span<const std::uint8_t>(data, size));
    ReleaseEnumDataBuffer(buffer);
    ExitProcessNow(0);
}

void CMainWnd::showDiagnoseErrorAndExit(std::uintptr_t reason) {
    ShowMessageBox(kDiagnoseErrorTitle, handle(), DiagnoseErrorText(reason), kMbOk);
    ExitProcessNow(0);
}

}  // namespace tarvik
