/*
 * Builds small zip archives in memory with MakeZip, opens them through SkinArchive::open and
 * compares what read() and contains() answer with what was packed. A failure shows in two places:
 * open() gives null for bytes that are no archive, while a damaged entry in a good archive appears
 * only when that entry is read. The tests share no state, as each makes its own bytes.
 */
#include "skin/skin_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::MakeZip;
using test::ZipEntry;

std::string AsString(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A text long enough that deflate has something to do, varied enough to stay sizeable.
std::string LongText() {
    std::string text;
    // 7919 and 1000 have no common factor, so the 400 numbers (0, 919, 838 and so on) are all
    // different.
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i * 7919 % 1000) + ";";
    return text;
}

TEST(SkinArchiveTest, LookupIgnoresCaseAndTreatsBothSlashesAlike) {
    const auto bytes = MakeZip({{"button/", ""},
                                {"button/BT_CLOSE.png", "close strip"},
                                {"Main_dlg.xml", "<Window/>"}});
    const auto archive = SkinArchive::open(bytes);
    ASSERT_NE(archive, nullptr);

    struct Case {
        const char* name;
        const char* expected;  // nullptr: not found
    };
    const Case cases[] = {
        {"button/BT_CLOSE.png", "close strip"},
        {"button\\BT_CLOSE.png", "close strip"},
        {"BUTTON/bt_close.png", "close strip"},
        {"Button\\Bt_Close.PNG", "close strip"},
        {"main_DLG.XML", "<Window/>"},
        {"BT_CLOSE.png", nullptr},
        {"button/BT_CLOSE.png.bak", nullptr},
        {"button\\\\BT_CLOSE.png", nullptr},
        {"", nullptr},
    };
    // The names not found show the limits of the matching: the folder is required, a longer name
    // is no match, a doubled slash is not folded into one, and an empty name finds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = archive->read(c.name);
        EXPECT_EQ(archive->contains(c.name), c.expected != nullptr);
        if (c.expected == nullptr) {
            EXPECT_FALSE(content.has_value());
        } else {
            ASSERT_TRUE(content.has_value());
            EXPECT_EQ(AsString(*content), c.expected);
        }
    }
}

TEST(SkinArchiveTest, DamagedEntryReadsAsNothingAndLeavesTheOthersReadable) {
    for (const bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        const std::string text = LongText();
        auto bytes = MakeZip({{"damaged.xml", text, deflate}, {"intact.xml", text, deflate}});
        // The first entry's data follows its local header: 30 bytes, the name and the extra field.
        ASSERT_GE(bytes.size(), 30u);
        ASSERT_EQ(std::memcmp(bytes.data(), "PK\x03\x04", 4), 0);
        // Both lengths are 16-bit values with the low byte first. The name "damaged.xml" has 11
        // bytes, so the data starts at 41 plus the extra field.
        const std::size_t nameLength = bytes[26] | (bytes[27] << 8);
        const std::size_t extraLength = bytes[28] | (bytes[29] << 8);
        const std::size_t data = 30 + nameLength + extraLength;
        // XOR with a non-zero value is certain to change the byte, and offset 40 is well inside
        // the data, stored or deflated. The headers stay whole, so the archive still opens.
        bytes[data + 40] ^= 0x5A;

        const auto archive = SkinArchive::open(bytes);
        ASSERT_NE(archive, nullptr);
        EXPECT_FALSE(archive->read("damaged.xml").has_value());
        const auto intact = archive->read("intact.xml");
        ASSERT_TRUE(intact.has_value());
        EXPECT_EQ(AsString(*intact), text);
    }
}

TEST(SkinArchiveTest, BytesThatAreNoArchiveOpenAsNothing) {
    // The second one starts with a zip signature, which alone must not be enough.
    const std::string notArchives[] = {"", "PK\x03\x04 not really", std::string(200, 'x')};
    for (const std::string& s : notArchives) {
        const std::vector<std::uint8_t> bytes(s.begin(), s.end());
        EXPECT_EQ(SkinArchive::open(bytes), nullptr);
    }
}

TEST(SkinArchiveTest, KeepsItsOwnCopyOfTheBytes) {
    auto bytes = MakeZip({{"a.txt", "alpha"}});
    const auto archive = SkinArchive::open(bytes);
    ASSERT_NE(archive, nullptr);
    // An archive that merely pointed at the caller's buffer would find zeros from here on.
    std::fill(bytes.begin(), bytes.end(), 0);
    const auto content = archive->read("A.TXT");
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(AsString(*content), "alpha");
}

}  // namespace
}  // namespace tarvik::kit
