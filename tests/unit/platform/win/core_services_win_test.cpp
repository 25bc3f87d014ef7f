#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/single_instance.h"
#include "platform/win/wide_text.h"

// The core services on Windows that need no device: the single-instance mutex, resources of the
// executable, and the conversions between the logic's UTF-8 and the system's UTF-16.
namespace tarvik {
namespace {

TEST(SingleInstanceWinTest, TheSecondHolderOfTheNameIsToldAnotherCopyRuns) {
    const std::string name = " Tarvik Mutex for Only Run " + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::Acquired);
    EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::AlreadyExists);
    EXPECT_EQ(AcquireSingleInstanceLock(name + "x"), SingleInstanceResult::Acquired);
    // The first copy keeps the mutex: the name stays taken.
    const HANDLE open = OpenMutexW(SYNCHRONIZE, FALSE, Widen(name).c_str());
    EXPECT_NE(open, nullptr);
    if (open != nullptr) CloseHandle(open);
}

// The test executable carries the stand-in firmware as resource ("TESTRES", 7).
TEST(ModuleResourcesTest, AnEmbeddedFileIsFoundWithItsExactBytes) {
    std::ifstream file(TARVIK_EMBEDDED_TEST_FILE, std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(file),
                                             std::istreambuf_iterator<char>()};
    ASSERT_GT(expected.size(), 1000u);
    const auto found = FindEmbeddedResource("TESTRES", 7);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(found->begin(), found->end()), expected);
    EXPECT_FALSE(FindEmbeddedResource("TESTRES", 8).has_value());
    EXPECT_FALSE(FindEmbeddedResource("ZIPRES", 7).has_value());
}

TEST(WideTextTest, ConvertsBothWaysAndRefusesBrokenText) {
    const struct {
        const char* utf8;
        const wchar_t* utf16;
    } cases[] = {
        {"", L""},
        {"\\\\?\\HID#VID_0E3A&PID_B370#1", L"\\\\?\\HID#VID_0E3A&PID_B370#1"},
        {"Test_Report_\xC3\xA4\xE2\x9C\x93.txt", L"Test_Report_\u00E4\u2713.txt"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},  // beyond the 16-bit plane: a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Narrow(c.utf16), c.utf8) << c.utf8;
    }
    EXPECT_EQ(Widen("report-\xFF.txt"), L"");
    EXPECT_EQ(Widen("cut \xE2\x9C"), L"");
    EXPECT_EQ(Narrow(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
}

}  // namespace
}  // namespace tarvik
