// The upgrade procedure against a fake link worker: declining, a missing or oversized firmware,
// success and failure, with the boxes the user sees and what reaches the worker and the main
// window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/standin_gate.h"
#include "firmware/standin_marker.h"
#include "kit/skin_resources.h"
#include "kit/strings.h"
#include "kit_test_support.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/resources.h"
#include "ui/firmware_upgrade.h"
#include "fake_link_worker.h"
#include "ui_test_support.h"

namespace tarvik {
namespace {

using test::ClickControl;
using test::ControlText;
using test::FakeLinkWorker;
using test::ModalStep;
using test::PressKey;

const std::string kErasedQuestion =
    "Upgrade firmware, from version 255.255.255 to 1.1.0. \nAre you sure to continue this "
    "procedure?";

// A box as the user saw it: "[title|text]".
std::string Shown(kit::LayoutWindow& window) {
    return "[" + kit::ToUtf8(ControlText(window, u"TitleLabel")) + "|" +
           kit::ToUtf8(ControlText(window, u"ContentText")) + "]";
}

std::string Box(const std::string& title, const std::string& text) {
    return "[" + title + "|" + text + "]";
}

// A message box step: note what it shows, then answer with a button (or "Escape").
ModalStep Answer(std::vector<std::string>& seen, const std::u16string& button) {
    return {u"MessageBoxDlg", [&seen, button](kit::LayoutWindow& box) {
                seen.push_back(Shown(box));
                if (button == u"Escape") {
                    PressKey(box, Qt::Key_Escape);
                } else {
                    ClickControl(box, button);
                }
            }};
}

void StoreAdapterBlock(std::uint8_t fill, std::uint8_t major, std::uint8_t minor,
                       std::uint8_t patch) {
    std::uint8_t block[kFirmwareConfigBlockSize];
    std::memset(block, fill, sizeof block);
    block[1] = major;
    block[2] = minor;
    block[3] = patch;
    StoreFirmwareConfigBlock(block);
}

// Puts another archive in the skin archive's place for as long as it lives. The kit keeps the
// archive it loaded, so layouts still come from the real one; only the firmware is looked up
// again.
class ArchiveSwap {
public:
  explicit ArchiveSwap(std::vector<std::uint8_t> archive)
      : archive_(std::move(archive)), original_(FindEmbeddedResource("ZIPRES", 116)) {
      RegisterResource("ZIPRES", 116, archive_.data(), archive_.size());
  }
    ~ArchiveSwap() {
        if (original_) {
            RegisterResource("ZIPRES", 116, original_->data(), original_->size());
        } else {
            UnregisterResource("ZIPRES", 116);
        }
    }
    ArchiveSwap(const ArchiveSwap&) = delete;
    ArchiveSwap& operator=(const ArchiveSwap&) = delete;

private:
    std::vector<std::uint8_t> archive_;
    std::optional<std::span<const std::uint8_t>> original_;
};

class FirmwareUpgradeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kit::SkinResources::instance().loadArchiveFromResource(116);
        // The test archive carries the stand-in firmware; it never meets a real adapter here.
        SetStandInFirmwarePermitted(true);
    }

    void SetUp() override {
        owner_ = std::make_unique<kit::test::TestWindow>(
            R"(<Window size="200,100"><VerticalLayout/></Window>)");
        ASSERT_NE(owner_->build(0, u"Owner"), 0u);
        owner_->show();
        StoreAdapterBlock(0xFF, 0xFF, 0xFF, 0xFF);  // an erased block
    }

    int Run(const std::vector<ModalStep>& steps) {
        return test::WhileModals([&] { return RunFirmwareUpgrade(owner_->handle()); }, steps);
    }

    // Whether the owner has received WM_LINK_ERROR, once everything posted to it so far has
    // arrived.
    bool OwnerGotLinkError() {
        constexpr std::uint32_t kMark = kWmUser + 950;
        owner_->postMessage(kMark, 0, 0);
        const auto seen = [this](std::uint32_t message) {
            return std::any_of(owner_->messages.begin(), owner_->messages.end(),
                               [message](const auto& m) { return m.message == message; });
        };
        EXPECT_TRUE(kit::test::WaitUntil([&] { return seen(kMark); }));
        return seen(WM_LINK_ERROR);
    }

    std::unique_ptr<kit::test::TestWindow> owner_;
};

TEST_F(FirmwareUpgradeTest, DecliningTheQuestionTouchesNothing) {
    for (const char* answer : {"NoBtn", "Escape", "CloseBtn"}) {
        FakeLinkWorker worker({{WM_UPGRADE_PROGRESS, 100}});
        std::vector<std::string> seen;
        EXPECT_EQ(Run({Answer(seen, kit::FromUtf8(answer))}), kUpgradeNotDone) << answer;
        // The question shows the adapter's block as read: erased, so 255.255.255.
        EXPECT_EQ(seen, std::vector<std::string>{Box("Upgrade Firmware", kErasedQuestion)});
        EXPECT_TRUE(worker.taken().empty()) << answer;
        EXPECT_FALSE(OwnerGotLinkError()) << answer;
    }
}

TEST_F(FirmwareUpgradeTest, MissingOrOversizedFirmwareIsReportedBeforeTheAdapterIsTouched) {
    struct Case {
        const char* what;
        std::vector<kit::test::ZipEntry> entries;
        const char* text;
    };
    const Case cases[] = {
        {"no firmware entry", {{"Main_dlg.xml", "<Window/>"}}, "\nOpen Firmware File Fail!"},
        {"one byte more than fits before the configuration block",
         {{"tarvik_diagnose_firmware.BIN", std::string(81856, '\x5A')}},
         "\nFirmware File Len Error!"},
    };
    for (const Case& c : cases) {
        ArchiveSwap swap(kit::test::MakeZip(c.entries));
        FakeLinkWorker worker({{WM_UPGRADE_PROGRESS, 100}});
        std::vector<std::string> seen;
        EXPECT_EQ(Run({Answer(seen, u"YesBtn"), Answer(seen, u"OkBtn")}),
                  kUpgradeNotDone)
            << c.what;
        EXPECT_EQ(seen, (std::vector<std::string>{Box("Upgrade Firmware", kErasedQuestion),
                                                  Box("Upgrade Firmware", c.text)}))
            << c.what;
        EXPECT_TRUE(worker.taken().empty()) << c.what;
        EXPECT_FALSE(OwnerGotLinkError()) << c.what;
    }
}

TEST_F(FirmwareUpgradeTest, ConsentHandsThePreparedJobToTheWorkerAndReportsSuccessAt100) {
    StoreAdapterBlock(0x00, 1, 0, 3);
    FakeLinkWorker worker({{WM_UPGRADE_PROGRESS, 1}, {WM_UPGRADE_PROGRESS, 50},
                           {WM_UPGRADE_PROGRESS, 100}});
    std::vector<std::string> seen;
    EXPECT_EQ(Run({Answer(seen, u"YesBtn"), Answer(seen, u"OkBtn")}),
              kUpgradeDone);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        Box("Upgrade Firmware",
                            "Upgrade firmware, from version 1.0.3 to 1.1.0. \nAre you sure to "
                            "continue this procedure?"),
                        Box("Upgrade Firmware", "\nUpgrade successfully!")}));

    const auto taken = worker.taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_LINK_UPGRADE);
    EXPECT_EQ(taken[0].wParam, 0u);
    // The job names the progress dialog, whose window already existed, and is gone now.
    EXPECT_TRUE(taken[0].windowExisted);
    EXPECT_NE(taken[0].window, owner_->handle());
    EXPECT_FALSE(WindowExists(taken[0].window));
    // FlashImage and UpgradeJob were prepared before the post.
    EXPECT_EQ(std::memcmp(taken[0].imageStart, kStandInMarker, kStandInMarkerSize), 0);
    EXPECT_EQ(taken[0].writeLength, 0x14000u);
    EXPECT_FALSE(OwnerGotLinkError());
}

TEST_F(FirmwareUpgradeTest, ALinkErrorIsAFailureToldToTheMainWindow) {
    FakeLinkWorker worker({{WM_UPGRADE_PROGRESS, 10}, {WM_UPGRADE_PROGRESS, 20}, {WM_LINK_ERROR, 0}});
    std::vector<std::string> seen;
    EXPECT_EQ(Run({Answer(seen, u"YesBtn")}), kUpgradeFailed);
    EXPECT_EQ(seen, std::vector<std::string>{Box("Upgrade Firmware", kErasedQuestion)});  // no box of its own
    EXPECT_TRUE(OwnerGotLinkError());
    const auto taken = worker.taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_FALSE(WindowExists(taken[0].window));
}

// Only the worker's notices end the progress dialog, so a job the worker never gets must not
// leave it open for ever.
TEST_F(FirmwareUpgradeTest, AJobTheWorkerCannotTakeFailsAtOnceWithoutTouchingTheAdapter) {
    const ThreadId worker = AdapterLink.workerThread.exchange(0);
    std::vector<std::string> seen;
    EXPECT_EQ(Run({Answer(seen, u"YesBtn")}), kUpgradeFailed);
    AdapterLink.workerThread.store(worker);
    EXPECT_EQ(seen, std::vector<std::string>{Box("Upgrade Firmware", kErasedQuestion)});
    EXPECT_TRUE(OwnerGotLinkError());
}

}  // namespace
}  // namespace tarvik
