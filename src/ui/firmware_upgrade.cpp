#include "ui/firmware_upgrade.h"

#include <string>

#include "firmware/upgrade_image.h"
#include "firmware/upgrade_texts.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/message_numbers.h"
#include "platform/terminal_signals.h"
#include "platform/thread_messages.h"
#include "platform/window_messages.h"
#include "ui/dialogs/message_box_dlg.h"
#include "ui/dialogs/progress_dlg.h"
#include "ui/session_end_block.h"

namespace tarvik {

std::int32_t RunFirmwareUpgrade(WindowHandle mainWindow) {
    // A diagnose run may store a new block while a box is open, so the version shown comes from
    // a copy taken under the link's lock.
    std::uint8_t adapterBlock[kFirmwareConfigBlockSize];
    CopyFirmwareConfigBlock(adapterBlock);
    if (ShowMessageBox(kUpgradeTitle, mainWindow, UpgradeQuestion(adapterBlock), kMbYesNo) !=
        kIdYes) {
        return kUpgradeNotDone;
    }

    // The firmware buffer is released inside, on every path; FlashImage holds its own copy.
    const UpgradeImageResult prepared = PrepareUpgradeImage();
    if (prepared != UpgradeImageResult::kReady) {
        ShowMessageBox(kUpgradeTitle, mainWindow, UpgradeImageFailureText(prepared), kMbOk);
        return kUpgradeNotDone;
    }

    // The dialog object lives until this function returns; its window is gone by then (the
    // modal run ends when it closes, and the object destroys one that is left).
    CProgressDlg dialog;
    dialog.setMode(kProgressUpgradeFirmware);
    // A closed terminal the program was started from does not stop the write half-way.
    const HangUpHold hangUps;
    const WindowHandle dialogWindow = dialog.create(mainWindow, u"ProgressDlg");
    bool written = false;
    {
        // The session does not end while the dialog shows the job, from before the erase (the
        // worker holds off sleep for the same span); the block goes before the success box.
        const SessionEndBlock sessionEnd(dialog);
        // The worker reports to the dialog's window, so the window exists before the job is
        // posted. Only the worker's notices end the dialog: a job the worker never got ends it at
        // once, as a failure that left the adapter untouched.
        if (!PostMessageToThread(AdapterLink.workerThread.load(), WM_LINK_UPGRADE, 0,
                                 static_cast<std::intptr_t>(dialogWindow))) {
            dialog.close(kIdNo);
        }
        written = dialog.runModal() == kIdYes;
    }
    if (written) {
        ShowMessageBox(kUpgradeTitle, mainWindow, kUpgradeSucceededText, kMbOk);
        return kUpgradeDone;
    }
    // The main window shows the link's error line when it takes this.
    PostWindowMessage(mainWindow, WM_LINK_ERROR, 0, 0);
    return kUpgradeFailed;
}

}  // namespace tarvik
